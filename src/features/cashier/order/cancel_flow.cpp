/*
 * Cancels an order with its rounds in one write and, only once that write has succeeded, sends a
 * log record for each of them. The caller gets the cancelled orders or a text to show.
 */
#include "features/cashier/order/cancel_flow.h"

#include "core/database/repositories/bill_repository.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/waiter/order/waiter_order_service.h"

namespace features::cashier {

using features::waiter::WaiterOrderService;

QCoro::Task<utils::Result<Orders>> cancelKitchenOrder(WaiterOrderService orders, OrderEditService edits,
                                                      WaiterOrder order, Orders rounds,
                                                      QString by, QString reason,
                                                      features::waiter::OrderCheck refusal) {
    QStringList roundIds;
    for (const auto &round : rounds) roundIds << round.id;
    auto writing = orders.cancelWithRounds(order.id, roundIds, by, reason, std::move(refusal));
    const features::waiter::CheckedWrite written = co_await std::move(writing);
    if (!written.ok) {
        // A refusal text means the check turned the order down; without one the write itself
        // failed, and the general retry message is used.
        if (written.refusal.isEmpty())
            co_return utils::Failure{cancelOutcome(false, false, QString()), QStringLiteral("the write failed")};
        co_return utils::Failure{written.refusal, QStringLiteral("refused")};
    }
    // These are the copies the caller passed in, not read back, so their status is the one from
    // before the write.
    Orders cancelledOrders{order};
    cancelledOrders.insert(cancelledOrders.end(), rounds.begin(), rounds.end());
    const BillRepository bills;
    for (const auto &cancelled : cancelledOrders) {
        const OrderCancellation record =
            cancellationOf(cancelled, bills.billNumberForKitchenOrder(cancelled.id), by, reason);
        // Not awaited, so neither a slow nor a failed log entry changes the result of a
        // cancellation already written.
        async::fireAndForget(edits.logCancellation(record), QStringLiteral("cashier"));
    }
    co_return cancelledOrders;
}

}  // namespace features::cashier
