#pragma once

// Everything the sales report, the kitchen stations, the stock and the categories take from a
// period's bill lines, read in one pass: the lines of a month lie scattered in memory, and each
// further walk over them costs as much as the first.

#include "core/billing/day_totals.h"
#include "core/database/repositories/bill_statistics.h"
#include "features/reports/report_period.h"

#include <QString>

#include <array>
#include <vector>

namespace features::reports {

using ::MenuItemSales;
using ::OrderTypeSales;

struct SalesTally {
    int64_t bills = 0;
    OrderTypeSales sales;
    KeyedAmounts<double> paymentBreakdown;
    bill_stats::VegNonVeg vegNonVeg;
    std::vector<bill_stats::ItemSales> items;  // the best sellers, most sold first
    std::array<double, 24> hourlySales{};
    int peakHour = 0;
    std::vector<bill_stats::DaySales> dailySales;  // the range's days, then days outside it
    std::vector<MenuItemSales> byMenuItem;         // in the order first met
    KeyedAmounts<double> cardBrands;               // card takings by scheme, in the order first met
};

// The figures of `live` (a period's or shift's live bills) for the days of `range`.
SalesTally salesTallyOf(const BillRepository::Bills &live, const DateRange &range);
// The same for every live bill of the report window of `range`, added up from the days' totals
// the device keeps.
SalesTally salesTallyOfDays(const DateRange &range);
// The days' totals of the report window of `range`: its days, newest first, then the last
// second before its first midnight.
DayTotals reportWindowTotals(const DateRange &range);

}  // namespace features::reports
