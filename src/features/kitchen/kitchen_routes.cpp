/*
 * Ties the path "/kitchen/orders" to a builder that makes a new orders screen from the given
 * container on each call.
 */
#include "features/kitchen/kitchen_routes.h"

#include "core/router/screen_builders.h"
#include "features/kitchen/kitchen_orders_screen.h"

namespace features::kitchen {

void registerKitchenRoutes() {
    registerScreen(QStringLiteral("/kitchen/orders"), [](const Location &, state::ProviderContainer &container) {
        return new KitchenOrdersScreen(container);
    });
}

}  // namespace features::kitchen
