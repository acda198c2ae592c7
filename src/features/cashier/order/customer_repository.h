#pragma once

// The restaurant's address book of delivery and credit customers: the cloud collection
// "customers" under the active root, one document per phone key. Nothing is kept on the device
// and nothing here fails its caller: errors end the operation quietly.

#include "core/utils/date_time.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <vector>

namespace features::cashier {

struct SavedCustomer {
    QString phone;
    QString name;
    QString address;
    int64_t orderCount = 0;
    std::optional<DateTime> updatedAt;

    // None for no map; a value of another kind throws MapReadError.
    static std::optional<SavedCustomer> fromMap(const std::optional<QVariantMap> &map);
    bool operator==(const SavedCustomer &) const = default;
};

class CustomerRepository {
public:
    // A phone counts as a customer's mobile from this many digits on.
    static constexpr int kMinDigits = 8;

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
};

}  // namespace features::cashier
