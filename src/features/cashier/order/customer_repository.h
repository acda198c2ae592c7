#pragma once

// The restaurant's address book of delivery and credit customers: the cloud collection
// "customers" under the active root (in the client the repository is given), one document per
// phone key. Nothing is kept on the device and nothing here fails its caller: errors end the
// operation quietly.

#include "cloud/client/firestore.h"
#include "features/cashier/order/saved_customer.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace features::cashier {

class CustomerRepository {
public:
    // A phone counts as a customer's mobile from this many digits on.
    static constexpr int kMinDigits = 8;

    explicit CustomerRepository(cloud::Firestore db) : db_(std::move(db)) {}

    // The phone's ASCII digits, nothing added or dropped.
    static QString keyOf(const QString &phone);
    static bool isMobileKey(const QString &key) { return key.size() >= kMinDigits; }
    // "<root>/customers", or none without a cloud scope.
    static std::optional<QString> collectionPath();

    // Merges the customer in: name and address only when not blank, the count up by one.
    QCoro::Task<> upsert(QString name, QString phone, std::optional<QString> address = std::nullopt) const;
    QCoro::Task<std::optional<SavedCustomer>> getByPhone(QString phone) const;
    // Latest saved first, then those without a time by name; equal times by phone key.
    QCoro::Task<std::vector<SavedCustomer>> getAll() const;

    // The order getAll answers in.
    static void sortForList(std::vector<SavedCustomer> &customers);

private:
    cloud::Firestore db_;
};

}  // namespace features::cashier
