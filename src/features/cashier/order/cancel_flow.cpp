#include "features/cashier/order/cancel_flow.h"

#include "core/database/repositories/bill_repository.h"
#include "core/utils/async.h"
#include "features/waiter/order/waiter_order_service.h"

namespace features::cashier {

using features::waiter::WaiterOrderService;

QCoro::Task<CancelOutcome> cancelKitchenOrder(WaiterOrder order, Orders rounds, QString by, QString reason,
                                              features::waiter::OrderCheck refusal) {
    QStringList roundIds;
    for (const auto &round : rounds) roundIds << round.id;
    auto writing = WaiterOrderService::cancelWithRounds(order.id, roundIds, by, reason, std::move(refusal));
    const features::waiter::CheckedWrite written = co_await std::move(writing);
    CancelOutcome outcome;
    if (!written.ok) {
        outcome.message = written.refusal.isEmpty() ? cancelOutcome(false, false, QString()) : written.refusal;
        co_return outcome;
    }
    outcome.cancelled = true;
    outcome.orders.push_back(order);
    outcome.orders.insert(outcome.orders.end(), rounds.begin(), rounds.end());
    const BillRepository bills;
    for (const auto &cancelled : outcome.orders) {
        const OrderCancellation record =
            cancellationOf(cancelled, bills.billNumberForKitchenOrder(cancelled.id), by, reason);
        async::fireAndForget(OrderEditService::logCancellation(record), QStringLiteral("cashier"));
    }
    co_return outcome;
}

}  // namespace features::cashier
