#pragma once

// The one computation of a counter bill's taxes, round-off and total: the cart, the panel, the
// discount preview, the pending settle, the kitchen-order bills and an edited bill all ask here,
// so what the screen shows is what the bill stores.

#include "core/region/region_config.h"
#include "models/restaurant_settings.h"

#include <QString>

#include <optional>

namespace features::cashier {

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

}  // namespace features::cashier
