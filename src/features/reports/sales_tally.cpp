/*
 * Fills the sales tally by two routes that share tallyOf: from the totals of a given bill list, or
 * from the day totals in DayTotalsBook. The daily sales are added by each route itself, since
 * tallyOf leaves them out.
 */
#include "features/reports/sales_tally.h"

#include "core/billing/day_totals_book.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/dated_queries.h"

namespace features::reports {

namespace {

SalesTally tallyOf(const DayTotals &totals) {
    SalesTally t;
    t.bills = totals.bills();
    t.sales = totals.sales();
    t.paymentBreakdown = totals.paymentBreakdown();
    t.vegNonVeg = totals.vegNonVeg();
    t.items = totals.topItems();
    t.hourlySales = totals.hourlySales();
    t.peakHour = totals.peakHour();
    t.byMenuItem = totals.byMenuItem();
    t.cardBrands = totals.cardBrands();
    return t;
}

}  // namespace

SalesTally salesTallyOf(const BillRepository::Bills &live, const DateRange &range) {
    SalesTally t = tallyOf(DayTotals::of(live));
    t.dailySales = bill_stats::dailySalesOf(live, range.from, range.to);
    return t;
}

namespace {

DateTime dayBeforeOf(const DateRange &range) {
    const DateTime first = dated_queries::midnightOf(range.from);
    // Steps back by calendar date, not by 24 hours, so a clock change cannot shift it off
    // midnight. For 1 March it passes day 0, counting on DateTime::local to roll into February.
    return DateTime::local(first.year(), first.month(), first.day() - 1);
}

}  // namespace

DayTotals reportWindowTotals(const DateRange &range) {
    DayTotalsBook &book = DayTotalsBook::of(DatabaseService::billsBox());
    DayTotals totals = book.days(range.from, range.to);
    // The report window also takes the last second before its first midnight; its bills are
    // the oldest the walk meets.
    const std::shared_ptr<const DayTotals> early = book.lastSecond(dayBeforeOf(range));
    // Merged last to keep the newest-first order. A second holding only voided bills still counts.
    if (early->bills() > 0 || early->voidedBills() > 0) totals.addLater(*early);
    return totals;
}

SalesTally salesTallyOfDays(const DateRange &range) {
    DayTotalsBook &book = DayTotalsBook::of(DatabaseService::billsBox());
    const DayTotals totals = reportWindowTotals(range);
    const DateTime first = dated_queries::midnightOf(range.from);
    const DateTime dayBefore = dayBeforeOf(range);
    // Needed by itself for its own daily row, as the totals above already have it mixed in.
    const std::shared_ptr<const DayTotals> early = book.lastSecond(dayBefore);
    SalesTally t = tallyOf(totals);
    const DateTime last = dated_queries::midnightOf(range.to);
    // Both ends are included: 3 to 5 May gives three rows, whether or not a day sold anything.
    for (DateTime day = first; !day.isAfter(last); day = DateTime::local(day.year(), day.month(), day.day() + 1))
        t.dailySales.push_back({day, book.day(day)->sales().totalSales});
    if (early->bills() > 0) t.dailySales.push_back({dayBefore, early->sales().totalSales});
    return t;
}

}  // namespace features::reports
