#include "features/report_screens/report_screens_routes.h"

#include "core/router/screen_builders.h"
#include "features/report_screens/order_audit_screen.h"
#include "features/report_screens/reports_screen.h"

namespace features::report_screens {

void registerReportScreensRoutes() {
    registerScreen(QStringLiteral("/reports"), [](const Location &) { return new ReportsScreen; });
    registerScreen(QStringLiteral("/order-audit"), [](const Location &) { return new OrderAuditScreen; });
}

}  // namespace features::report_screens
