/*
 * Holds the menu screen's decisions as plain functions, without widgets or stored state: the chips
 * and what a tap on one selects, the empty texts, and the contents of a card. What needs a
 * repository or the disk comes in as a callback, so the results depend on the arguments alone.
 */
#include "features/menu/menu_screen_model.h"

namespace features::menu {

std::vector<CategoryChip> categoryChips(const std::vector<Category> &categories, int allCount,
                                        const std::optional<QString> &selected,
                                        const std::function<int(const QString &categoryId)> &countOf) {
    std::vector<CategoryChip> chips;
    // First in the list, and the one marked when nothing is selected.
    chips.push_back({std::nullopt, QStringLiteral("All (%1)").arg(allCount), !selected.has_value()});
    for (const Category &c : categories) {
        chips.push_back({c.id, QStringLiteral("%1 %2 (%3)").arg(c.emoji, c.name).arg(countOf(c.id)),
                         selected && *selected == c.id});
    }
    return chips;
}

std::optional<QString> selectionAfterTap(const std::optional<QString> &selected,
                                         const std::optional<QString> &tapped) {
    // Tapping "All" or the chip already selected clears the selection; any other tap replaces it.
    if (!tapped || selected == tapped) return std::nullopt;
    return tapped;
}

EmptyMenuTexts emptyMenuTexts(bool hasCategories) {
    if (!hasCategories) return {QStringLiteral("No categories yet"), QStringLiteral("Tap + icon to add category")};
    return {QStringLiteral("No menu items yet"), QStringLiteral("Tap + to add item")};
}

bool isNetworkPath(const std::optional<QString> &path) {
    return path && (path->startsWith(QLatin1String("http://")) || path->startsWith(QLatin1String("https://")));
}

const Category *categoryOf(const MenuItem &item, const std::vector<Category> &categories) {
    for (const Category &c : categories) {
        // An inactive category counts as not found. The pointer leads into the caller's vector and
        // is valid only as long as that is unchanged.
        if (c.isActive && c.id == item.categoryId) return &c;
    }
    return nullptr;
}

MenuCardModel menuCardModel(const MenuItem &item, const Category *category, const QString &priceText,
                            const std::function<bool(const QString &path)> &exists) {
    MenuCardModel card;
    card.name = item.name;
    card.price = priceText;
    const QString path = item.imagePath.value_or(QString());
    // A web address is taken without asking the disk; a local path must exist, else the card has
    // no photo set.
    if (!path.isEmpty() && (isNetworkPath(path) || exists(path))) card.photo = path;
    card.placeholder = category ? category->emoji : Category::defaultEmoji();
    card.isVeg = item.isVeg;
    card.popular = item.isPopular;
    card.combo = item.isCombo;
    for (const QString &meal : item.mealTimes) {
        // Any text other than these two, not just a dinner value, gets the moon.
        card.mealIcons << (meal == QLatin1String("Tiffin")  ? QStringLiteral("sun")
                           : meal == QLatin1String("Lunch") ? QStringLiteral("cloud")
                                                            : QStringLiteral("moon"));
    }
    return card;
}

}  // namespace features::menu
