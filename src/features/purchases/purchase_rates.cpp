/*
 * Walks the lines of all given bills and keeps, for each stock item, the net unit cost from its
 * latest dated bill.
 */
#include "features/purchases/purchase_rates.h"

namespace features::purchases {

double netCostPerUnit(const PurchaseItem &line) { return (line.total - line.vatAmount) / line.qty; }

PurchaseItemRates itemRatesOf(const std::vector<PurchaseBill> &bills) {
    PurchaseItemRates rates;
    for (const PurchaseBill &bill : bills) {
        for (const PurchaseItem &line : bill.items) {
            // Skipping quantities not above 0, NaN included, also keeps netCostPerUnit from
            // dividing by zero.
            if (!line.inventoryItemId || !(line.qty > 0)) continue;
            const auto found = rates.constFind(*line.inventoryItemId);
            if (found != rates.constEnd() && !found->date.isBefore(bill.date)) continue;
            rates.insert(*line.inventoryItemId, PurchaseRate{bill.date, netCostPerUnit(line), line.unit});
        }
    }
    return rates;
}

}  // namespace features::purchases
