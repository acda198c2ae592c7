/*
 * Builds the table of order writes that the delivery code calls through, and holds the default
 * desk services and the role check for bills. Callers read the table from its provider and never
 * name the order service, so replacing that provider swaps the writes in one place.
 */
#include "features/delivery/delivery_services.h"

#include "features/auth/auth_providers.h"
#include "features/waiter/waiter_providers.h"

#include <functional>

namespace features::delivery {

using waiter::WaiterOrderService;

const state::Provider<DeliveryOrderCalls> deliveryOrderCallsProvider("deliveryOrderCalls", [](state::Ref &ref) {
    // Each bind_front below stores its own copy of this object, so the calls stay usable after
    // this function returns.
    const WaiterOrderService orders = ref.watch(waiter::waiterOrderServiceProvider);
    DeliveryOrderCalls calls;
    // The service is bound as the first argument and the caller supplies the rest: accept(id, 20)
    // runs acceptDeliveryOrder(id, 20) on the stored copy.
    calls.accept = std::bind_front(&WaiterOrderService::acceptDeliveryOrder, orders);
    calls.reject = std::bind_front(&WaiterOrderService::rejectDeliveryOrder, orders);
    calls.claim = std::bind_front(&WaiterOrderService::claimDelivery, orders);
    calls.checkDeliveryCode = std::bind_front(&WaiterOrderService::checkDeliveryCode, orders);
    calls.assignRider = std::bind_front(&WaiterOrderService::assignDeliveryBoy, orders);
    calls.setSelfHandled = std::bind_front(&WaiterOrderService::setSelfHandled, orders);
    calls.updateStatus = std::bind_front(&WaiterOrderService::updateStatus, orders);
    calls.updateCustomer = std::bind_front(&WaiterOrderService::updateDeliveryCustomer, orders);
    calls.markPickedUp = std::bind_front(&WaiterOrderService::markPickedUp, orders);
    calls.markOnTheWay = std::bind_front(&WaiterOrderService::markOnTheWay, orders);
    calls.markDelivered = std::bind_front(&WaiterOrderService::markDelivered, orders);
    calls.setCollectionVerified = std::bind_front(&WaiterOrderService::setCollectionVerified, orders);
    calls.updateDriverLocation = std::bind_front(&WaiterOrderService::updateDriverLocation, orders);
    return calls;
});

// The functions in this default are empty, and calling an empty std::function throws, so test an
// entry before using it.
const state::Provider<DeliveryDeskServices> deliveryDeskServicesProvider("deliveryDeskServices",
                                                                         [](state::Ref &) { return DeliveryDeskServices(); });

const state::Provider<std::optional<AuthSession>> deskSessionProvider(
    "deliveryDeskSession", [](state::Ref &ref) { return ref.watch(authProvider); });

// Nobody signed in means no bills. The role must match exactly, including case, so "Admin" is
// refused.
bool roleShowsBills(const std::optional<AuthSession> &session) {
    if (!session) return false;
    const QString &role = session->role;
    return role == QLatin1String("admin") || role == QLatin1String("manager") || role == QLatin1String("cashier");
}

}  // namespace features::delivery
