/*
 * Converts a stored item into the text the form edits, and that text back into the steps a save
 * takes. fieldsOf() fills the form, formCategories() and formUnits() make up its choices, and
 * itemSave() compares the edited fields with the stored item. The id and the time of a save are
 * passed in, and the caller does the storing.
 */
#include "features/inventory/item_form_model.h"

#include "features/inventory/inventory_constants.h"

#include <cmath>

namespace features::inventory {

ItemFields fieldsOf(const std::optional<InventoryItem> &item) {
    ItemFields fields;
    if (!item) return fields;
    fields.name = item->name;
    fields.quantity = qtyStr(item->quantity);
    fields.rate = rateField(item->costRate);
    // A threshold of 0 shows as a blank field, not as "0".
    fields.lowAlert = item->lowThreshold > 0 ? qtyStr(item->lowThreshold) : QString();
    fields.note = item->note;
    fields.category = item->category;
    fields.unit = item->unit;
    return fields;
}

QStringList formCategories(const RestaurantSettings &settings, const QString &chosen) {
    QStringList list = inventoryCategories();
    for (const QString &custom : settings.customInventoryCategories)
        if (!inventoryCategories().contains(custom) && !list.contains(custom)) list.append(custom);
    if (!list.contains(chosen)) list.append(chosen);
    return list;
}

bool isCustomCategory(const RestaurantSettings &settings, const QString &category) {
    return settings.customInventoryCategories.contains(category);
}

QStringList formUnits(const QString &chosen) {
    QStringList units = inventoryUnits();
    if (!chosen.isEmpty() && !units.contains(chosen)) units.append(chosen);
    return units;
}

ItemSave itemSave(const std::optional<InventoryItem> &existing, const ItemFields &fields, const QString &newId,
                  const DateTime &now) {
    ItemSave save;
    const QString name = fields.name.trimmed();
    if (name.isEmpty()) {
        save.refusal = QStringLiteral("Enter a name");
        return save;
    }
    InventoryItem item;
    item.id = existing ? existing->id : newId;
    item.name = name;
    item.category = fields.category;
    item.unit = fields.unit;
    // Text that does not parse as a number counts as 0 and is not refused; only a blank name
    // refuses a save.
    item.quantity = parseDecimal(fields.quantity).value_or(0);
    item.costRate = parseDecimal(fields.rate).value_or(0);
    item.lowThreshold = parseDecimal(fields.lowAlert).value_or(0);
    item.note = fields.note.trimmed();
    item.updatedAt = now;
    if (!existing) {
        save.added = item;
        return save;
    }
    // A changed quantity is split off from the edit: with 10 stored and 12 typed, counted is 12
    // and updated still carries 10, so the caller can record the change as a correction. The 1e-9
    // margin keeps floating-point noise from counting as a change.
    if (std::abs(item.quantity - existing->quantity) > 1e-9) {
        save.counted = item.quantity;
        item.quantity = existing->quantity;
    }
    save.updated = item;
    return save;
}

}  // namespace features::inventory
