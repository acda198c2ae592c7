#include "features/dashboard/dashboard_routes.h"

#include "core/router/screen_builders.h"
#include "features/dashboard/dashboard_screen.h"

namespace features::dashboard {

void registerDashboardRoutes() {
    registerScreen(QStringLiteral("/dashboard"), [](const Location &) { return new DashboardScreen; });
}

}  // namespace features::dashboard
