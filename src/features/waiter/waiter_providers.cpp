/*
 * Builds the order service on the device's cloud client; the client is watched, so a new one gives
 * a new service.
 */
#include "features/waiter/waiter_providers.h"

#include "core/firebase/cloud_client_provider.h"
#include "features/waiter/order/device_order_service.h"

namespace features::waiter {

const state::Provider<WaiterOrderService> waiterOrderServiceProvider("waiterOrderService", [](state::Ref &ref) {
    return deviceOrderService(ref.watch(cloudClientProvider));
});

}  // namespace features::waiter
