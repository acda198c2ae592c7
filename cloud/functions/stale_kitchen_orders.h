#pragma once

#include "cloud/functions/function_context.h"

namespace cloud::functions {

// Closes kitchen orders nobody marked done, so boards and tables start fresh.
// Request {"businessId" (none for the root), "olderThanHours", "cutoff" (local ISO text), "apply"};
// answer {"total", "paid", "unbilled", "unbilledValue", "scanned", "skippedAlreadyClosed",
// "skippedHeld", "skippedDelivery", "skippedAwaitingBill", "skippedFreshSibling"}.
// An order is old when the later of its "createdAt" and "updatedAt" texts sorts before the
// cutoff. Of the old ones it leaves alone: finished orders, parcels held for payment, delivery
// orders not yet delivered, served orders still waiting for their bill, and orders whose
// table and seat has another open order newer than the cutoff. The rest are closed as
// "completed" (with "clearedAsStale": true) when "apply" is true; nothing changes otherwise.
// Owner, or admin/manager staff of the restaurant.
class StaleKitchenOrders {
public:
    // At most this many orders are closed by one call (a dry run counts them all); the
    // caller runs it again for the rest.
    static constexpr int kCloseLimit = 300;

    explicit StaleKitchenOrders(FunctionContext context) : context_(context) {}

    QVariant clear(const Caller &caller, const QVariant &data);

private:
    FunctionContext context_;
};

}  // namespace cloud::functions
