#pragma once

namespace state {
class ProviderContainer;
}

namespace features::waiter_tablet {

// "/waiter/tables", "/waiter/order" and "/waiter/order/success": the waiter's tablet, on the
// application's container.
void registerWaiterTabletRoutes(state::ProviderContainer &container);

}  // namespace features::waiter_tablet
