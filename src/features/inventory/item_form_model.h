#pragma once

// The item form's rules: its starting fields, its category chips and units, and the steps a
// save takes.

#include "models/inventory.h"
#include "models/restaurant_settings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace features::inventory {

struct ItemFields {
    QString name;
    QString quantity;
    QString rate;
    QString lowAlert;
    QString note;
    QString category = QStringLiteral("Vegetables");
    QString unit = QStringLiteral("kg");
};

// Empty for a new item; the item's values with at most two decimals otherwise.
ItemFields fieldsOf(const std::optional<InventoryItem> &item);
// The built-in categories, the settings' custom ones not built in, then `chosen` when missing.
QStringList formCategories(const RestaurantSettings &settings, const QString &chosen);
// The categories a long press offers to remove: the settings' custom entries.
bool isCustomCategory(const RestaurantSettings &settings, const QString &category);
// The seven units, then a stored unit outside them, which stays offered.
QStringList formUnits(const QString &chosen);

// What a save stores, in order: refused (no name), a new item, or an edit with or without a
// correction of the quantity.
struct ItemSave {
    QString refusal;                  // "Enter a name"
    std::optional<InventoryItem> added;
    std::optional<InventoryItem> updated;  // with the stored quantity when a correction follows
    std::optional<double> counted;         // the corrected quantity
};
ItemSave itemSave(const std::optional<InventoryItem> &existing, const ItemFields &fields, const QString &newId,
                  const DateTime &now);

}  // namespace features::inventory
