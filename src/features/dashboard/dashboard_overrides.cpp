/*
 * Fills kitchenOrderCancelProvider, which is empty by default, with the waiter order service's
 * cancelOrder.
 */
#include "features/dashboard/dashboard_overrides.h"

#include "features/dashboard/dashboard_providers.h"
#include "features/waiter/waiter_providers.h"

namespace features::dashboard {

std::vector<state::Override> dashboardOverrides() {
    return {
        // A voided bill cancels its kitchen order on every device.
        kitchenOrderCancelProvider.overrideWith([](state::Ref &ref) -> KitchenOrderCancel {
            const features::waiter::WaiterOrderService orders = ref.watch(features::waiter::waiterOrderServiceProvider);
            // The service is captured by value, so the callback does not depend on this builder's
            // local variable; the watch above renews the callback when the service changes.
            return [orders](QString orderId, QString cancelledBy, QString reason) {
                return orders.cancelOrder(std::move(orderId), std::move(cancelledBy), std::move(reason));
            };
        }),
    };
}

}  // namespace features::dashboard
