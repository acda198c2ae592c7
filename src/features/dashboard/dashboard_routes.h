#pragma once

namespace features::dashboard {

// Attaches the dashboard screen to "/dashboard".
void registerDashboardRoutes();

}  // namespace features::dashboard
