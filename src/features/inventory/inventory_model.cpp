/*
 * Turns the stock list into plain values for the inventory screen, without touching a widget.
 * inventoryView() works in a fixed order: chips from all items, then the selected category checked
 * against those chips, then a tile for each item that category lets through. Nothing is kept
 * between calls.
 */
#include "features/inventory/inventory_model.h"

#include "features/inventory/inventory_constants.h"

#include <QSet>

#include <algorithm>

namespace features::inventory {

QStringList categoryChips(const InventoryItems &items) {
    QSet<QString> present;
    for (const auto &item : items) present.insert(item->category);
    present.remove(kAllCategories);  // shown under the "All" chip
    QStringList chips{kAllCategories};
    for (const QString &builtIn : inventoryCategories())
        if (present.remove(builtIn)) chips.append(builtIn);
    // Built-in names were taken out of the set above, so only custom ones remain: Rice, Dairy,
    // Meat and Apple give All, Meat, Dairy, Apple, Rice.
    QStringList others(present.begin(), present.end());
    std::sort(others.begin(), others.end());  // code units, capitals first
    chips.append(others);
    return chips;
}

QString shownCategory(const QString &chosen, const QStringList &chips) {
    return chips.contains(chosen) ? chosen : kAllCategories;
}

InventoryItems itemsIn(const InventoryItems &items, const QString &category) {
    if (category == kAllCategories) return items;
    InventoryItems shown;
    for (const auto &item : items)
        if (item->category == category) shown.push_back(item);
    return shown;
}

QString moneyText(double amount, const RegionConfig &region) {
    return region.money(amount).trimmed();
}

// The value is quantity times costRate, 12.5 * 40 = 500, so stock below 0 shows a negative value.
QString tileLine(const InventoryItem &item, const RegionConfig &region) {
    const QString dot = QStringLiteral("  ·  ");
    return qtyStr(item.quantity) + QLatin1Char(' ') + item.unit + dot + moneyText(item.costRate, region) +
           QLatin1Char('/') + item.unit + dot + moneyText(item.quantity * item.costRate, region);
}

InventoryView inventoryView(const InventoryItems &items, const InventoryRepository &repository, const DateTime &now,
                            const QString &chosen, const RegionConfig &region) {
    InventoryView view;
    view.stockValue = repository.totalStockValue();
    view.usedToday = repository.getConsumptionCost(now);
    // Chips come before the category, since shownCategory() needs them to drop a choice no item
    // has.
    view.chips = categoryChips(items);
    view.category = shownCategory(chosen, view.chips);
    view.empty = items.empty();
    for (const auto &item : itemsIn(items, view.category))
        view.tiles.push_back({item, tileLine(*item, region), isLow(*item)});
    return view;
}

}  // namespace features::inventory
