#include "features/menu/menu_routes.h"

#include "core/router/screen_builders.h"
#include "features/menu/menu_screen.h"

namespace features::menu {

void registerMenuRoutes() {
    registerScreen(QStringLiteral("/menu"), [](const Location &) { return new MenuScreen; });
}

}  // namespace features::menu
