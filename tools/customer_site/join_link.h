#pragma once

// The join page of the customer site: a customer claims a bill with their number (a
// "loyalty_claims" document named by the bill's id) and leaves their details (a
// "loyalty_customers" document named by the number's digits).

#include "cloud/client/firestore.h"
#include "core/utils/date_time.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace customer_site {

struct JoinMember {
    QString phone;
    QString name;
    QString dob;  // "1990-07-15" or empty
    QString address;
};

// "restaurants/<uid>", or that business's root under it; none when an id cannot name a document.
std::optional<QString> restaurantRoot(const QString &uid, const QString &businessId);
// None when the id cannot name one document ("", "/", "." or "..").
bool isDocumentId(const QString &id);

QVariantMap claimDocument(const QString &phone, const DateTime &now);
QVariantMap memberDocument(const JoinMember &member, const DateTime &now);
// The member document's id: the number's digits; empty when it has none.
QString memberDocumentId(const QString &phone);

// Write the documents; raise cloud::Error when the cloud refuses, std::invalid_argument for bad ids.
QCoro::Task<> placeClaim(cloud::Firestore db, QString root, QString billId, QString phone);
QCoro::Task<> placeMember(cloud::Firestore db, QString root, JoinMember member);

}  // namespace customer_site
