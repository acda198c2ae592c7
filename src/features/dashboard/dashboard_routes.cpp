/*
 * Registers a builder that makes a new DashboardScreen on the given provider container at each
 * call.
 */
#include "features/dashboard/dashboard_routes.h"

#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "features/dashboard/dashboard_screen.h"

namespace features::dashboard {

void registerDashboardRoutes() {
    registerScreen(QStringLiteral("/dashboard"), [](const Location &, state::ProviderContainer &container) { return new DashboardScreen(container); });
}

}  // namespace features::dashboard
