#pragma once

// The one computation of a bill's taxes, round-off and total under the restaurant's settings: the
// counter's cart, panel, discount preview, pending settle, kitchen-order bills and edited bills, and
// the waiter's pre-bill, seat history and order details all ask here, so every screen shows what
// the bill stores.

#include "core/region/region_config.h"
#include "models/restaurant_settings.h"

#include <QString>

#include <optional>

namespace billing {

struct BillCharges {
    double subtotal = 0;
    double discount = 0;
    double zoneCharge = 0;
    double deliveryCharge = 0;
    std::optional<QString> channel;    // the sale's channel picks the VAT mode...
    std::optional<bool> vatInclusive;  // ...unless the bill keeps a mode of its own (a revised bill)
};

// Under the restaurant's region and tax rate.
BillTotals billTotalsFor(const RestaurantSettings &settings, const BillCharges &charges);

}  // namespace billing
