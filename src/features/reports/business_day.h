#pragma once

// What has been sold since the last day close, and the bills of a day that no shift took.

#include "core/database/repositories/bill_repository.h"
#include "core/utils/date_time.h"

#include <cstdint>
#include <optional>

namespace features::reports {

struct BusinessDayWindow {
    DateTime from;  // the last day close
    DateTime to;    // the moment of computation
    bool operator==(const BusinessDayWindow &) const = default;
};

struct BusinessDaySales {
    DateTime from;
    DateTime to;
    double totalSales = 0;
    int64_t billCount = 0;
    double cash = 0;   // "Cash" totals and the cash part of split bills
    double card = 0;   // "Card" totals and the card part of split bills
    double other = 0;  // everything else: UPI, credit, pay later, partners, the rest of splits

    bool spansMidnight() const;
    // Whole hours open; a part hour is dropped.
    int64_t hoursOpen() const;
    // Open for more than 36 hours.
    bool overdue() const;
    bool operator==(const BusinessDaySales &) const = default;
};

// The window from the last day close to now; none without a close or for a close in the future.
std::optional<BusinessDayWindow> businessDayWindowOf(const std::optional<DateTime> &lastClose, const DateTime &now);

BusinessDaySales businessDaySalesOf(const BillRepository::Bills &bills, const BusinessDayWindow &window);
// The same for every live bill of the window, whole days added up from the days' totals.
BusinessDaySales businessDaySalesOfDays(const BusinessDayWindow &window);

// The live bills of the calendar day starting at `dayMidnight` (from one second before it) that
// carry no shift, from the days' totals.
int64_t unassignedBillCountOn(const DateTime &dayMidnight);

}  // namespace features::reports
