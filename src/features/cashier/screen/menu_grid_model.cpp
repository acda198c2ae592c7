/*
 * Works out what the grid and the rail show and how a tap, Enter or a drag resolves, without
 * keeping state: results are computed from the arguments. The view and the Enter search share one
 * ranking over the sellable items. Both reorders end in one helper that moves by id within the
 * full list, so entries hidden by a filter are not lost.
 */
#include "features/cashier/screen/menu_grid_model.h"

#include "features/cashier/order/current_order.h"
#include "models/menu_pricing.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>

namespace features::cashier {

bool isSellable(const MenuItem &item) {
    return item.isAvailable && (!item.stock || *item.stock > 0);
}

namespace {
// The search over the sellable items without copying them: only the hits are copied.
MenuList rankedSellable(const MenuList &menu, const QString &search) {
    // The shared pointers own nothing: they are built from an empty one plus an address inside the
    // menu. They must not outlive the menu, so the hits are copied before returning.
    std::vector<std::shared_ptr<const MenuItem>> sellable;
    sellable.reserve(menu.size());
    for (const MenuItem &item : menu)
        if (isSellable(item)) sellable.emplace_back(std::shared_ptr<const MenuItem>(), &item);
    MenuList hits;
    for (const auto &hit : rankSearch(sellable, search)) hits.push_back(*hit);
    return hits;
}
}  // namespace

MenuGridView menuGridViewOf(const MenuList &menu, const CategoryList &categories, const std::optional<QString> &meal,
                            const std::optional<QString> &selection, const QString &search) {
    MenuGridView view;
    const bool searching = !search.trimmed().isEmpty();
    const bool byMeal = meal.has_value();
    QSet<QString> mealCategories;
    for (const MenuItem &item : menu) {
        if (!isSellable(item)) continue;
        if (byMeal && !item.mealTimes.contains(*meal)) continue;
        // Collected before the search and the selection are looked at, so the rail depends on the
        // meal period alone and does not shrink to the chosen category.
        if (byMeal) mealCategories.insert(item.categoryId);
        if (searching) continue;
        if (selection == kPopularSelection) {
            if (!item.isPopular) continue;
        } else if (selection && item.categoryId != *selection) {
            continue;
        }
        view.items.push_back(item);
    }
    if (searching) view.items = rankedSellable(menu, search);
    for (const Category &category : categories)
        if (!byMeal || mealCategories.contains(category.id)) view.rail.push_back(category);
    return view;
}

std::optional<QString> railSelectionAfterTap(const std::optional<QString> &current,
                                             const std::optional<QString> &tapped) {
    if (!tapped || current == tapped) return std::nullopt;
    return tapped;
}

std::optional<MenuItem> quickAddTarget(const MenuList &menu, const QString &search) {
    if (search.trimmed().isEmpty()) return std::nullopt;
    const MenuList ranked = rankedSellable(menu, search);
    if (ranked.empty()) return std::nullopt;
    return ranked.front();
}

// Variations win when an item has both; fast add decides only for an item with neither.
AddStep tapStepFor(const MenuItem &item, bool fastAdd) {
    if (!item.variations.empty()) return AddStep::variationPicker;
    if (!item.addOns.empty()) return AddStep::addOnsPicker;
    return fastAdd ? AddStep::addNow : AddStep::dialPad;
}

AddStep enterStepFor(const MenuItem &item) {
    return tapStepFor(item, true);
}

QStringList comboComponentNames(const MenuItem &item, const MenuList &menu) {
    QStringList names;
    if (!item.isCombo || item.comboItemIds.isEmpty()) return names;
    for (const QString &id : item.comboItemIds) {
        // Looked up id by id to keep the combo's order; an id listed twice gives its name twice.
        const auto found = std::find_if(menu.begin(), menu.end(), [&](const MenuItem &m) { return m.id == id; });
        if (found != menu.end() && !found->name.isEmpty()) names << found->name;
    }
    return names;
}

namespace {
// Points into the given list, so the result holds only while that list stays unchanged; null for
// an unknown id.
const Category *categoryOf(const QString &categoryId, const CategoryList &categories) {
    const auto found =
        std::find_if(categories.begin(), categories.end(), [&](const Category &c) { return c.id == categoryId; });
    return found == categories.end() ? nullptr : &*found;
}

// Puts the item at the index the target had, which is before the target when moving up but after
// it when moving down. In A B C D, D onto B gives A D B C, while A onto C gives B C A D. A onto D
// inserts at 3, the end of the shortened list. An item moved onto itself leaves the order as it
// was.
template <typename T>
std::optional<std::vector<T>> movedBefore(const std::vector<T> &full, const QString &movedId, const QString &targetId) {
    const auto byId = [&](const QString &id) {
        return std::find_if(full.begin(), full.end(), [&](const T &x) { return x.id == id; });
    };
    const auto moved = byId(movedId);
    const auto target = byId(targetId);
    if (moved == full.end() || target == full.end()) return std::nullopt;
    const auto targetIndex = target - full.begin();
    std::vector<T> out = full;
    T item = std::move(out[std::size_t(moved - full.begin())]);
    out.erase(out.begin() + (moved - full.begin()));
    out.insert(out.begin() + std::min<std::ptrdiff_t>(targetIndex, std::ptrdiff_t(out.size())), std::move(item));
    return out;
}
}  // namespace

QStringList categoryInstructions(const QString &categoryId, const CategoryList &categories) {
    const Category *category = categoryOf(categoryId, categories);
    return category ? category->instructions : QStringList();
}

QString categoryEmoji(const QString &categoryId, const CategoryList &categories) {
    const Category *category = categoryOf(categoryId, categories);
    return category ? category->emoji : Category::defaultEmoji();
}

// A phone 400 wide has 400 / 115 = 3.48, so 3 columns; a tablet 1000 wide has 8.33, held to 6. The
// lower bounds keep the result above 0, so the grid can divide by it.
int gridColumns(double width, bool tablet) {
    const double per = tablet ? 120.0 : 115.0;
    const long columns = std::lround(width / per);
    return tablet ? int(std::clamp(columns, 4L, 6L)) : int(std::clamp(columns, 3L, 4L));
}

std::optional<MenuList> reorderedMenu(const MenuList &full, const QString &draggedId, const QString &targetId) {
    return movedBefore(full, draggedId, targetId);
}

std::optional<CategoryList> reorderedCategories(const CategoryList &full, const CategoryList &rail, int oldIndex,
                                                int newIndex) {
    if (rail.empty() || oldIndex < 0 || oldIndex >= int(rail.size())) return std::nullopt;
    // Slots count the gaps with the tile still in place. In A B C, moving A to slot 2 lowers it to
    // 1, the index of B, and gives B A C. Positions are then turned into ids, because the full
    // list may hold categories the rail leaves out.
    if (newIndex > oldIndex) --newIndex;
    newIndex = std::clamp(newIndex, 0, int(rail.size()) - 1);
    return movedBefore(full, rail[std::size_t(oldIndex)].id, rail[std::size_t(newIndex)].id);
}

int64_t quantityInActiveSet(const CurrentOrder &cart, const QString &itemId) {
    // An item can stand on several lines: 2 and 1 add up to 3.
    int64_t quantity = 0;
    for (const BillItem &line : cart.activeSet().items)
        if (line.menuItemId == itemId) quantity += line.quantity;
    return quantity;
}

}  // namespace features::cashier
