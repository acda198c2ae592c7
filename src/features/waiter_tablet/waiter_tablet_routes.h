#pragma once

namespace features::waiter_tablet {

// "/waiter/tables", "/waiter/order" and "/waiter/order/success": the waiter's tablet.
void registerWaiterTabletRoutes();

}  // namespace features::waiter_tablet
