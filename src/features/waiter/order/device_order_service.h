#pragma once

// The order service of this device: over the given cloud client, with the device's active
// restaurant root and the server's delivery judgements through the device's signed-in calls.

#include "features/waiter/order/waiter_order_service.h"

namespace features::waiter {

WaiterOrderService deviceOrderService(const cloud::Firestore &client);

}  // namespace features::waiter
