#pragma once

#include "models/menu.h"

#include <QString>

#include <optional>
#include <vector>

namespace features::menu {

// The items whose name holds the search text (letter case ignored, the text taken as typed,
// blanks included) and, with a category chosen, of that category; in the menu's order.
std::vector<MenuItem> filterMenuItems(const std::vector<MenuItem> &items, const QString &search,
                                      const std::optional<QString> &categoryId);

}  // namespace features::menu
