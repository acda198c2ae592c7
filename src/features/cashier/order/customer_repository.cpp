/*
 * Saves and looks up the restaurant's customers in a cloud collection where the digits of the
 * phone number are the document id. Writing and single lookup both go through keyOf and stop
 * quietly if the key is not a mobile number or no restaurant path is known. Failures do not reach
 * the caller: a failed save is logged, and a failed read looks like an empty result.
 */
#include "features/cashier/order/customer_repository.h"

#include "cloud/value/field_value.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/result.h"
#include "features/cashier/order/cashier_log.h"

#include <algorithm>

namespace features::cashier {

// Keeps ASCII digits only, so "+12 (3) 4-5" and "12345" name the same document. Digits of other
// scripts are dropped, and a country code stays part of the key.
QString CustomerRepository::keyOf(const QString &phone) {
    QString key;
    key.reserve(phone.size());
    for (const QChar c : phone) {
        if (c.unicode() >= u'0' && c.unicode() <= u'9') key.append(c);
    }
    return key;
}

std::optional<QString> CustomerRepository::collectionPath() {
    const auto root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return *root + QStringLiteral("/customers");
}

// The arguments are taken by value because the coroutine can suspend and outlive the caller's
// strings.
QCoro::Task<> CustomerRepository::upsert(QString name, QString phone, std::optional<QString> address) const {
    const QString key = keyOf(phone);
    if (!isMobileKey(key)) co_return;
    const auto path = collectionPath();
    if (!path) co_return;
    // The increment is applied to the stored count, so no earlier read is needed, but each saved
    // call adds one: calling twice for an order counts it twice.
    QVariantMap data{{QStringLiteral("phone"), key},
                     {QStringLiteral("updatedAt"), DateTime::now().toIso8601String()},
                     {QStringLiteral("orderCount"), cloud::FieldValue::increment(1)}};
    // A blank name is left out of the map, and the merge then keeps the name already saved; the
    // address below works the same way.
    if (const QString trimmed = name.trimmed(); !trimmed.isEmpty()) data.insert(QStringLiteral("name"), trimmed);
    if (address) {
        if (const QString trimmed = address->trimmed(); !trimmed.isEmpty())
            data.insert(QStringLiteral("address"), trimmed);
    }
    try {
        // Without the merge option, set would replace the document and lose fields absent from
        // `data`.
        auto write = db_.collection(*path).doc(key).set(data, cloud::SetOptions::merge());
        co_await std::move(write);
    } catch (...) {
        // The address book is a convenience: a customer not saved is typed again next time.
        cashierLog(QStringLiteral("saving customer failed: %1").arg(utils::currentCause()));
    }
}

QCoro::Task<std::optional<SavedCustomer>> CustomerRepository::getByPhone(QString phone) const {
    const QString key = keyOf(phone);
    if (!isMobileKey(key)) co_return std::nullopt;
    const auto path = collectionPath();
    if (!path) co_return std::nullopt;
    try {
        auto read = db_.collection(*path).doc(key).get();
        const cloud::DocumentSnapshot snap = co_await std::move(read);
        if (!snap.exists()) co_return std::nullopt;
        co_return SavedCustomer::fromMap(snap.data());
    } catch (...) {
        co_return std::nullopt;  // not found is all a lookup can say
    }
}

// Dated customers come first, newest on top, with equal times ordered by phone; undated ones
// follow by name. For A at 10:00, B at 12:00 and C undated the order is B, A, C.
void CustomerRepository::sortForList(std::vector<SavedCustomer> &customers) {
    std::stable_sort(customers.begin(), customers.end(), [](const SavedCustomer &a, const SavedCustomer &b) {
        if (a.updatedAt && b.updatedAt) {
            if (!a.updatedAt->isAtSameMomentAs(*b.updatedAt)) return b.updatedAt->isBefore(*a.updatedAt);
            return a.phone < b.phone;
        }
        // Exactly one side has a date when this returns, and that side goes first; this keeps the
        // comparison consistent, as the sort requires.
        if (a.updatedAt || b.updatedAt) return bool(a.updatedAt);
        return a.name < b.name;  // QString compares by UTF-16 code: upper case first
    });
}

QCoro::Task<std::vector<SavedCustomer>> CustomerRepository::getAll() const {
    const auto path = collectionPath();
    if (!path) co_return {};
    try {
        auto read = db_.collection(*path).get();
        const cloud::QuerySnapshot snap = co_await std::move(read);
        std::vector<SavedCustomer> customers;
        customers.reserve(snap.size());
        for (const auto &doc : snap.docs()) {
            // A document from which fromMap yields no customer is skipped, and the rest of the
            // list is kept.
            if (auto customer = SavedCustomer::fromMap(doc.data())) customers.push_back(std::move(*customer));
        }
        sortForList(customers);
        co_return customers;
    } catch (...) {
        co_return {};  // one unreadable customer empties the list, as the picker expects
    }
}

}  // namespace features::cashier
