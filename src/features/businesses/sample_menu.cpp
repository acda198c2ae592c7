/*
 * Holds a fixed starter menu in two tables and writes it through the menu notifiers. The tables
 * are linked by category name, while a stored item refers to its category by id. So the categories
 * are added first, their ids are read back from the provider, and only then are the items added.
 */
#include "features/businesses/sample_menu.h"

#include "features/menu/menu_providers.h"

#include <QHash>

namespace features::businesses {

const std::vector<SampleCategory> &sampleCategories() {
    static const std::vector<SampleCategory> categories{
        {QStringLiteral("Biryani"), QStringLiteral("🍛")},
        {QStringLiteral("Starters"), QStringLiteral("🍗")},
        {QStringLiteral("Drinks"), QStringLiteral("🥤")},
    };
    return categories;
}

const std::vector<SampleItem> &sampleItems() {
    // The second field must match a name in sampleCategories() exactly, as loadSampleMenu() looks
    // the id up by it.
    static const std::vector<SampleItem> items{
        {QStringLiteral("Chicken Biryani"), QStringLiteral("Biryani"), 180, false},
        {QStringLiteral("Mutton Biryani"), QStringLiteral("Biryani"), 240, false},
        {QStringLiteral("Veg Biryani"), QStringLiteral("Biryani"), 140, true},
        {QStringLiteral("Chicken 65"), QStringLiteral("Starters"), 160, false},
        {QStringLiteral("Paneer 65"), QStringLiteral("Starters"), 140, true},
        {QStringLiteral("Soft Drink"), QStringLiteral("Drinks"), 30, true},
        {QStringLiteral("Lassi"), QStringLiteral("Drinks"), 50, true},
        {QStringLiteral("Water Bottle"), QStringLiteral("Drinks"), 20, true},
    };
    return items;
}

QCoro::Task<> loadSampleMenu(state::ProviderContainer &container) {
    menu::CategoriesNotifier &categories = container.notifier(menu::categoriesProvider);
    for (const SampleCategory &category : sampleCategories()) {
        auto adding = categories.add(category.name, category.emoji);
        co_await adding;
    }
    // The list is in sort order, so the first of a name is the earliest.
    QHash<QString, QString> categoryIds;
    // QHash::insert would replace an earlier id, so the contains check is what keeps the first
    // one: with two categories named "Drinks", the items go to the one listed first.
    for (const Category &category : container.read(menu::categoriesProvider))
        if (!categoryIds.contains(category.name)) categoryIds.insert(category.name, category.id);

    menu::MenuItemsNotifier &items = container.notifier(menu::menuItemsProvider);
    for (const SampleItem &item : sampleItems()) {
        NewMenuItem fields;
        fields.name = item.name;
        // A name without a category gives an empty id here, not an error.
        fields.categoryId = categoryIds.value(item.category);
        fields.price = item.price;
        fields.isVeg = item.isVeg;
        auto adding = items.add(std::move(fields));
        co_await adding;
    }
}

}  // namespace features::businesses
