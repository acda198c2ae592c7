#pragma once

// The rider assignment sheet's decisions: who can ride, how busy each is, the least busy, and
// the messages of a refusal.

#include "models/staff.h"
#include "models/waiter_order.h"

#include <QString>

#include <optional>
#include <vector>

namespace features::delivery {

// Active staff with the rider role, in the list's order.
std::vector<StaffMember> ridersOf(const std::vector<StaffMember> &staff);
// The rider's own deliveries that are ready or out for delivery.
int riderLoad(const QString &riderId, const std::vector<WaiterOrder> &active);
// The smallest load; a tie goes to the name first in plain character order. None without riders.
std::optional<StaffMember> leastLoadedDeliveryBoy(const std::vector<StaffMember> &riders,
                                                  const std::vector<WaiterOrder> &active);
// "<n> active delivery" / "<n> active deliveries".
QString loadLine(int load);
// Why the sheet does not open for an order (a pickup, a partner's), or none when it opens.
std::optional<QString> assignNotOpened(const WaiterOrder &order);
// The red message when an assignment is refused.
QString assignRefused(const WaiterOrder &order);

}  // namespace features::delivery
