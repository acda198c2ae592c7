#pragma once

// What the menu tab lists: the sellable items of the chosen category and the counter's meal
// period, or, while the waiter searches, the ranked matches of the whole menu.

#include "core/state/providers.h"
#include "features/menu/menu_notifiers.h"

#include <QString>

#include <optional>

namespace features::waiter_tablet {

inline const QString kAllCategories = QStringLiteral("all");

// `mealPeriod` is the counter's active meal period (none while unknown or unset).
menu::MenuItems waiterFilteredMenu(const menu::MenuItems &items, const QString &categoryId, const QString &search,
                                   const std::optional<QString> &mealPeriod);

// The search as typed (untrimmed); the order screen clears it on entry and on every way out.
extern const state::StateProvider<QString> waiterMenuSearchProvider;
// "all" or a category id; kept for the run.
extern const state::StateProvider<QString> waiterSelectedCategoryProvider;
extern const state::Provider<menu::MenuItems> waiterFilteredMenuProvider;

}  // namespace features::waiter_tablet
