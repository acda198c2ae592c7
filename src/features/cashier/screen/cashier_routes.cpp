/*
 * Registers the builder for "/cashier", which makes a new CashierScreen on the given container
 * each time it is called.
 */
#include "features/cashier/screen/cashier_routes.h"

#include "core/router/screen_builders.h"
#include "features/cashier/screen/cashier_screen.h"

namespace features::cashier {

void registerCashierRoutes() {
    registerScreen(QStringLiteral("/cashier"),
                   [](const Location &, state::ProviderContainer &container) { return new CashierScreen(container); });
}

}  // namespace features::cashier
