/*
 * Carries out the changes to stored orders: lines, status, billing, closing, moving and the
 * kitchen print claim. Changes to single lines start from the stored list inside a transaction, so
 * that flags set by other devices are not overwritten by an old copy. Closing and moving first
 * read each order afresh, drop those that no longer qualify, and commit the rest in one batch that
 * holds only while each order is as read. Simple field changes go straight to updateOrder.
 * Expected failures come back as results, so callers must look at the result and not wait for an
 * exception.
 */
#include "features/waiter/order/order_documents.h"
#include "features/waiter/order/waiter_order_service.h"

#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/optional_text.h"

#include <QSet>

#include <algorithm>
#include <memory>

namespace features::waiter {

using namespace detail;
using namespace order_bounds;
using utils::blank;

namespace {

const QString kItems = QStringLiteral("items");
const QString kKotPrintedBy = QStringLiteral("kotPrintedBy");

using ItemsChange = std::function<std::optional<QVariantList>(QVariantList stored)>;

// Writes what `change` makes of the stored lines, in one transaction: a failure when the order
// is missing, the change is refused (none) or the cloud cannot be reached.
QCoro::Task<utils::Result<>> changeItems(Docs docs, QString orderId, QString operation, ItemsChange change) {
    // `change` should work only from the list it is given, since a transaction may run its body
    // again on newer data.
    return updateAsStored(
        std::move(docs), orderId, operation,
        [change](const cloud::DocumentSnapshot &snap) -> std::optional<QVariantMap> {
            if (!snap.exists()) return std::nullopt;
            // A missing or non-list field reads as an empty list, so `change` has to cope with no
            // lines.
            const std::optional<QVariantList> items = change(snap.data().value(kItems).toList());
            if (!items) return std::nullopt;
            return QVariantMap{{kItems, *items}, {kUpdatedAt, localNow()}};
        },
        operation + QStringLiteral(": order or line gone"));
}

QString flagKey(ItemFlag flag) {
    return flag == ItemFlag::done ? QStringLiteral("isDone") : QStringLiteral("isServed");
}

// An unreadable line yields an empty key. lineKey always contains two separators, so such a line
// never matches a real one and one bad line does not fail the whole change.
QString storedLineKey(const QVariant &line) {
    try {
        return lineKey(WaiterOrderItem::fromMap(line.toMap()));
    } catch (const std::exception &) {
        return QString();
    }
}

// A document read for a batch, bounded like the one-shot read.
QCoro::Task<cloud::DocumentSnapshot> readForBatch(cloud::DocumentReference ref) {
    auto bounded = async::withTimeout(ref.get(), kFetchMs);
    std::optional<cloud::DocumentSnapshot> snap = co_await bounded;
    // Turns an expired bound into an exception, so that a slow read ends the whole operation and
    // is not mistaken for a missing order.
    if (!snap)
        throw cloud::Error(cloud::ErrorCode::DeadlineExceeded,
                           QStringLiteral("%1 not read within %2 ms").arg(ref.path()).arg(kFetchMs));
    co_return *snap;
}

OrderStatus storedStatus(const cloud::DocumentSnapshot &snap) {
    return OrderStatusExt::fromName(snap.data().value(kStatus).toString());
}

// Table numbers start at 1 here: an order with table 0 cannot be moved, whatever its status.
bool movable(OrderStatus status, int64_t tableNumber) {
    static const QSet<OrderStatus> kMovable = {OrderStatus::placed, OrderStatus::pending, OrderStatus::preparing,
                                               OrderStatus::ready, OrderStatus::served};
    return tableNumber >= 1 && kMovable.contains(status);
}

// Judges the stored document, not the device's copy. A missing table number reads as 0 and so
// counts as not movable.
bool storedMovable(const cloud::DocumentSnapshot &snap) {
    return snap.exists() && movable(storedStatus(snap), snap.data().value(QStringLiteral("tableNumber")).toLongLong());
}

// The stored order still sits where the device saw it: one moved meanwhile by another device is
// no longer this seat's to close or move.
bool storedAt(const cloud::DocumentSnapshot &snap, int64_t table, int64_t seat) {
    const QVariantMap data = snap.data();
    return data.value(QStringLiteral("tableNumber")).toLongLong() == table &&
           data.value(QStringLiteral("seatNumber")).toLongLong() == seat;
}

// Commits a batch within the batch bound; an expired bound means it is queued and counts as done.
QCoro::Task<> commitBounded(cloud::WriteBatch batch, QString operation) {
    auto bounded = async::withTimeout(batch.commit(), kBatchMs);
    if (!co_await bounded) logLine(QStringLiteral("%1: commit queued (offline?) — optimistic").arg(operation));
}

using ReadOrders = std::vector<std::pair<cloud::DocumentReference, cloud::DocumentSnapshot>>;

// Writes `fields` to every order read, in one bounded batch that lands whole and only while each
// order is as read.
QCoro::Task<> updateAllAsRead(Docs docs, ReadOrders read, QVariantMap fields, QString operation) {
    // One change to any of these orders since its read makes the whole batch fail, so no order is
    // written alone. Both callers make sure that `read` is not empty.
    auto batch = docs->client.batch();
    for (const auto &[ref, snap] : read) batch.update(ref, fields, cloud::unchangedSince(snap));
    auto commit = commitBounded(batch, std::move(operation));
    co_await commit;
}

}  // namespace

// The separator keeps the parts apart: id "12" with name "3" and id "1" with name "23" would both
// join to "123" without it. A line with no variation and one with an empty variation share a key,
// and so do two equal lines, which is why callers also need a position or a count.
QString lineKey(const WaiterOrderItem &item) {
    return item.menuItemId + QChar(0x1f) + item.name + QChar(0x1f) + item.variationName.value_or(QString());
}

// Replaces the complete list with the given lines, so flags set elsewhere are lost unless the
// caller's items carry them; updateItemFlags is the way to change flags alone. Without a note,
// null is written over the old one.
QCoro::Task<utils::Result<>> WaiterOrderService::updateItems(QString orderId, std::vector<WaiterOrderItem> items,
                                                             std::optional<QString> note) const {
    QVariantList lines;
    for (const auto &item : items) lines << item.toMap();
    auto write =
        updateOrder(docs_, orderId, {{kItems, lines}, {QStringLiteral("note"), note ? QVariant(*note) : null()}},
                    QStringLiteral("updateItems"), false);
    co_return co_await write;
}

QCoro::Task<utils::Result<>> WaiterOrderService::updateItemFlags(QString orderId,
                                                                 std::vector<WaiterOrderItem> items) const {
    // The n-th stored line of a key takes the flags of the n-th given line of that key.
    ItemsChange change = [items](QVariantList stored) -> std::optional<QVariantList> {
        // How many stored lines of each key have been met so far; it pairs equal lines by
        // position.
        QHash<QString, int> seen;
        for (QVariant &line : stored) {
            const QString key = storedLineKey(line);
            const int occurrence = seen[key]++;
            int n = 0;
            for (const auto &given : items) {
                // `n` advances only on a matching key. With stored lines A, B, A and given lines
                // A1, A2, the second stored A has occurrence 1: A1 is passed as n goes from 0 to
                // 1, then A2 matches. B finds no partner and keeps its flags.
                if (lineKey(given) != key || n++ != occurrence) continue;
                // Starts from the stored map, so the line's other fields stay as they are in the
                // cloud.
                QVariantMap map = line.toMap();
                map.insert(QStringLiteral("isDone"), given.isDone);
                map.insert(QStringLiteral("isServed"), given.isServed);
                line = map;
                break;
            }
        }
        return stored;
    };
    auto run = changeItems(docs_, orderId, QStringLiteral("updateItemFlags"), change);
    co_return co_await run;
}

QCoro::Task<utils::Result<>> WaiterOrderService::setItemFlag(QString orderId, int index, QString key, ItemFlag flag,
                                                             bool value) const {
    ItemsChange change = [index, key, flag, value](QVariantList stored) -> std::optional<QVariantList> {
        // The index alone could point at another line after a change elsewhere, and the key alone
        // cannot tell equal lines apart. If a line was inserted ahead, the key at `index` differs
        // and the change is refused instead of flagging the wrong dish.
        if (index < 0 || index >= stored.size() || storedLineKey(stored[index]) != key) return std::nullopt;
        QVariantMap line = stored[index].toMap();
        line.insert(flagKey(flag), value);
        stored[index] = line;
        return stored;
    };
    auto run = changeItems(docs_, orderId, QStringLiteral("setItemFlag"), change);
    co_return co_await run;
}

// Leaves isDone as stored. An order without lines still succeeds, writing back an empty list.
QCoro::Task<utils::Result<>> WaiterOrderService::markAllItemsServed(QString orderId) const {
    ItemsChange change = [](QVariantList stored) -> std::optional<QVariantList> {
        for (QVariant &line : stored) {
            QVariantMap map = line.toMap();
            map.insert(QStringLiteral("isServed"), true);
            line = map;
        }
        return stored;
    };
    auto run = changeItems(docs_, orderId, QStringLiteral("markAllItemsServed"), change);
    co_return co_await run;
}

QCoro::Task<utils::Result<>> WaiterOrderService::updateStatus(QString orderId, OrderStatus status) const {
    auto write =
        updateOrder(docs_, orderId, {{kStatus, OrderStatusExt::name(status)}}, QStringLiteral("updateStatus"), false);
    co_return co_await write;
}

QCoro::Task<utils::Result<>> WaiterOrderService::setRush(QString orderId, bool rush) const {
    auto write = updateOrder(docs_, orderId, {{QStringLiteral("isRush"), rush}}, QStringLiteral("setRush"), false);
    co_return co_await write;
}

namespace {

// Shared by the single and the bulk call. It sets fixed values and adds nothing up, so repeating
// it after an unclear outcome gives the same order.
QCoro::Task<utils::Result<>> writeBilled(Docs docs, QString orderId, QString billNumber, double billedTotal) {
    auto write = updateOrder(std::move(docs), orderId,
                             {{kStatus, OrderStatusExt::name(OrderStatus::billed)},
                              {QStringLiteral("billedTotal"), billedTotal},
                              {QStringLiteral("billNumber"), billNumber}},
                             QStringLiteral("markBilled"), true);
    co_return co_await write;
}

}  // namespace

QCoro::Task<utils::Result<>> WaiterOrderService::markBilled(QString orderId, QString billNumber,
                                                            double billedTotal) const {
    return writeBilled(docs_, std::move(orderId), std::move(billNumber), billedTotal);
}

// Records payment without touching the status unless `releaseTo` is given, unlike markBilled,
// which sets billed. A paid parcel can therefore carry a bill number while it is still being
// prepared.
QCoro::Task<utils::Result<>> WaiterOrderService::markParcelPaid(QString orderId, QString billNumber, double billedTotal,
                                                                std::optional<OrderStatus> releaseTo) const {
    QVariantMap fields{{QStringLiteral("billedTotal"), billedTotal},
                       {QStringLiteral("billNumber"), billNumber},
                       {QStringLiteral("billedAt"), localNow()}};
    if (releaseTo) fields.insert(kStatus, OrderStatusExt::name(*releaseTo));
    auto write = updateOrder(docs_, orderId, fields, QStringLiteral("markParcelPaid"), true);
    co_return co_await write;
}

// The order stays stored with a cancelled status. The cancel time written here is what the list of
// today's cancelled orders sorts by.
QCoro::Task<utils::Result<>> WaiterOrderService::cancelOrder(QString orderId, QString cancelledBy,
                                                             QString reason) const {
    auto write = updateOrder(docs_, orderId,
                             {{kStatus, OrderStatusExt::name(OrderStatus::cancelled)},
                              {QStringLiteral("cancelReason"), reason},
                              {QStringLiteral("cancelledBy"), cancelledBy},
                              {QStringLiteral("cancelledAt"), localNow()}},
                             QStringLiteral("cancelOrder"), true);
    co_return co_await write;
}

// Returns the ids for which no try was confirmed, in the order they gave up, not the order given.
// An id listed there may still have been written, if its write landed after the time bound.
QCoro::Task<QStringList> WaiterOrderService::markBilledAll(QStringList orderIds, QString billNumber,
                                                           double billedTotal) const {
    auto unmarked = std::make_shared<QStringList>();
    // Captures nothing and takes its arguments by value, so each coroutine owns what it uses
    // across its pauses.
    auto billOne = [](Docs docs, QString id, QString number, double total,
                      std::shared_ptr<QStringList> failed) -> QCoro::Task<bool> {
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Waits before the second and third try only, so neither the first try nor the final
            // failure is delayed.
            if (attempt > 0) co_await async::delay(kBillRetryPauseMs);
            try {
                auto bounded = async::withTimeout(writeBilled(docs, id, number, total), kBillTryMs);
                const std::optional<utils::Result<>> marked = co_await bounded;
                // An expired bound and a failed result both fall through to the next try, just
                // like an exception.
                if (marked && marked->ok()) co_return true;
            } catch (const std::exception &e) {
                logLine(QStringLiteral("markBilledAll: try %1 for %2 failed: %3").arg(attempt + 1).arg(id, utils::errorText(std::current_exception())));
            }
        }
        failed->append(id);
        co_return false;
    };
    std::vector<QCoro::Task<bool>> tasks;
    tasks.reserve(orderIds.size());
    // A QCoro task starts when it is called, so the orders are billed side by side; the loop below
    // only collects them. The total wait is about that of the slowest order, not the sum.
    for (const QString &id : orderIds) tasks.push_back(billOne(docs_, id, billNumber, billedTotal, unmarked));
    for (auto &task : tasks) co_await task;
    co_return *unmarked;
}

