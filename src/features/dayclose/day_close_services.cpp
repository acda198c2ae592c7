/*
 * Supplies the outside operations and live values a day close relies on, as a bundle of callables
 * plus a few providers. The bundle is assembled around the waiter order service and published as a
 * shared read-only object, so closing code calls the cloud, the bills box and the order writes
 * through it. The remaining providers forward the session, give the change ticks and derive the
 * orders without a bill; a container can override them one by one.
 */
#include "features/dayclose/day_close_services.h"

#include "core/database/repositories/bill_repository.h"
#include "core/firebase/firebase_service.h"
#include "features/auth/auth_providers.h"
#include "features/dayclose/end_of_day_model.h"
#include "features/dayclose/unbilled_orders_model.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/waiter_providers.h"

namespace features::dayclose {

// The order service is captured by value, so finishOrder keeps working after this function has
// returned.
DayCloseServices deviceDayCloseServices(waiter::WaiterOrderService orders) {
    DayCloseServices s;
    s.syncFromCloud = [](DateTime billsSince) {
        SyncOptions options;
        options.billsSince = billsSince;
        return utils::doneOr(FirebaseService::syncFromCloud(options), QStringLiteral("Could not sync from the cloud."),
                      QStringLiteral("syncFromCloud"));
    };
    // The failure text opens with "Day closed", so this call belongs after the close itself has
    // been filed.
    s.markDayClosed = [](DateTime closedAt) {
        return utils::doneOr(FirebaseService::markDayClosed(closedAt), kMarkFailedText, QStringLiteral("markDayClosed"));
    };
    s.pendingBills = [] { return BillRepository().getPendingBills(); };
    s.finishOrder = [orders](QString orderId) {
        return orders.updateStatus(std::move(orderId), OrderStatus::completed);
    };
    // A callable that does nothing, not an unset one: invoking an empty std::function would throw.
    s.dayClosed = [](state::ProviderContainer &) {};
    return s;
}

// Watching the order service rebuilds the bundle when that service changes, while a holder of the
// earlier shared_ptr keeps its own bundle alive.
const state::Provider<std::shared_ptr<const DayCloseServices>> dayCloseServicesProvider(
    "dayCloseServices", [](state::Ref &ref) {
        return std::shared_ptr<const DayCloseServices>(
            std::make_shared<DayCloseServices>(deviceDayCloseServices(ref.watch(waiter::waiterOrderServiceProvider))));
    });

const state::Provider<std::optional<AuthSession>> cashUserProvider("cashUser", [](state::Ref &ref) {
    return ref.watch(authProvider);
});

// Both ticks stay at 0 here, so watching them triggers nothing until an override supplies moving
// values.
const state::Provider<int64_t> billsChangeProvider("billsChange", [](state::Ref &) { return int64_t(0); });
const state::Provider<int64_t> expensesChangeProvider("expensesChange", [](state::Ref &) { return int64_t(0); });

// The application puts the counter's own list here; alone (the day close's tests), the same rule
// over the live active orders and the device's bills.
const state::Provider<std::vector<WaiterOrder>> unbilledKitchenOrdersProvider(
    "unbilledKitchenOrders", [](state::Ref &ref) {
        // The value is dropped on purpose: the bill lookup below reads a plain repository, and
        // this watch is what reruns it when bills change.
        ref.watch(billsChangeProvider);
        const auto &active = ref.watch(waiter::activeOrdersStreamProvider);
        const std::vector<WaiterOrder> *orders = active.latestOrNull();
        // An empty list can thus mean "still loading" as well as "nothing unbilled"; a caller that
        // must tell them apart has to look at the stream itself.
        if (!orders) return std::vector<WaiterOrder>{};
        return unbilledFrom(*orders, BillRepository().kitchenOrderIdsWithAnyBill(*orders));
    });

}  // namespace features::dayclose
