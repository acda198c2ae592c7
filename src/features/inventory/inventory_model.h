#pragma once

// What the inventory screen shows, as plain values: the category chips, the shown items and
// each tile's line.

#include "core/region/region_config.h"
#include "features/inventory/inventory_providers.h"

#include <QString>
#include <QStringList>

namespace features::inventory {

inline const QString kAllCategories = QStringLiteral("All");

// "All", then the built-in categories some item has (in their order), then every other
// category some item has, by code units; only "All" without items.
QStringList categoryChips(const InventoryItems &items);
// The chosen category, or "All" when no item has it any more.
QString shownCategory(const QString &chosen, const QStringList &chips);
// The items of the category (all of them under "All"), in the list's order.
InventoryItems itemsIn(const InventoryItems &items, const QString &category);
// "12.5 kg  ·  ₹40/kg  ·  ₹500".
QString tileLine(const InventoryItem &item, const RegionConfig &region);
// The region's money text with its symbol, as every stock screen shows amounts.
QString moneyText(double amount, const RegionConfig &region);

struct InventoryTile {
    InventoryRepository::ItemPtr item;
    QString line;
    bool low = false;
};

// Everything one rebuild of the inventory screen shows.
struct InventoryView {
    double stockValue = 0;
    double usedToday = 0;
    QStringList chips;  // only "All" without items: no chip row
    QString category;   // the chip shown selected
    std::vector<InventoryTile> tiles;
    bool empty = true;  // no items at all
};
InventoryView inventoryView(const InventoryItems &items, const InventoryRepository &repository, const DateTime &now,
                            const QString &chosen, const RegionConfig &region);

}  // namespace features::inventory
