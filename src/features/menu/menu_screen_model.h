#pragma once

#include "models/menu.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace features::menu {

// One chip of the category strip.
struct CategoryChip {
    std::optional<QString> categoryId;  // none: "All"
    QString label;
    bool selected = false;
};

// "All (<n>)" then "<emoji> <name> (<count>)" per category; `countOf` gives a category's
// active items.
std::vector<CategoryChip> categoryChips(const std::vector<Category> &categories, int allCount,
                                        const std::optional<QString> &selected,
                                        const std::function<int(const QString &categoryId)> &countOf);

// The selection after a tap on a chip: a selected category chip clears it.
std::optional<QString> selectionAfterTap(const std::optional<QString> &selected,
                                         const std::optional<QString> &tapped);

// The texts of the empty item area.
struct EmptyMenuTexts {
    QString title;
    QString hint;
};
EmptyMenuTexts emptyMenuTexts(bool hasCategories);

// What a card shows of its item.
struct MenuCardModel {
    QString name;
    QString price;              // the region's money text
    std::optional<QString> photo;  // the path to draw, when it can be shown
    QString placeholder;        // the category's emoji, or "🍽"
    bool isVeg = false;
    bool popular = false;
    bool combo = false;
    QStringList mealIcons;      // "sun", "cloud" or "moon" per meal time
};
// `exists` answers whether a local file is there (the run's file memo).
MenuCardModel menuCardModel(const MenuItem &item, const Category *category, const QString &priceText,
                            const std::function<bool(const QString &path)> &exists);
// The first active category with the item's category id, or none.
const Category *categoryOf(const MenuItem &item, const std::vector<Category> &categories);

// Whether a path is a web address ("http://" or "https://").
bool isNetworkPath(const std::optional<QString> &path);

}  // namespace features::menu
