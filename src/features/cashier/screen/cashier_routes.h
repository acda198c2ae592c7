#pragma once

namespace features::cashier {

// "/cashier".
void registerCashierRoutes();

}  // namespace features::cashier
