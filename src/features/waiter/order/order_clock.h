#pragma once

// The customer's ordering site runs on a clock of its own: a site on the wrong clock or in the
// wrong zone writes order times hours off the restaurant's. A device reading such an order
// takes the server's write time of the document instead, so no timer starts at 330 minutes and
// no bill is dated the day before.

#include "cloud/value/timestamp.h"
#include "models/waiter_order.h"

#include <cstdint>

namespace features::waiter {

// How far an order's own time may stand from the server's write time.
inline constexpr int64_t kOrderTimeAheadMs = 5 * 60'000;        // a few minutes ahead
inline constexpr int64_t kOrderTimeBehindMs = 2 * 60 * 60'000;  // hours behind

// For an order the customer placed (waiter "web_customer"): a `createdAt` or `updatedAt` that
// stands more than the bounds off the document's server create or update time (zero: not yet
// known) is replaced by that time and logged. Answers whether anything was replaced.
bool trustServerClock(WaiterOrder &order, const cloud::Timestamp &created, const cloud::Timestamp &updated);

}  // namespace features::waiter
