#pragma once

// The seat's history tab as plain values: the open orders oldest first, the items merged by
// menu item, the timeline and the running totals with the zone charge.

#include "core/region/region_config.h"
#include "models/staff.h"
#include "models/waiter_order.h"

#include <QString>

#include <optional>
#include <vector>

struct RestaurantSettings;

namespace features::waiter_tablet {

struct MergedItem {
    WaiterOrderItem item;  // the first line met for its menu item
    int64_t quantity = 0;
};

struct TotalsRow {
    QString label;
    QString amount;
};

struct SeatTotals {
    double subtotal = 0;
    double zoneCharge = 0;
    BillTotals totals;
    std::vector<TotalsRow> rows;  // Subtotal, tax rows, zone charge, Grand Total
};

// Open orders of the seat (not billed, completed or cancelled), oldest first.
std::vector<WaiterOrder> shownSeatOrders(const std::vector<WaiterOrder> &orders);
// Lines merged by menu item id in order of first appearance; quantities add up.
std::vector<MergedItem> mergeByMenuItem(const std::vector<WaiterOrder> &orders);
// The zone charge applies only from table 1 up and when the table has a zone.
SeatTotals seatTotals(const std::vector<WaiterOrder> &orders, int64_t table, const std::optional<Zone> &zone,
                      const RestaurantSettings &settings, const RegionConfig &symbolRegion);
// "Just now" below a minute (also for a time ahead of the clock), else "<m> min ago".
QString ageText(const DateTime &createdAt, const DateTime &now);
// "T-05 • SEAT 3".
QString seatHeader(int64_t table, int64_t seat);
QString emptySeatLine(int64_t table, int64_t seat);
// "2.5", "5.0".
QString rateText(double rate);

}  // namespace features::waiter_tablet
