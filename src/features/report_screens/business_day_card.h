#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/reports/business_day.h"

namespace features::report_screens {

// What has been sold since the last day close, how long the day has been open and whether it
// has passed midnight or is overdue for closing.
QWidget *businessDayCard(const features::reports::BusinessDaySales &sales);

}  // namespace features::report_screens
