/*
 * Sums the sales between the last day close and now, and counts a day's bills that belong to no
 * shift. There are two ways to the same figures: businessDaySalesOf() adds up bills already in
 * hand, while businessDaySalesOfDays() walks the calendar days and uses their stored totals where
 * it can. Both collect into Takings, which makes the result. The window leaves out its start and
 * includes its end, so a bill stamped at the moment of closing is not counted again in the next
 * window.
 */
#include "features/reports/business_day.h"

#include "core/database/database_service.h"
#include "core/billing/day_totals_book.h"
#include "core/database/repositories/dated_queries.h"
#include "core/database/repositories/bill_statistics.h"

namespace features::reports {

namespace {
constexpr int64_t kHourMicros = 3'600'000'000LL;
}

// Compares local calendar dates, not length: 22:00 to 01:00 spans midnight, 08:00 to 23:00 does
// not.
bool BusinessDaySales::spansMidnight() const {
    const DateTime a = from.toLocal();
    const DateTime b = to.toLocal();
    return a.year() != b.year() || a.month() != b.month() || a.day() != b.day();
}

// The division drops the started hour, so 90 minutes give 1.
int64_t BusinessDaySales::hoursOpen() const {
    return (to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch()) / kHourMicros;
}

// Compared in microseconds, since hoursOpen() would round 36 hours and 30 minutes down to 36 and
// miss it. Exactly 36 hours is not overdue.
bool BusinessDaySales::overdue() const {
    return to.microsecondsSinceEpoch() - from.microsecondsSinceEpoch() > 36 * kHourMicros;
}

// There is no window without a close, nor when the close is not before `now`, as after the clock
// was set back.
std::optional<BusinessDayWindow> businessDayWindowOf(const std::optional<DateTime> &lastClose, const DateTime &now) {
    if (!lastClose || !lastClose->isBefore(now)) return std::nullopt;
    return BusinessDayWindow{*lastClose, now};
}

namespace {

struct Takings {
    bill_stats::PaymentTally paid;
    double total = 0;
    int64_t bills = 0;

    void add(const Bill &bill) {
        paid.add(bill);
        total += bill.total;
        bills += 1;
    }
    BusinessDaySales of(const BusinessDayWindow &window) const {
        BusinessDaySales sales{window.from, window.to};
        sales.totalSales = total;
        sales.billCount = bills;
        sales.cash = paid.cash().amount;
        sales.card = paid.card().amount;
        // The remainder, so the three parts add up to the total: 1000 with 600 in cash and 300 by
        // card leaves 100.
        sales.other = sales.totalSales - sales.cash - sales.card;
        return sales;
    }
};

// Steps by calendar date and not by 24 hours, so a day of 23 or 25 hours still ends at midnight.
// It relies on DateTime::local() carrying 32 January over to 1 February.
DateTime nextDay(const DateTime &midnight) {
    const DateTime day = midnight.toLocal();
    return DateTime::local(day.year(), day.month(), day.day() + 1);
}

}  // namespace

// Dates are not checked against the window here; the caller must pass only bills that fall in it.
BusinessDaySales businessDaySalesOf(const BillRepository::Bills &bills, const BusinessDayWindow &window) {
    Takings takings;
    for (const auto &bill : bills)
        if (!bill->isCancelled) takings.add(*bill);
    return takings.of(window);
}

BusinessDaySales businessDaySalesOfDays(const BusinessDayWindow &window) {
    box::TypedBox<Bill> &box = DatabaseService::billsBox();
    DayTotalsBook &book = DayTotalsBook::of(box);
    const int64_t from = window.from.microsecondsSinceEpoch();
    const int64_t to = window.to.microsecondsSinceEpoch();
    Takings takings;
    const DateTime last = dated_queries::midnightOf(window.to);
    for (DateTime day = dated_queries::midnightOf(window.from); !day.isAfter(last); day = nextDay(day)) {
        const DayTotalsBook::DayBills bills = book.billsOn(day);
        // A day's totals serve only if no bill of it can lie outside the window. Its midnight must
        // come after `from`, as a bill at `from` itself is excluded. Its last microsecond must not
        // pass `to`, or, for a day still running, its newest bill must not.
        const bool whole = day.microsecondsSinceEpoch() > from &&
                           (nextDay(day).microsecondsSinceEpoch() <= to + 1 || bills.newestMicros <= to);
        if (whole) {
            const std::shared_ptr<const DayTotals> totals = book.day(day);
            takings.paid.addLater(totals->payments());
            takings.total += totals->sales().totalSales;
            takings.bills += totals->bills();
            continue;
        }
        // A part of the day: its own bills, read by key.
        for (const QString &key : bills.keys) {
            const std::shared_ptr<Bill> bill = box.get(box::Key(key), nullptr);
            if (!bill || bill->isCancelled) continue;
            const int64_t at = bill->dateTime.microsecondsSinceEpoch();
            if (at > from && at <= to) takings.add(*bill);
        }
    }
    return takings.of(window);
}

int64_t unassignedBillCountOn(const DateTime &dayMidnight) {
    DayTotalsBook &book = DayTotalsBook::of(DatabaseService::billsBox());
    const DateTime day = dated_queries::midnightOf(dayMidnight);
    const DateTime dayBefore = DateTime::local(day.toLocal().year(), day.toLocal().month(), day.toLocal().day() - 1);
    // Bills of the last second of the day before are added to the day's own count.
    return book.day(day)->unassignedBills() + book.lastSecond(dayBefore)->unassignedBills();
}

}  // namespace features::reports
