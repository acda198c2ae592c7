#include "features/delivery/delivery_services.h"

#include "features/auth/auth_providers.h"

namespace features::delivery {

using waiter::WaiterOrderService;

const state::Provider<DeliveryOrderCalls> deliveryOrderCallsProvider("deliveryOrderCalls", [](state::Ref &) {
    DeliveryOrderCalls calls;
    calls.accept = &WaiterOrderService::acceptDeliveryOrder;
    calls.reject = &WaiterOrderService::rejectDeliveryOrder;
    calls.claim = &WaiterOrderService::claimDelivery;
    calls.checkDeliveryCode = &WaiterOrderService::checkDeliveryCode;
    calls.assignRider = &WaiterOrderService::assignDeliveryBoy;
    calls.setSelfHandled = &WaiterOrderService::setSelfHandled;
    calls.updateStatus = &WaiterOrderService::updateStatus;
    calls.updateCustomer = &WaiterOrderService::updateDeliveryCustomer;
    calls.markPickedUp = &WaiterOrderService::markPickedUp;
    calls.markOnTheWay = &WaiterOrderService::markOnTheWay;
    calls.markDelivered = &WaiterOrderService::markDelivered;
    calls.setCollectionVerified = &WaiterOrderService::setCollectionVerified;
    calls.updateDriverLocation = &WaiterOrderService::updateDriverLocation;
    return calls;
});

const state::Provider<DeliveryDeskServices> deliveryDeskServicesProvider("deliveryDeskServices",
                                                                         [](state::Ref &) { return DeliveryDeskServices(); });

const state::Provider<std::optional<AuthSession>> deskSessionProvider(
    "deliveryDeskSession", [](state::Ref &ref) { return ref.watch(authProvider); });

bool roleShowsBills(const std::optional<AuthSession> &session) {
    if (!session) return false;
    const QString &role = session->role;
    return role == QLatin1String("admin") || role == QLatin1String("manager") || role == QLatin1String("cashier");
}

}  // namespace features::delivery
