// Writes from the counter that must not land on an order the kitchen, a rider or a bill has
// taken meanwhile: the stored order is read, checked, and written only while it is as read.
#include "features/waiter/order/order_documents.h"
#include "features/waiter/order/waiter_order_service.h"

#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

namespace features::waiter {

using namespace detail;
using namespace order_bounds;

namespace {

// What reading and checking gave: either a snapshot that may be written against, or the reason why
// not.
struct Checked {
    // Kept for the write itself, which uses it to require that the order has not changed since.
    std::optional<cloud::DocumentSnapshot> snap;  // none: refused or missing
    QString refusal;
};

// The stored order: from the server within the read bound, else from this device's copy.
QCoro::Task<cloud::DocumentSnapshot> readStored(cloud::DocumentReference ref, int64_t boundMs) {
    // An expired bound gives no value and leads to the cached copy below. Exceptions are not
    // caught here and reach writeChecked().
    auto bounded = async::withTimeout(ref.get(), boundMs);
    std::optional<cloud::DocumentSnapshot> snap = co_await bounded;
    if (snap) co_return *snap;
    auto cached = ref.get(cloud::Source::Cache);
    co_return co_await cached;
}

// A snapshot in the result means that the order exists and passed. The caller tests for that and
// not for an empty refusal.
QCoro::Task<Checked> readAndCheck(cloud::DocumentReference ref, OrderCheck check) {
    Checked out;
    auto read = readStored(ref, kFetchMs);
    const cloud::DocumentSnapshot snap = co_await read;
    if (!snap.exists()) {
        out.refusal = QStringLiteral("Order no longer exists");
        co_return out;
    }
    const WaiterOrder stored = WaiterOrder::fromMap(snap.data());
    // A check answers with the reason to refuse, or an empty string to allow. With no check set,
    // any existing order passes.
    if (check) out.refusal = check(stored);
    if (out.refusal.isEmpty()) out.snap = snap;
    co_return out;
}

// Commits within what is left of the bound; an unanswered commit is queued and counts as done.
QCoro::Task<CheckedWrite> commitChecked(cloud::WriteBatch batch, QString operation, int64_t leftMs) {
    CheckedWrite out;
    try {
        // The read may have used up the whole budget and left zero or less, so the bound is raised
        // to at least 1 ms: -200 becomes 1.
        auto bounded = async::withTimeout(batch.commit(), std::max<int64_t>(leftMs, 1));
        if (!co_await bounded) logLine(QStringLiteral("%1: commit queued (offline?) — optimistic").arg(operation));
        out.ok = true;
    } catch (const std::exception &e) {
        // Marks a failure caused by another write to the order, so the caller can tell it from a
        // connection or permission error.
        out.changed = isConflict(e);
        logLine(QStringLiteral("%1 failed: %2").arg(operation, utils::errorText(std::current_exception())));
    }
    co_return out;
}

// Measured from the start of the read: a read of 1500 ms leaves kCheckedWriteMs less 1500. The
// result can be negative, which commitChecked() allows for.
int64_t leftOf(int64_t startedMs) {
    return kCheckedWriteMs - (Clock::instance().elapsedMs() - startedMs);
}

// Fills a batch by `fill` and commits it only while the stored order passes `check` and is as
// read; `operation` names the write in the log.
using BatchFill = std::function<void(cloud::WriteBatch &, const cloud::DocumentReference &order,
                                     const cloud::DocumentSnapshot &asRead)>;
// Reads, checks, fills and commits in that order. `fill` gets the snapshot that was checked and
// must pass it on as the precondition of its update, since nothing here adds one. A result with
// neither a refusal nor the changed mark means that there was no order reference or that the
// attempt failed.
QCoro::Task<CheckedWrite> writeChecked(Docs docs, QString orderId, OrderCheck check, QString operation,
                                       BatchFill fill) {
    const auto ref = docs->orderRef(orderId);
    if (!ref) co_return CheckedWrite{};
    // Taken before the read, so that reading and committing share one time budget.
    const int64_t started = Clock::instance().elapsedMs();
    try {
        auto reading = readAndCheck(*ref, check);
        const Checked checked = co_await reading;
        // Refused or missing: nothing is written and the reason goes to the caller.
        if (!checked.snap) co_return CheckedWrite{false, checked.refusal, false};
        auto batch = docs->client.batch();
        fill(batch, *ref, *checked.snap);
        auto commit = commitChecked(batch, operation, leftOf(started));
        co_return co_await commit;
    } catch (const std::exception &e) {
        logLine(
            QStringLiteral("%1 failed for %2: %3").arg(operation, orderId, utils::errorText(std::current_exception())));
    }
    // Reached after an exception, which has been logged above.
    co_return CheckedWrite{};
}

}  // namespace

// Cancels the first order and its later rounds in one batch. The check and the unchanged condition
// apply to `orderId` alone; the later rounds are neither read nor checked here.
QCoro::Task<CheckedWrite> WaiterOrderService::cancelWithRounds(QString orderId, QStringList laterRounds,
                                                               QString cancelledBy, QString reason,
                                                               OrderCheck check) const {
    // The fill function captures this copy and not the service, so it does not depend on `this`
    // while the coroutine waits.
    const Docs docs = docs_;
    auto writing = writeChecked(
        docs, orderId, std::move(check), QStringLiteral("cancelOrder"),
        [docs, orderId, laterRounds, cancelledBy, reason](
            cloud::WriteBatch &batch, const cloud::DocumentReference &root, const cloud::DocumentSnapshot &asRead) {
            // One set of fields serves all the orders, so each round carries the same reason, name
            // and times.
            const QVariantMap fields{{kStatus, OrderStatusExt::name(OrderStatus::cancelled)},
                                     {QStringLiteral("cancelReason"), reason},
                                     {QStringLiteral("cancelledBy"), cancelledBy},
                                     {QStringLiteral("cancelledAt"), localNow()},
                                     {kUpdatedAt, localNow()}};
            batch.update(root, fields, cloud::unchangedSince(asRead));
            for (const QString &id : laterRounds) {
                // Skips ids without a reference. It also skips the first order if the list repeats
                // it, which would otherwise be updated again without its condition.
                if (const auto ref = docs->orderRef(id); ref && id != orderId) batch.update(*ref, fields);
            }
        });
    co_return co_await writing;
}

// Replaces the whole list of items, so the caller passes every line that should remain. An absent
// note is written as null and clears the stored one.
QCoro::Task<CheckedWrite> WaiterOrderService::updateItemsChecked(QString orderId, std::vector<WaiterOrderItem> items,
                                                                 std::optional<QString> note, OrderCheck check) const {
    auto writing = writeChecked(docs_, orderId, std::move(check), QStringLiteral("updateItems"),
                                [items, note](cloud::WriteBatch &batch, const cloud::DocumentReference &ref,
                                              const cloud::DocumentSnapshot &asRead) {
                                    QVariantList lines;
                                    for (const auto &item : items) lines << item.toMap();
                                    batch.update(ref,
                                                 {{QStringLiteral("items"), lines},
                                                  {QStringLiteral("note"), note ? QVariant(*note) : null()},
                                                  {kUpdatedAt, localNow()}},
                                                 cloud::unchangedSince(asRead));
                                });
    co_return co_await writing;
}

// Moves the order on from one of the statuses in `from`. An empty list refuses every order.
QCoro::Task<CheckedWrite> WaiterOrderService::updateStatusChecked(QString orderId, OrderStatus status,
                                                                  std::vector<OrderStatus> from) const {
    // Holds `from` by value, because the check runs after the stored order has been awaited.
    const OrderCheck check = [from](const WaiterOrder &stored) {
        for (OrderStatus allowed : from)
            if (stored.status == allowed) return QString();
        // Names the status found, so the user sees what the order has become meanwhile.
        return QStringLiteral("Order is already %1").arg(OrderStatusExt::name(stored.status));
    };
    auto writing = writeChecked(
        docs_, orderId, check, QStringLiteral("updateStatus"),
        [status](cloud::WriteBatch &batch, const cloud::DocumentReference &ref, const cloud::DocumentSnapshot &asRead) {
            batch.update(ref, {{kStatus, OrderStatusExt::name(status)}, {kUpdatedAt, localNow()}},
                         cloud::unchangedSince(asRead));
        });
    co_return co_await writing;
}

}  // namespace features::waiter
