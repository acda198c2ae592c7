#include "features/dashboard/dashboard_overrides.h"

#include "features/dashboard/dashboard_providers.h"
#include "features/waiter/order/waiter_order_service.h"

namespace features::dashboard {

std::vector<state::Override> dashboardOverrides() {
    return {
        // A voided bill cancels its kitchen order on every device.
        kitchenOrderCancelProvider.overrideWith([](state::Ref &) -> KitchenOrderCancel {
            return [](QString orderId, QString cancelledBy, QString reason) {
                return features::waiter::WaiterOrderService::cancelOrder(std::move(orderId), std::move(cancelledBy),
                                                                       std::move(reason));
            };
        }),
    };
}

}  // namespace features::dashboard
