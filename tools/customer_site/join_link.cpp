/*
 * Builds the paths and documents for loyalty claims and members and writes them to Firestore.
 * placeClaim and placeMember append a collection and an id to the root they are given, without
 * checking that root; restaurantRoot builds one from checked ids.
 */
#include "tools/customer_site/join_link.h"

#include <stdexcept>

namespace customer_site {

// A slash would split the id into further path segments, and Firestore reserves the two dot names.
bool isDocumentId(const QString &id) {
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && id != QLatin1String(".") && id != QLatin1String("..");
}

// An empty businessId means the restaurant itself: "u1" gives "restaurants/u1", and with "b2" it
// gives "restaurants/u1/businesses/b2".
std::optional<QString> restaurantRoot(const QString &uid, const QString &businessId) {
    if (!isDocumentId(uid)) return std::nullopt;
    const QString root = QStringLiteral("restaurants/") + uid;
    if (businessId.isEmpty()) return root;
    if (!isDocumentId(businessId)) return std::nullopt;
    return root + QStringLiteral("/businesses/") + businessId;
}

QVariantMap claimDocument(const QString &phone, const DateTime &now) {
    return {{QStringLiteral("loyaltyPhone"), phone}, {QStringLiteral("claimedAt"), now.toIso8601String()}};
}

QVariantMap memberDocument(const JoinMember &member, const DateTime &now) {
    return {{QStringLiteral("phone"), member.phone.trimmed()},
            {QStringLiteral("name"), member.name.trimmed()},
            {QStringLiteral("dob"), member.dob.trimmed()},
            {QStringLiteral("address"), member.address.trimmed()},
            {QStringLiteral("updatedAt"), now.toIso8601String()}};
}

// Keeps ASCII digits only, so "+91 98765-43210" and "919876543210" name the same member document.
QString memberDocumentId(const QString &phone) {
    QString digits;
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    return digits;
}

// Parameters are taken by value so that the coroutine keeps them while suspended. A rejected
// argument surfaces when the task is awaited.
QCoro::Task<> placeClaim(cloud::Firestore db, QString root, QString billId, QString phone) {
    if (!isDocumentId(billId)) throw std::invalid_argument("the bill id cannot name a document");
    if (phone.trimmed().isEmpty()) throw std::invalid_argument("a claim needs a phone number");
    auto writing = db.doc(root + QStringLiteral("/loyalty_claims/") + billId).set(claimDocument(phone, DateTime::now()));
    co_await writing;
}

QCoro::Task<> placeMember(cloud::Firestore db, QString root, JoinMember member) {
    const QString id = memberDocumentId(member.phone);
    if (id.isEmpty()) throw std::invalid_argument("a member needs a phone number with digits");
    auto writing = db.doc(root + QStringLiteral("/loyalty_customers/") + id).set(memberDocument(member, DateTime::now()));
    co_await writing;
}

}  // namespace customer_site
