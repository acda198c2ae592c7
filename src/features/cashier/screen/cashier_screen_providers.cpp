/*
 * Wires the top bar to its data: one provider hands out the cloud calls as replaceable functions,
 * the other gathers several order sources into one TopBarCounts. The counts are worked out again
 * from zero whenever a watched source changes, so nothing is added up across runs.
 */
#include "features/cashier/screen/cashier_screen_providers.h"

#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/kitchen/kitchen_board.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/waiter/live/live_order_providers.h"

namespace features::cashier {

const state::Provider<CashierCloudCalls> cashierCloudCallsProvider(
    QStringLiteral("cashierCloudCalls"), [](state::Ref &) {
        CashierCloudCalls calls;
        calls.setActiveMealPeriod = [](std::optional<QString> period) {
            async::fireAndForget(FirebaseService::setActiveMealPeriod(std::move(period)), QStringLiteral("Firebase"));
        };
        calls.syncFromCloud = [] {
            return utils::doneOr(FirebaseService::syncFromCloud(), QStringLiteral("Could not sync from the cloud."),
                                 QStringLiteral("sync"));
        };
        return calls;
    });

namespace {
bool isKitchenCountStatus(OrderStatus status) {
    return status == OrderStatus::placed || status == OrderStatus::pending || status == OrderStatus::preparing ||
           status == OrderStatus::ready;
}
}  // namespace

const state::Provider<TopBarCounts> topBarCountsProvider(QStringLiteral("cashierTopBarCounts"), [](state::Ref &ref) {
    TopBarCounts counts;
    // While the payments have no value to give, parcelPay keeps its default.
    if (const auto *waiting = ref.watch(pendingParcelPaymentsProvider).valueOrNull())
        counts.parcelPay = int(waiting->size());
    counts.pending = int(ref.watch(pendingBillsProvider).size() + ref.watch(firedUnbilledParcelsProvider).size());
    // Delivered orders stay in the total but leave the live figure: three orders with one
    // delivered give deliveries 3 and liveDeliveries 2.
    for (const WaiterOrder &order : ref.watch(todaysDeliveryOrdersProvider)) {
        ++counts.deliveries;
        if (order.status != OrderStatus::delivered) ++counts.liveDeliveries;
    }
    const kitchen::KitchenGate &gate = ref.watch(kitchen::kitchenDisplayGateProvider);
    counts.kitchenGateOn = gate.on;
    // The active orders are watched only with the gate on, so with it off they cause no recount.
    if (gate.on) {
        // Taken once, so one run judges all orders against the same moment.
        const DateTime now = DateTime::now();
        if (const auto *orders = ref.watch(waiter::activeOrdersStreamProvider).valueOrNull()) {
            for (const WaiterOrder &order : *orders)
                if (isKitchenCountStatus(order.status) && kitchen::kitchenBoardShows(order, gate, now, false))
                    ++counts.kitchenOrders;
        }
    }
    return counts;
});

}  // namespace features::cashier
