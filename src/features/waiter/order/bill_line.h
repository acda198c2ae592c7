#pragma once

#include "models/bill.h"
#include "models/waiter_order.h"

struct BillTotals;

namespace features::waiter {

// The bill line an order's line becomes: its item, variation, add-ons, combo parts, note and
// Arabic name, one parcel set.
BillItem billLineOf(const WaiterOrderItem &line);
// The bill's taxes, round-off, total and VAT mode from its computed totals.
void applyTotals(Bill &bill, const BillTotals &totals);
// The bill a delivery or pickup order comes to before its number, payment, staff and shift: its
// time, lines, subtotal and `totals`, the delivery charge, the partner and its reference, and the
// customer (a blank name left out).
Bill deliveryBillOf(const WaiterOrder &order, const BillTotals &totals);

}  // namespace features::waiter
