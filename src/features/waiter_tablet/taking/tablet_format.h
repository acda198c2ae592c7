#pragma once

// The tablet's small text forms: padded table numbers, whole amounts after the currency symbol
// and the clock and date patterns.

#include "core/utils/date_time.h"

#include <QString>

#include <cstdint>

class RegionConfig;

namespace features::waiter_tablet {

// At least two digits: 7 gives "07", 105 gives "105".
QString paddedTable(int64_t table);
// The symbol directly followed by the amount rounded to a whole number, no grouping ("₹250").
QString wholeAmount(const RegionConfig &region, double amount);
// "9:05 pm" (lower case) or "9:05 PM".
QString clockTime(const DateTime &time, bool lowerCase);
// "Mar 5, 2026".
QString shortDate(const DateTime &time);

}  // namespace features::waiter_tablet
