/*
 * Turns a chosen period into local calendar dates and fetches the live or voided bills that fall
 * in them. Both report reads go through one window function, which widens the dates into moments,
 * asks the bill index and puts the newest first. The shift-scoped repository reuses those reads
 * and then drops the bills of other shifts, so the window rule lives in one place.
 */
#include "features/reports/report_period.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"

#include <algorithm>

namespace features::reports {

namespace {

// Rebuilt from the local date, so a time given in another zone still lands on the local day it
// falls in.
DateTime midnightOf(const DateTime &time) {
    const DateTime local = time.toLocal();
    return DateTime::local(local.year(), local.month(), local.day());
}

}  // namespace

DateRange rangeOf(ReportPeriod period, const std::optional<DateRange> &custom, const DateTime &now) {
    const DateTime today = midnightOf(now);
    const DateTime local = now.toLocal();
    switch (period) {
        case ReportPeriod::today:
            return {today, today};
        case ReportPeriod::yesterday: {
            const DateTime d = midnightOf(today.addSeconds(-86'400));
            return {d, d};
        }
        case ReportPeriod::week:
            // Weeks start on weekday 1: on weekday 3 this steps back two days, on weekday 1 none.
            return {midnightOf(today.addSeconds(-int64_t(local.weekday() - 1) * 86'400)), today};
        case ReportPeriod::month:
            return {DateTime::local(local.year(), local.month(), 1), today};
        // On 15 February the month becomes -1, which is 15 November of the year before.
        case ReportPeriod::threeMonths:
            // DateTime::local carries months below 1 and days past the month's end, as the calendar does.
            return {DateTime::local(local.year(), local.month() - 3, local.day()), today};
        // On 31 August this asks for 31 February, which carries over to 3 March, or 2 March in a
        // leap year.
        case ReportPeriod::sixMonths:
            return {DateTime::local(local.year(), local.month() - 6, local.day()), today};
        case ReportPeriod::custom: {
            // A custom period with no dates chosen yet falls back to today.
            if (!custom) return {today, today};
            DateTime from = midnightOf(custom->from);
            DateTime to = midnightOf(custom->to);
            // Dates picked in reverse give the same range as in order.
            if (from.isAfter(to)) std::swap(from, to);
            return {from, to};
        }
    }
    return {today, today};
}

bool ReportShiftFilter::matches(const Bill &bill) const {
    // A bill without a session never equals a set id, so it stays out of every shift's scope.
    if (sessionId) return bill.sessionId == sessionId;
    return !bill.sessionId || bill.sessionId->isEmpty();
}

namespace {

// The bills of the report window, newest first by `timeOf`.
template <typename TimeOf>
BillRepository::Bills reportWindow(const DateTime &from, const DateTime &to, bool voided, TimeOf timeOf) {
    // For a range starting on 1 May this is 30 April 23:59:59; that exact moment is outside, hence
    // the one microsecond added in the call below.
    const int64_t after = midnightOf(from).microsecondsSinceEpoch() - 1'000'000;
    // Counting the day up, not adding 24 hours, hits the next midnight even when the clocks
    // change; 31 May becomes 32 May, which is 1 June.
    const int64_t before =
        DateTime::local(to.toLocal().year(), to.toLocal().month(), to.toLocal().day() + 1).microsecondsSinceEpoch();
    BillRepository::Bills bills = BillIndex::of(DatabaseService::billsBox()).between(after + 1, before, voided);
    std::reverse(bills.begin(), bills.end());  // newest bill time first already
    if (voided)
        std::stable_sort(bills.begin(), bills.end(),
                         [&](const BillRepository::BillPtr &a, const BillRepository::BillPtr &b) {
                             // Voided bills go by their cancellation, which may order them
                             // differently from their bill times; equal moments keep the bill-time
                             // order.
                             return timeOf(*a).isAfter(timeOf(*b));
                         });
    return bills;
}

}  // namespace

BillRepository::Bills ReportBillRepository::getByDateRange(const DateTime &from, const DateTime &to) const {
    return reportWindow(from, to, false, [](const Bill &b) { return b.dateTime; });
}

BillRepository::Bills ReportBillRepository::getCancelled(const DateTime &from, const DateTime &to) const {
    // A voided bill with no cancellation time is placed by its bill time.
    return reportWindow(from, to, true, [](const Bill &b) { return b.cancelledAt.value_or(b.dateTime); });
}

BillRepository::Bills ShiftScopedBillRepository::scope(Bills bills) const {
    // Removal keeps the remaining bills in order, so the result is still newest first.
    bills.erase(std::remove_if(bills.begin(), bills.end(), [this](const BillPtr &b) { return !filter_.matches(*b); }),
                bills.end());
    return bills;
}

BillRepository::Bills ShiftScopedBillRepository::getByDateRange(const DateTime &from, const DateTime &to) const {
    // The base is named explicitly; a plain call would come back to this override without end.
    return scope(ReportBillRepository::getByDateRange(from, to));
}

BillRepository::Bills ShiftScopedBillRepository::getCancelled(const DateTime &from, const DateTime &to) const {
    return scope(ReportBillRepository::getCancelled(from, to));
}

BillRepository::Bills ShiftScopedBillRepository::getVoidedLate(const DateTime &from, const DateTime &to) const {
    // The report repository does not override this read, so it keeps the general repository's own
    // window and gains only the shift filter.
    return scope(BillRepository::getVoidedLate(from, to));
}

}  // namespace features::reports
