/*
 * Defines the one shared provider of active orders, whose builder needs no other provider and
 * takes its stream from WaiterOrderService.
 */
#include "features/waiter/order/active_orders_stream.h"

#include "features/waiter/order/waiter_order_service.h"

namespace features::waiter {

const state::StreamProvider<std::vector<WaiterOrder>> activeOrdersStreamProvider(
    QStringLiteral("activeOrdersStream"), [](state::Ref &) { return WaiterOrderService::streamActive(); });

}  // namespace features::waiter
