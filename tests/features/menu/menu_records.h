/*
 * Builds categories and menu items with fixed filler values, so that a test spells out just the
 * fields it is about.
 */
#pragma once

#include "models/menu.h"

#include <optional>

namespace menu_testing {

inline Category category(const QString &id, const QString &name, std::optional<QString> counter = std::nullopt) {
    Category c;
    c.id = id;
    c.name = name;
    c.emoji = "🍛";
    c.counter = counter;
    return c;
}

// The item points at category "c1" without creating it; give category() that id when the two must
// match.
inline MenuItem menuItem(const QString &id, const QString &name, std::optional<QString> code = std::nullopt,
                         bool active = true) {
    MenuItem m;
    m.id = id;
    m.name = name;
    m.price = 100;
    m.categoryId = "c1";
    m.shortCode = code;
    m.isActive = active;
    return m;
}

}  // namespace menu_testing
