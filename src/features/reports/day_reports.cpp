/*
 * Hands the kept day totals of a window to the counter and cashier reports, which do the grouping.
 */
#include "features/reports/day_reports.h"

#include "core/billing/day_totals_book.h"
#include "core/database/database_service.h"
#include "features/reports/sales_tally.h"
#include "models/restaurant_settings.h"

namespace features::reports {

BillingCounterReport billingCounterReportOfDays(const DateRange &range, const RestaurantSettings &settings) {
    // The prefix goes in before the totals are read, because the counters are told apart under it.
    DayTotalsBook::of(DatabaseService::billsBox()).setCounterPrefix(settings.billPrefix);
    return billingCounterReportOf(reportWindowTotals(range).counters(), settings);
}

CashierReportData cashierReportOfDays(const DateRange &range) {
    return cashierReportOf(reportWindowTotals(range).staff());
}

}  // namespace features::reports
