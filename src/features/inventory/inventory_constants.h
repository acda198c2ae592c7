#pragma once

// What every stock screen shares: the built-in categories with their icons and common items,
// the units, the low-stock rule and the quantity text.

#include "core/theme/icon.h"
#include "models/inventory.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace features::inventory {

// "Vegetables", "Grocery", "Meat", "Dairy", "Spices", "Beverages", "Other", in that order.
const QStringList &inventoryCategories();
// The icon of a category by exact name; any other name (custom ones too) a box.
Icon::Name inventoryCategoryIcon(const QString &category);
// The names the item form offers for a built-in category; none for any other.
const QStringList &commonItems(const QString &category);
// "kg", "g", "L", "mL", "pcs", "packet", "bottle".
const QStringList &inventoryUnits();

// 5 for 5.0; otherwise two decimals (halves away from zero) without trailing zeros and point:
// 2.5, 0.25, 0 for 0.001.
QString qtyStr(double quantity);
// Whole numbers without decimals, any other value with exactly two (2.50).
QString qtyFixed(double quantity);
// A rate as a form shows it: 40 for 40, 42.50 for 42.5.
QString rateField(double rate);

// A threshold above 0 and the quantity at or below it.
bool isLow(const InventoryItem &item);

// A decimal number typed by a person: the trimmed text, or none when it does not read as one
// ("1.2.3", ".", "", "abc").
std::optional<double> parseDecimal(const QString &text);

}  // namespace features::inventory
