#pragma once

#include "models/bill.h"
#include "models/waiter_order.h"

namespace features::waiter {

// The bill line an order's line becomes: its item, variation, add-ons, combo parts, note and
// Arabic name, one parcel set.
BillItem billLineOf(const WaiterOrderItem &line);

}  // namespace features::waiter
