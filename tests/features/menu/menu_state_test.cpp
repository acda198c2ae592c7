// The menu state: operations complete after their reload, category delete, reorder, filter.
#include "menu_fixture.h"

#include "features/menu/menu_filter.h"

namespace {

using namespace features::menu;
using menu_testing::MenuTest;
using testing_support::runTask;

// Leaves price and sort order at their defaults, for tests where only id, name and category
// matter.
MenuItem named(const QString &id, const QString &name, const QString &categoryId = "c1") {
    MenuItem m;
    m.id = id;
    m.name = name;
    m.categoryId = categoryId;
    return m;
}

// The list is read right after each awaited add with no reload in between, so the add itself must
// refresh it. New items take sort order 0 and leave the others alone, whereas new categories are
// numbered on: 0, 1, 2.
TEST_F(MenuTest, AnAwaitedAddIsInTheMenuAtTheTop) {
    runTask(items().add(NewMenuItem{.name = "Tea", .price = 20, .categoryId = "c1", .isVeg = true}));
    runTask(items().add(NewMenuItem{.name = "Coffee", .price = 30, .categoryId = "c1", .isVeg = true}));
    const MenuItems &menu = container->read(menuItemsProvider);
    ASSERT_EQ(menu.size(), 2u);
    for (const MenuItem &m : menu) EXPECT_EQ(m.sortOrder, 0);

    for (const char *name : {"Drinks", "Mains", "Desserts"}) runTask(categories().add(name, "🍛"));
    QList<int64_t> orders;
    for (const Category &c : container->read(categoriesProvider)) orders << c.sortOrder;
    EXPECT_EQ(orders, (QList<int64_t>{0, 1, 2}));
}

TEST_F(MenuTest, ACategoryDeleteDeactivatesItsItemsWhichLeaveAtTheCallersReload) {
    runTask(categories().add("Biryani", "🍛"));
    const QString cat = container->read(categoriesProvider).front().id;
    for (const char *name : {"Veg", "Chicken", "Mutton"})
        runTask(items().add(NewMenuItem{.name = name, .price = 200, .categoryId = cat}));
    // An item of another category shows that the delete reaches no further than its own.
    runTask(items().add(NewMenuItem{.name = "Tea", .price = 20, .categoryId = "other"}));

    runTask(categories().remove(cat));
    EXPECT_TRUE(container->read(categoriesProvider).empty());
    // The three items are already inactive in the box, but the list in memory still holds them
    // along with "Tea", which makes 4.
    EXPECT_EQ(shownNames().size(), 4) << "the items stay until the caller reloads them";
    items().reload();
    EXPECT_EQ(shownNames(), QStringList{"Tea"});
    int inactive = 0;
    // The records stay in the box and are only marked inactive. Counting them keeps the check from
    // passing on a box they have vanished from.
    for (const auto &m : DatabaseService::menuItemsBox().values()) {
        if (m->categoryId == cat) {
            EXPECT_FALSE(m->isActive);
            ++inactive;
        }
    }
    EXPECT_EQ(inactive, 3);
}

TEST_F(MenuTest, ReorderNumbersTheWholeListFromZero) {
    // Written straight to the box because add() gives each item sort order 0, while this test
    // needs 0 to 4 to start from. The notifier learns of them at the reload below.
    for (int i = 0; i < 5; ++i) runTask(DatabaseService::menuItemsBox().put(box::Key(QString::number(i)), [&] {
        MenuItem m = named(QString::number(i), QStringLiteral("Item %1").arg(i));
        m.sortOrder = i;
        return m;
    }()));
    items().reload();
    MenuItems list = container->read(menuItemsProvider);
    // Rotating over reverse iterators moves the last element to the front: 0 1 2 3 4 becomes 4 0 1
    // 2 3.
    std::rotate(list.rbegin(), list.rbegin() + 1, list.rend());
    runTask(items().reorder(list));
    EXPECT_EQ(shownNames(), (QStringList{"Item 4", "Item 0", "Item 1", "Item 2", "Item 3"}));
    // The stored numbers must follow the new places: "Item 4" goes from 4 to 0 and "Item 0" from 0
    // to 1.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(container->read(menuItemsProvider)[i].sortOrder, int64_t(i));
}

TEST_F(MenuTest, AStoreErrorReachesTheCallerWithoutAReload) {
    runTask(items().add(NewMenuItem{.name = "Tea", .price = 20, .categoryId = "c1"}));
    // A copy, so renaming it does not touch the list, which must still say "Tea" after the failed
    // update.
    MenuItem tea = container->read(menuItemsProvider).front();
    tea.name = "Masala Tea";
    DatabaseService::menuItemsBox().close();
    EXPECT_ANY_THROW(runTask(items().update(tea)));
    EXPECT_EQ(shownNames(), QStringList{"Tea"});
}

// The search is not trimmed: "chicken " with its blank finds "Chicken Biryani" and not
// "Chicken65". Search and category must both match, so "biryani" finds 1 and 3, and "c2" leaves 3.
TEST(MenuFilter, NameOnlyAnyCaseTextAsTyped) {
    const std::vector<MenuItem> menu{named("1", "Chicken Biryani"), named("2", "Chicken65", "c2"),
                                     named("3", "Veg Biryani", "c2")};
    struct Case {
        const char *label;
        QString search;
        std::optional<QString> category;
        QStringList ids;
    } cases[] = {
        {"empty search keeps all in order", "", std::nullopt, {"1", "2", "3"}},
        {"lower case part finds upper-case name", "chicken b", std::nullopt, {"1"}},
        {"upper case search", "BIRYANI", std::nullopt, {"1", "3"}},
        {"a trailing blank is sought", "chicken ", std::nullopt, {"1"}},
        {"category narrows the matches", "biryani", QString("c2"), {"3"}},
        {"category alone", "", QString("c1"), {"1"}},
        {"no match", "dosa", std::nullopt, {}},
    };
    for (const Case &c : cases) {
        QStringList ids;
        for (const MenuItem &m : filterMenuItems(menu, c.search, c.category)) ids << m.id;
        EXPECT_EQ(ids, c.ids) << c.label;
    }
}

TEST_F(MenuTest, TheFilteredListFollowsSearchAndSelection) {
    runTask(items().add(NewMenuItem{.name = "Chicken Biryani", .price = 250, .categoryId = "c1"}));
    runTask(items().add(NewMenuItem{.name = "Tea", .price = 20, .categoryId = "c2"}));
    container->notifier(menuSearchQueryProvider).setState("CHICK");
    EXPECT_EQ(container->read(filteredMenuItemsProvider).size(), 1u);
    // The search has to be cleared first, because both filters apply together and "CHICK" within
    // "c2" would leave nothing.
    container->notifier(menuSearchQueryProvider).setState("");
    container->notifier(selectedCategoryProvider).setState(QString("c2"));
    ASSERT_EQ(container->read(filteredMenuItemsProvider).size(), 1u);
    EXPECT_EQ(container->read(filteredMenuItemsProvider).front().name, "Tea");
}

}  // namespace
