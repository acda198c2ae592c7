#pragma once

#include "features/menu/item_form_state.h"
#include "models/menu.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace features::menu {

// A new empty size or extra (a fresh id, empty fields, one empty channel field per partner).
void addVariation(ItemFormState &form);
void addAddOn(ItemFormState &form);
// Drops the row and every field of it; the other rows keep their texts.
void removeVariation(ItemFormState &form, const QString &id);
void removeAddOn(ItemFormState &form, const QString &id);

// Selecting appends the meal time; deselecting removes it unless it is the only one left.
void toggleMealTime(ItemFormState &form, const QString &mealTime);
// Adds the id at the end, or removes it.
void toggleId(QStringList &ids, const QString &id);

// Every station in use by the categories and the menu: trimmed, upper case, once, sorted.
QStringList stationChips(const std::vector<Category> &categories, const std::vector<MenuItem> &menu);
// The line under the item's station field for the chosen category.
QString stationHint(const std::vector<Category> &categories, const QString &selectedCategoryId);

// The items offered as combo parts (not the edited item, no combos) and as suggestions (not
// the edited item), in menu order.
std::vector<MenuItem> comboChoices(const std::vector<MenuItem> &menu, const std::optional<MenuItem> &editing);
std::vector<MenuItem> suggestionChoices(const std::vector<MenuItem> &menu, const std::optional<MenuItem> &editing);

// The saved sizes: named rows with a price above 0; and the saved extras: named rows.
std::vector<MenuVariation> variationsFromRows(const ItemFormState &form);
std::vector<AddOn> addOnsFromRows(const ItemFormState &form);

}  // namespace features::menu
