#pragma once

// What the "Confirm Bill" dialog says of a cart: its total, discount, payment and order type.

#include "features/cashier/billing/flows/flow_messenger.h"

class RegionConfig;

namespace features::cashier {

struct CurrentOrder;

// What the dialog says of `cart` with the panel's `total`.
BillConfirmLines billConfirmLines(const CurrentOrder &cart, double total, const RegionConfig &region);

}  // namespace features::cashier
