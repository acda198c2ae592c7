#pragma once

// Shared names of the stock screens.

#include <QStringList>

namespace features::inventory {

// The built-in stock categories, in the order every list of categories shows them first.
inline const QStringList &inventoryCategories() {
    static const QStringList categories = {QStringLiteral("Vegetables"), QStringLiteral("Grocery"),
                                           QStringLiteral("Meat"),       QStringLiteral("Dairy"),
                                           QStringLiteral("Spices"),     QStringLiteral("Beverages"),
                                           QStringLiteral("Other")};
    return categories;
}

}  // namespace features::inventory
