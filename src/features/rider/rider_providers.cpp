/*
 * Exposes the rider's lists and cash figure as providers that are computed again when the
 * signed-in rider or a live list changes. The filtering itself is left to the plain functions of
 * rider_lists.
 */
#include "features/rider/rider_providers.h"

#include "features/delivery/delivery_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/auth/current_staff_providers.h"

namespace features::rider {

namespace {

const Orders &activeOf(state::Ref &ref) {
    // The watch is made on behalf of the calling provider, which thereby follows the live list.
    return waiter::servedList(ref.watch(waiter::activeOrdersStreamProvider));
}

}  // namespace

const state::Provider<std::optional<StaffMember>> riderProvider("rider", [](state::Ref &ref) {
    return ref.watch(auth::currentDeliveryStaffProvider);
});

const state::Provider<Orders> myAssignedDeliveriesProvider("myAssignedDeliveries", [](state::Ref &ref) {
    const std::optional<StaffMember> rider = ref.watch(riderProvider);
    // Returns before the live list is watched, so without a rider this depends on riderProvider
    // alone.
    if (!rider) return Orders();
    return myAssignedDeliveries(activeOf(ref), rider->id);
});

const state::Provider<Orders> availableDeliveryOffersProvider(
    "availableDeliveryOffers", [](state::Ref &ref) { return availableDeliveryOffers(activeOf(ref)); });

const state::Provider<Orders> waitingDeliveryOrdersProvider(
    "waitingDeliveryOrders", [](state::Ref &ref) { return waitingDeliveryOrders(activeOf(ref)); });

const state::Provider<CashToDeposit> cashToDepositProvider("cashToDeposit", [](state::Ref &ref) {
    const std::optional<StaffMember> rider = ref.watch(riderProvider);
    if (!rider) return CashToDeposit();
    return cashToDeposit(delivery::ordersOf(ref.watch(delivery::recentDeliveriesProvider)), rider->id);
});

// Tells a loaded empty list from one still loading, which look alike in the derived lists.
const state::Provider<bool> activeOrdersLoadedProvider(
    "activeOrdersLoaded", [](state::Ref &ref) { return ref.watch(waiter::activeOrdersStreamProvider).hasValue(); });

}  // namespace features::rider
