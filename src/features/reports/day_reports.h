#pragma once

// The billing counters' and the staff's takings of a report window, added up from the days'
// totals the device keeps instead of walking the window's bills.

#include "features/reports/counter_report.h"
#include "features/reports/report_period.h"
#include "features/reports/void_staff_report.h"

struct RestaurantSettings;

namespace features::reports {

// The counters told apart under the settings' bill prefix (days added up under another are
// added up again).
BillingCounterReport billingCounterReportOfDays(const DateRange &range, const RestaurantSettings &settings);
CashierReportData cashierReportOfDays(const DateRange &range);

}  // namespace features::reports
