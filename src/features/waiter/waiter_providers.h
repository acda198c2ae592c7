#pragma once

// The waiter area's services: the order service over the device's cloud client.

#include "core/state/providers.h"
#include "features/waiter/order/waiter_order_service.h"

namespace features::waiter {

// The shared order documents, read and written through the device's cloud client. Tests of two
// devices give each device's container its own client (cloudClientProvider) or this service.
extern const state::Provider<WaiterOrderService> waiterOrderServiceProvider;

}  // namespace features::waiter
