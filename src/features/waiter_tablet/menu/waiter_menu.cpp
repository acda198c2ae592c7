/*
 * Works out which items the menu tab shows. The provider gathers menu, category, search text and
 * meal period and passes them to waiterFilteredMenu(), a function of its arguments alone, so a
 * change in any of the four recomputes the list.
 */
#include "features/waiter_tablet/menu/waiter_menu.h"

#include "features/cashier/order/kitchen_flags.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "models/menu_pricing.h"

namespace features::waiter_tablet {

menu::MenuItems waiterFilteredMenu(const menu::MenuItems &items, const QString &categoryId, const QString &search,
                                   const std::optional<QString> &mealPeriod) {
    menu::MenuItems sellable;
    sellable.reserve(items.size());
    for (const MenuItem &item : items) {
        // No stock figure means the stock is not counted, so the item stays; a figure of 0 or less
        // removes it, even from search results.
        if (item.isAvailable && (!item.stock || *item.stock > 0)) sellable.push_back(item);
    }
    const QString query = search.trimmed();
    // Returns before the category and period filters, so a search made under one category also
    // finds items of the others.
    if (!query.isEmpty()) return rankSearch(sellable, query);
    menu::MenuItems shown;
    shown.reserve(sellable.size());
    // An empty period counts as none. With a period set, an item that does not list it is dropped,
    // even under "all".
    const bool byPeriod = mealPeriod && !mealPeriod->isEmpty();
    for (const MenuItem &item : sellable) {
        if (byPeriod && !item.mealTimes.contains(*mealPeriod)) continue;
        if (categoryId != kAllCategories && item.categoryId != categoryId) continue;
        shown.push_back(item);
    }
    return shown;
}

const state::StateProvider<QString> waiterMenuSearchProvider(QStringLiteral("waiterMenuSearch"),
                                                             [](state::Ref &) { return QString(); });
const state::StateProvider<QString> waiterSelectedCategoryProvider(QStringLiteral("waiterSelectedCategory"),
                                                                   [](state::Ref &) { return kAllCategories; });

const state::Provider<menu::MenuItems> waiterFilteredMenuProvider(
    QStringLiteral("waiterFilteredMenu"), [](state::Ref &ref) {
        const auto &period = ref.watch(cashier::activeMealPeriodStreamProvider);
        std::optional<QString> mealPeriod;
        // While the stream has no value mealPeriod stays empty, so the menu is listed without a
        // period filter instead of waiting.
        if (const auto *value = period.valueOrNull()) mealPeriod = *value;
        return waiterFilteredMenu(ref.watch(waiterMenuItemsProvider), ref.watch(waiterSelectedCategoryProvider),
                                  ref.watch(waiterMenuSearchProvider), mealPeriod);
    });

}  // namespace features::waiter_tablet
