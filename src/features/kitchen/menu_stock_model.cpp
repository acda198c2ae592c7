/*
 * Holds the menu and stock rules as plain functions: which items to list and in what order, how
 * many are off or out, and how a count is toned, stepped and read from text. Nothing here changes
 * its input; edits come back as new items.
 */
#include "features/kitchen/menu_stock_model.h"

#include <QHash>

#include <algorithm>
#include <tuple>

namespace features::kitchen {

// An item with no count is never out; zero and below are.
bool outOfStock(const MenuItem &item) {
    return item.stock && *item.stock <= 0;
}

std::vector<MenuItem> kitchenMenuRows(const std::vector<MenuItem> &items, const std::vector<Category> &categories,
                                      const QString &categoryId, const QString &search) {
    QHash<QString, QString> names;
    for (const Category &c : categories) names.insert(c.id, c.name);
    // A blank search filters nothing.
    const bool searching = !search.trimmed().isEmpty();
    const QString needle = search.toLower();
    std::vector<MenuItem> rows;
    for (const MenuItem &item : items) {
        if (categoryId != kAllCategories && item.categoryId != categoryId) continue;
        if (searching && !item.name.toLower().contains(needle)) continue;
        rows.push_back(item);
    }
    // Orders by category name, then sort order, then item name. An item whose category is unknown
    // gets an empty name and so comes first; full ties keep their input order.
    std::stable_sort(rows.begin(), rows.end(), [&](const MenuItem &a, const MenuItem &b) {
        const QString ca = names.value(a.categoryId), cb = names.value(b.categoryId);
        // QString's operator< compares UTF-16 code units: upper case before lower case.
        return std::tie(ca, a.sortOrder, a.name) < std::tie(cb, b.sortOrder, b.name);
    });
    return rows;
}

MenuCounts kitchenMenuCounts(const std::vector<MenuItem> &items) {
    MenuCounts c;
    c.all = int(items.size());
    // The two counts are independent, so an item both unavailable and out adds to each.
    for (const MenuItem &item : items) {
        if (!item.isAvailable) ++c.off;
        if (outOfStock(item)) ++c.out;
    }
    return c;
}

StockTone stockTone(int64_t count) {
    if (count <= 0) return StockTone::out;
    return count <= 5 ? StockTone::low : StockTone::plenty;
}

// No count steps from 0. The result stays within 0 to 99,999: 3 with step -5 gives 0, and 99,999
// with step 1 stays put.
int64_t bumpedStock(const std::optional<int64_t> &shown, int step) {
    const int64_t base = shown.value_or(0);
    // Saturate before adding so a huge typed count cannot overflow.
    return std::clamp<int64_t>(std::clamp<int64_t>(base, -1, 100'000) + step, 0, 99'999);
}

// Empty text means no count, which differs from 0. Text that is not a whole number, or is too
// large for 64 bits, becomes 0.
std::optional<int64_t> savedStock(const QString &fieldText) {
    const QString text = fieldText.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? int64_t(value) : int64_t(0);
}

MenuItem withAvailability(const MenuItem &item, bool available) {
    MenuItem::Changes changes;
    changes.isAvailable = available;
    return item.copyWith(changes);
}

MenuItem withStock(const MenuItem &item, std::optional<int64_t> count) {
    MenuItem::Changes changes;
    changes.stockCount = count;
    return item.copyWith(changes);
}

}  // namespace features::kitchen
