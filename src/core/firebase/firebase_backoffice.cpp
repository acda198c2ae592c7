/*
 * Pushes back-office records (parties, expenses, stock, attendance, salaries) to their cloud
 * collections, deletes some of them, and streams inventory requests. Whole records go through
 * pushRecord, which adds one server-time key and hands the map to pushDocument; deletions go to
 * removeDocument. Calls that send only some keys use pushDocument directly with true as its last
 * argument, where pushRecord passes false. The key that takes the server time differs by
 * collection, so a new record type must name its own.
 */
#include "cloud/value/field_value.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "models/expense.h"
#include "models/inventory.h"
#include "models/party.h"
#include "models/payroll.h"

namespace {

const QString kRequests = QStringLiteral("inventory_requests");

// The record's own map plus the one server-time key its collection adds.
QVariantMap withServerTime(QVariantMap map, const QString &key) {
    // The value is a marker that the server replaces with its own clock when it applies the write,
    // so device clocks play no part. insert() overwrites: if the record's map already holds this
    // key, the marker takes its place.
    map.insert(key, cloud::FieldValue::serverTimestamp());
    return map;
}

// The parameters are taken by value because the coroutine can suspend and outlive the caller's
// temporaries, such as the map built by toMap().
QCoro::Task<> pushRecord(QString operation, QString collection, QString id, QVariantMap map, QString serverKey) {
    co_await firebase::detail::pushDocument(std::move(operation), std::move(collection), std::move(id),
                                            withServerTime(std::move(map), serverKey), false);
}

}  // namespace

QCoro::Task<> FirebaseService::syncParty(Party party) {
    co_await pushRecord(QStringLiteral("syncParty"), QStringLiteral("parties"), party.id, party.toMap(),
                        QStringLiteral("updatedAt"));
}

// Takes only the changed keys, so it must pass true where a whole record passes false. It reports
// under the same operation name as syncParty.
QCoro::Task<> FirebaseService::syncPartyFields(QString partyId, QVariantMap fields) {
    co_await firebase::detail::pushDocument(QStringLiteral("syncParty"), QStringLiteral("parties"), std::move(partyId),
                                            withServerTime(std::move(fields), QStringLiteral("updatedAt")), true);
}

QCoro::Task<> FirebaseService::deleteParty(QString partyId) {
    co_await firebase::detail::removeDocument(QStringLiteral("deleteParty"), QStringLiteral("parties"), partyId);
}

QCoro::Task<> FirebaseService::syncExpense(Expense expense) {
    co_await pushRecord(QStringLiteral("syncExpense"), QStringLiteral("expenses"), expense.id, expense.toMap(),
                        QStringLiteral("createdAt"));
}

QCoro::Task<> FirebaseService::deleteExpense(QString expenseId) {
    co_await firebase::detail::removeDocument(QStringLiteral("deleteExpense"), QStringLiteral("expenses"), expenseId);
}

QCoro::Task<> FirebaseService::syncInventoryItem(InventoryItem item) {
    co_await pushRecord(QStringLiteral("syncInventoryItem"), QStringLiteral("inventory"), item.id, item.toMap(),
                        QStringLiteral("serverUpdatedAt"));
}

QCoro::Task<> FirebaseService::deleteInventoryItem(QString itemId) {
    co_await firebase::detail::removeDocument(QStringLiteral("deleteInventoryItem"), QStringLiteral("inventory"),
                                              itemId);
}

QCoro::Task<> FirebaseService::syncStockMovement(StockMovement movement) {
    co_await pushRecord(QStringLiteral("syncStockMovement"), QStringLiteral("inventory_movements"), movement.id,
                        movement.toMap(), QStringLiteral("createdAt"));
}

QCoro::Task<> FirebaseService::syncAttendance(AttendanceRecord record) {
    co_await pushRecord(QStringLiteral("syncAttendance"), QStringLiteral("attendance"), record.id, record.toMap(),
                        QStringLiteral("serverSavedAt"));
}

QCoro::Task<> FirebaseService::syncSalaryPayment(SalaryPayment payment) {
    co_await pushRecord(QStringLiteral("syncSalaryPayment"), QStringLiteral("salary_payments"), payment.id,
                        payment.toMap(), QStringLiteral("serverSavedAt"));
}

QCoro::Task<> FirebaseService::updateInventoryRequestStatus(QString requestId, QString status) {
    // Only "status" is sent, without a server time; the request's other keys are not part of this
    // write.
    QVariantMap data;
    data.insert(QStringLiteral("status"), status);
    co_await firebase::detail::pushDocument(QStringLiteral("updateInventoryRequestStatus"), kRequests, requestId,
                                            std::move(data), true);
}

state::Stream<std::vector<InventoryRequest>> FirebaseService::streamInventoryRequests() {
    const std::optional<QString> root = restaurantDoc();
    // Without a restaurant root there is no path to listen to, so the stream gives one empty list
    // instead of failing. With root R the path is R/inventory_requests.
    if (!root) return state::Stream<std::vector<InventoryRequest>>::value({});
    return firebase::detail::collectionStream<InventoryRequest>(
        *root + QLatin1Char('/') + kRequests,
        [](const firebase::DocSnapshot &doc) { return InventoryRequest::fromMap(doc.data); }, true);
}
