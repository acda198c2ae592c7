#pragma once

namespace features::kitchen {

// "/kitchen/orders": the kitchen display.
void registerKitchenRoutes();

}  // namespace features::kitchen
