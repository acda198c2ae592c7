/*
 * Registers the builder for "/menu", which makes a new MenuScreen on the given container each time
 * it runs.
 */
#include "features/menu/menu_routes.h"

#include "core/router/screen_builders.h"
#include "features/menu/menu_screen.h"

namespace features::menu {

void registerMenuRoutes() {
    registerScreen(QStringLiteral("/menu"),
                   [](const Location &, state::ProviderContainer &container) { return new MenuScreen(container); });
}

}  // namespace features::menu