QCoro::Task<utils::Result<>> WaiterOrderService::closeSeatOrders(std::vector<WaiterOrder> orders, QString paymentMethod,
                                                                 double cardPart, double cashPart) const {
    const Docs docs = docs_;
    const auto collection = docs->orders();
    if (!collection) co_return notConnected();
    if (orders.empty()) co_return notApplicable(QStringLiteral("closeSeatOrders: no orders"));
    // Oldest first, because the batch takes its id from the first order that is still open.
    std::stable_sort(orders.begin(), orders.end(),
                     [](const WaiterOrder &a, const WaiterOrder &b) { return a.createdAt.isBefore(b.createdAt); });
    try {
        // Each update applies only while its order is as read here, so the batch lands whole
        // or not at all, and never over an order cancelled or billed meanwhile.
        ReadOrders open;
        for (const auto &order : orders) {
            const auto ref = collection->doc(order.id);
            auto read = readForBatch(ref);
            const cloud::DocumentSnapshot snap = co_await read;
            // Orders gone or moved to another seat are passed over, and the others still close. A
            // read that times out throws instead, and then nothing is written.
            if (!snap.exists() || !storedAt(snap, order.tableNumber, order.seatNumber)) continue;
            const OrderStatus status = storedStatus(snap);
            // A round already closed (by another tablet) keeps its own batch, which the till may
            // have billed; closing it again would move it under this batch.
            if (status == OrderStatus::cancelled || status == OrderStatus::billed || status == OrderStatus::completed)
                continue;
            // The status alone is not enough: markParcelPaid can leave a bill number on an order
            // that is not billed. Blanks count as no number.
            if (!snap.data().value(QStringLiteral("billNumber")).toString().trimmed().isEmpty()) continue;
            open.emplace_back(ref, snap);
        }
        if (open.empty()) {
            logLine(QStringLiteral("closeSeatOrders: nothing left to close"));
            co_return notApplicable(QStringLiteral("closeSeatOrders: nothing left to close"));
        }
        // Must be taken before `open` is moved away. With A from 12:00 already billed, and B from
        // 12:20 and C from 12:40 open, B's id becomes the batch id on both B and C.
        const QString batchId = open.front().first.id();
        QVariantMap fields{{kStatus, OrderStatusExt::name(OrderStatus::completed)},
                           {QStringLiteral("paymentMethod"), paymentMethod},
                           {QStringLiteral("closeBatchId"), batchId},
                           {kUpdatedAt, localNow()}};
        // The two parts are stored for a split payment only; for other methods the amounts passed
        // in are ignored.
        if (paymentMethod == QLatin1String("Split")) {
            fields.insert(QStringLiteral("splitCash"), cashPart);
            fields.insert(QStringLiteral("splitCard"), cardPart);
        }
        auto writing = updateAllAsRead(docs, std::move(open), std::move(fields), QStringLiteral("closeSeatOrders"));
        co_await writing;
        co_return utils::Result<>();
    } catch (...) {
        auto failure = caughtWrite();
        logLine(QStringLiteral("closeSeatOrders failed: %1").arg(failure.cause));
        co_return failure;
    }
}

