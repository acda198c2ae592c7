/*
 * Ties the two report paths to functions that create their screens; each screen is built from the
 * provider container alone, and the location the router passes is ignored.
 */
#include "features/report_screens/report_screens_routes.h"

#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "features/report_screens/order_audit_screen.h"
#include "features/report_screens/reports_screen.h"

namespace features::report_screens {

void registerReportScreensRoutes() {
    registerScreen(QStringLiteral("/reports"), [](const Location &, state::ProviderContainer &container) { return new ReportsScreen(container); });
    registerScreen(QStringLiteral("/order-audit"), [](const Location &, state::ProviderContainer &container) { return new OrderAuditScreen(container); });
}

}  // namespace features::report_screens
