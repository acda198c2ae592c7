#pragma once

// The item history's texts: the valuation card and one row per movement.

#include "core/region/region_config.h"
#include "models/inventory.h"

#include <QString>

namespace features::inventory {

struct Valuation {
    QString inStock;    // "2.50 kg"
    QString avgCost;    // "₹46.67/kg"
    QString value;      // "₹117"
    bool low = false;
    QString lowLine;    // "Low stock (alert at 5 kg)" when low
};
Valuation valuationOf(const InventoryItem &item, const RegionConfig &region);

struct MovementRow {
    bool out = false;
    QString title;   // "+10 kg @ ₹50.00"
    QString detail;  // "Restock · 5 Mar, 2:07 PM · note"
    QString amount;  // "+₹500"
};
// "Restock", "Opening stock", "Kitchen request", "Correction", else "Added" or "Used".
QString movementKind(const StockMovement &movement);
MovementRow movementRow(const StockMovement &movement, const RegionConfig &region);
// "5 Mar, 2:07 PM".
QString shortDateTime(const DateTime &at);

}  // namespace features::inventory