// Seat comes before table in the parameters. Both have the same type, so swapped arguments would
// compile.
QCoro::Task<utils::Result<>> WaiterOrderService::moveOrders(std::vector<WaiterOrder> orders, int64_t targetSeat,
                                                            int64_t targetTable) const {
    const Docs docs = docs_;
    const auto collection = docs->orders();
    if (!collection) co_return notConnected();
    std::vector<WaiterOrder> kept;
    // A first sieve on the device's copy, which saves reads; the stored orders are tested again
    // below.
    for (const auto &o : orders)
        if (movable(o.status, o.tableNumber)) kept.push_back(o);
    if (kept.empty()) co_return notApplicable(QStringLiteral("moveOrders: nothing movable"));

    // Keeps an order from entering the batch twice when a later round is both passed in and found
    // through its parent.
    QSet<QString> ids;
    for (const auto &o : kept) ids.insert(o.id);
    ReadOrders moves;

    // Open later rounds of the first rounds being moved, read all at once.
    try {
        std::vector<QCoro::Task<std::optional<cloud::QuerySnapshot>>> reads;
        // Runs parallel to `reads`, so index i links a result to its first round. The pointers
        // stay valid because `kept` is not changed after this point.
        std::vector<const WaiterOrder *> parents;
        for (const auto &o : kept) {
            if (!blank(o.parentOrderId)) continue;
            reads.push_back(async::withTimeout(
                collection->where(QStringLiteral("parentOrderId"), cloud::Op::Equal, o.id).get(), kFetchMs));
            parents.push_back(&o);
        }
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const std::optional<cloud::QuerySnapshot> result = co_await reads[i];
            if (!result) throw cloud::Error(cloud::ErrorCode::DeadlineExceeded, QStringLiteral("read timed out"));
            for (const auto &child : result->docs()) {
                // A later round moves along only if it still sits at its parent's table and seat;
                // one that was moved elsewhere stays there.
                if (child.id().isEmpty() || ids.contains(child.id()) || !storedMovable(child) ||
                    !storedAt(child, parents[i]->tableNumber, parents[i]->seatNumber))
                    continue;
                ids.insert(child.id());
                moves.emplace_back(child.reference(), child);
            }
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("moveOrders: child fetch skipped (%1)").arg(utils::errorText(std::current_exception())));
        // Drops the rounds found so far, so a failed lookup moves none of them. The orders passed
        // in are still moved below.
        moves.clear();
    }

    try {
        for (const auto &o : kept) {
            const auto ref = collection->doc(o.id);
            auto read = readForBatch(ref);
            const cloud::DocumentSnapshot snap = co_await read;
            // An order that no longer qualifies is left out without failing the others.
            if (storedMovable(snap) && storedAt(snap, o.tableNumber, o.seatNumber)) moves.emplace_back(ref, snap);
        }
        if (moves.empty()) {
            logLine(QStringLiteral("moveOrders: no order qualifies any more"));
            co_return notApplicable(QStringLiteral("moveOrders: no order qualifies any more"));
        }
        const QVariantMap fields{{QStringLiteral("tableNumber"), qlonglong(targetTable)},
                                 {QStringLiteral("seatNumber"), qlonglong(targetSeat)},
                                 {kUpdatedAt, localNow()}};
        auto writing = updateAllAsRead(docs, std::move(moves), fields, QStringLiteral("moveOrders"));
        co_await writing;
        co_return utils::Result<>();
    } catch (...) {
        auto failure = caughtWrite();
        logLine(QStringLiteral("moveOrders failed: %1").arg(failure.cause));
        co_return failure;
    }
}

