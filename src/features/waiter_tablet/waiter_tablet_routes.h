#pragma once

namespace features::waiter_tablet {

// "/waiter/tables", "/waiter/order" and "/waiter/order/success": the waiter's tablet, on the
// navigator's container.
void registerWaiterTabletRoutes();

}  // namespace features::waiter_tablet
