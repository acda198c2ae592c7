#pragma once

// One day's figures, computed on the device from the local bills.

#include "core/utils/date_time.h"
#include "models/bill.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace features::dashboard {

using BillPtr = std::shared_ptr<Bill>;
using Bills = std::vector<BillPtr>;

struct DashboardData {
    double totalSales = 0;
    double taxTotal = 0;
    double discountTotal = 0;
    int64_t billCount = 0;
    double diningTotal = 0;
    int64_t diningCount = 0;
    double parcelTotal = 0;
    int64_t parcelCount = 0;
    double deliveryTotal = 0;
    int64_t deliveryCount = 0;
    double pickupTotal = 0;
    int64_t pickupCount = 0;
    double cashTotal = 0;
    int64_t cashCount = 0;
    double upiTotal = 0;
    int64_t upiCount = 0;
    double cardTotal = 0;
    int64_t cardCount = 0;
    double creditTotal = 0;
    int64_t creditCount = 0;
    double pendingTotal = 0;
    int64_t pendingCount = 0;
    double onlineTotal = 0;
    int64_t onlineCount = 0;
    // In the order the methods were first met.
    std::vector<std::pair<QString, double>> customMethodTotals;
    Bills allBills;
    Bills voidedBills;

    bool operator==(const DashboardData &) const = default;
};

// The same calendar day in local time.
bool sameDay(const DateTime &a, const DateTime &b);

// The business-day floor of today: the later of the cloud's last day close and this device's.
std::optional<DateTime> laterDayClose(const std::optional<DateTime> &cloud, const std::optional<DateTime> &local);

// The span of bill times that make a day: after `after` (exclusive) and before `before`
// (exclusive), in microseconds.
struct DayRange {
    int64_t afterMicros = 0;
    int64_t beforeMicros = 0;
    bool businessDay = false;  // a window from a day close (voided bills then sort by bill time)
};
// The business-day window (floor, now] when a floor applies and is not in the future, else the
// calendar day of `day`: (midnight - 1 s, midnight + 86,400 s).
DayRange dayRange(const DateTime &day, const std::optional<DateTime> &floor, const DateTime &now);

// The figures of the live and voided bills of one day (each list in any order).
DashboardData computeDashboardData(const Bills &live, const Bills &voided, bool businessDay);
// The figures of the stored bills of `range`, read through the bills' time index.
DashboardData dashboardDataOf(const DayRange &range);

// Whether a rollover tick moves the chosen day: the calendar day changed since the last tick
// and the user was looking at the last tick's day.
bool shouldRollDay(const DateTime &lastTick, const DateTime &now, const DateTime &chosenDay);

}  // namespace features::dashboard