// `held` means the transaction went through with this device as holder, `refused` that it must not
// count on the claim, and `assumed` that the cloud could not be asked, so another device may have
// claimed the order too.
QCoro::Task<KotClaim> WaiterOrderService::claimKotPrinted(QString orderId, QString deviceId) const {
    if (orderId.isEmpty() || deviceId.isEmpty()) co_return KotClaim::refused;
    const Docs docs = docs_;
    const auto ref = docs->orderRef(orderId);
    if (!ref) co_return KotClaim::refused;
    // Shared, because the transaction body is a copyable function and its result has to reach this
    // coroutine.
    auto outcome = std::make_shared<KotClaim>(KotClaim::refused);
    std::function<QCoro::Task<void>(cloud::Transaction &)> body =
        [ref = *ref, deviceId, outcome](cloud::Transaction &t) -> QCoro::Task<void> {
        *outcome = KotClaim::refused;
        auto read = t.get(ref);
        const cloud::DocumentSnapshot snap = co_await read;
        if (!snap.exists()) co_return;  // a deleted order is not brought back by a claim
        const QVariant holder = snap.data().value(kKotPrintedBy);
        const QString current = holder.typeId() == QMetaType::QString ? holder.toString().trimmed() : QString();
        // Held by T1, a claim from T2 ends here as refused. A claim repeated by T1 goes on and is
        // held again without a write, so asking twice does no harm.
        if (!current.isEmpty() && current != deviceId) co_return;
        if (current != deviceId) t.set(ref, {{kKotPrintedBy, deviceId}}, cloud::SetOptions::merge());
        *outcome = KotClaim::held;
    };
    try {
        auto run = docs->client.runTransaction(body);
        co_await run;
        co_return *outcome;
    } catch (const std::exception &e) {
        if (isUnreachable(e)) {
            // Offline: the plain claim is queued and lands on reconnect.
            async::fireAndForget(ref->set({{kKotPrintedBy, deviceId}}, cloud::SetOptions::merge()),
                                 QStringLiteral("claimKotPrinted"));
            co_return KotClaim::assumed;
        }
        logLine(QStringLiteral("claimKotPrinted failed: %1").arg(utils::errorText(std::current_exception())));
    }
    co_return KotClaim::refused;
}

