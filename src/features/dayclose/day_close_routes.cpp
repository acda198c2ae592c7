/*
 * Registers the cash screen at its settings address; the builder creates a new DayCloseScreen on
 * the container it is given.
 */
#include "features/dayclose/day_close_routes.h"

#include "core/router/screen_builders.h"
#include "features/dayclose/day_close_screen.h"

namespace features::dayclose {

void registerDaycloseRoutes() {
    registerScreen(QStringLiteral("/settings/day-close"),
                   [](const Location &, state::ProviderContainer &container) { return new DayCloseScreen(container); });
}

}  // namespace features::dayclose
