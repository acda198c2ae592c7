/*
 * Narrows a menu to the items that pass both the search text and the category, copying them in a
 * single pass.
 */
#include "features/menu/menu_filter.h"

namespace features::menu {

std::vector<MenuItem> filterMenuItems(const std::vector<MenuItem> &items, const QString &search,
                                      const std::optional<QString> &categoryId) {
    const QString needle = search.toLower();
    std::vector<MenuItem> out;
    out.reserve(items.size());
    for (const MenuItem &item : items) {
        if (!needle.isEmpty() && !item.name.toLower().contains(needle)) continue;
        // No category lets all items through; an empty id still counts as a chosen one.
        if (categoryId && item.categoryId != *categoryId) continue;
        out.push_back(item);
    }
    return out;
}

}  // namespace features::menu