// Gives no result: a failure is only logged, and the claim may then remain.
QCoro::Task<> WaiterOrderService::releaseKotClaim(QString orderId, QString deviceId) const {
    if (orderId.isEmpty() || deviceId.isEmpty()) co_return;
    const auto ref = docs_->orderRef(orderId);
    if (!ref) co_return;
    try {
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto read = ref->get();
            const cloud::DocumentSnapshot snap = co_await read;
            // Only the holder may release; a claim that now belongs to another device, or is
            // already gone, is left alone.
            if (!snap.exists() || snap.data().value(kKotPrintedBy).toString() != deviceId) co_return;
            try {
                // Without this condition, a claim made by another device between the read and this
                // write would be erased.
                auto write = ref->update({{kKotPrintedBy, cloud::FieldValue::deleteField()}}, cloud::unchangedSince(snap));
                co_await write;
                co_return;
            } catch (const std::exception &e) {
                // A conflict means the order changed after the read, perhaps in an unrelated
                // field, so it is read and judged again, three times at most. Other errors go to
                // the outer handler.
                if (!isConflict(e)) throw;
            }
        }
    } catch (const std::exception &e) {
        logLine(QStringLiteral("releaseKotClaim failed: %1").arg(utils::errorText(std::current_exception())));
    }
}

}  // namespace features::waiter
