/*
 * Gathers region, tax rate and VAT mode from the settings and leaves the arithmetic to
 * computeBillTotals().
 */
#include "core/billing/bill_totals.h"

#include "models/settings_rules.h"

namespace billing {

BillTotals billTotalsFor(const RestaurantSettings &settings, const BillCharges &charges) {
    // A mode kept by the bill wins even when it is false; the channel decides only when none is
    // set.
    const bool inclusive = charges.vatInclusive.value_or(vatInclusiveFor(settings, charges.channel));
    return computeBillTotals(RegionConfig::fromCountry(settings.country), inclusive, charges.subtotal,
                             settings.gstPercentage, charges.discount, charges.zoneCharge, charges.deliveryCharge);
}

}  // namespace billing
