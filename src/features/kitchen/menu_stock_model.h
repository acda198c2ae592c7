#pragma once

// The kitchen's menu and stock list: filters, order, counts, the stock steps and the stock
// dialog's answer, as plain functions over the menu lists.

#include "models/menu.h"

#include <QString>

#include <optional>
#include <vector>

namespace features::kitchen {

inline const QString kAllCategories = QStringLiteral("all");

struct MenuCounts {
    int all = 0;
    int off = 0;
    int out = 0;
};

bool outOfStock(const MenuItem &item);
// Filtered by category ("all": every one) and search text, sorted by category name, sortOrder
// and name.
std::vector<MenuItem> kitchenMenuRows(const std::vector<MenuItem> &items, const std::vector<Category> &categories,
                                      const QString &categoryId, const QString &search);
// Over the whole list, whatever the filters.
MenuCounts kitchenMenuCounts(const std::vector<MenuItem> &items);

enum class StockTone { out, low, plenty };
StockTone stockTone(int64_t count);
// The shown count (none as 0) plus the step, held within 0..99999.
int64_t bumpedStock(const std::optional<int64_t> &shown, int step);

// What the stock dialog answers: none keeps the item as it is; a value (none inside) sets it.
using StockAnswer = std::optional<std::optional<int64_t>>;
// "Save": empty clears; otherwise the digits as a number (too long for 64 bits: 0).
std::optional<int64_t> savedStock(const QString &fieldText);

// The item with a new availability or count.
MenuItem withAvailability(const MenuItem &item, bool available);
MenuItem withStock(const MenuItem &item, std::optional<int64_t> count);

}  // namespace features::kitchen
