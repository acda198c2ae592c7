#pragma once

#include "core/utils/date_time.h"

#include <QString>

#include <optional>

namespace features::local_data {

// How current this device's bills box is.
struct BillFreshness {
    std::optional<DateTime> lastSyncAt;  // the last successful bill sync
    bool failed = false;                 // the last refresh did not succeed

    // No sync yet, or the last one more than 10 minutes before `now` (exactly 10 is fresh).
    bool isStale(const DateTime &now) const;
    bool operator==(const BillFreshness &) const = default;
};

// What the freshness line shows.
struct BillFreshnessRow {
    enum class Icon { cloudOff, clock, cloudDone };
    Icon icon;
    bool warning;  // the warning colour, else the muted one
    bool wraps;    // the text takes the rest of the row and may wrap
    QString text;
};

BillFreshnessRow billFreshnessRow(const BillFreshness &freshness, const DateTime &now);

}  // namespace features::local_data
