#pragma once

// A kitchen order's numbers checked before a bill is made of it: an order document from
// elsewhere (another device, the ordering site) may carry a price that is not a number.

#include "models/waiter_order.h"

#include <QString>

#include <optional>

namespace features::cashier {

// The first amount of the order that is not a finite number ("items[0].price", "deliveryCharge",
// ...), or none.
std::optional<QString> nonFiniteAmountOf(const WaiterOrder &order);

// Logs and throws std::invalid_argument when the order holds an amount that is not a number:
// no bill, ticket or total is made of it.
void requireFiniteAmounts(const WaiterOrder &order);

}  // namespace features::cashier
