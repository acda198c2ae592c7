#pragma once

namespace features::report_screens {

// "/reports" and "/order-audit".
void registerReportScreensRoutes();

}  // namespace features::report_screens
