#pragma once

// The order screen's texts: the title block and the floating cart bar.

#include <QString>

#include <cstdint>
#include <optional>

class RegionConfig;

namespace features::waiter_tablet {

// The restaurant's name in capitals, "VELKA HOTEL" when blank.
QString restaurantTitle(const QString &restaurantName);
// "HI, RAVI • T-04 • SEAT 2"; "WAITER" without a signed-in waiter.
QString waiterSeatLine(const std::optional<QString> &waiterName, int64_t table, int64_t seat);
// "TOTAL (3 ITEMS)".
QString cartBarCount(int64_t count);

}  // namespace features::waiter_tablet
