// The cashier grid's rules over plain lists: what shows, what Enter adds, where a tap leads,
// the columns and the drag reorders on the full menu.

#include "features/cashier/order/current_order.h"
#include "features/cashier/screen/menu_grid_model.h"

#include <gtest/gtest.h>

namespace {

using namespace features::cashier;

// Fills in just an id, a name, a category and a price of 100. An item left like this counts as
// available, in stock and served at every meal, so a test sets only the field it is about.
MenuItem item(const QString &id, const QString &name, const QString &category = QStringLiteral("c1")) {
    MenuItem m;
    m.id = id;
    m.name = name;
    m.categoryId = category;
    m.price = 100;
    return m;
}

// The default emoji differs on purpose from the 🍽 that categoryEmoji falls back to, so a found
// category can be told apart from a missing one.
Category category(const QString &id, const QString &name, const QString &emoji = QStringLiteral("🍛")) {
    Category c;
    c.id = id;
    c.name = name;
    c.emoji = emoji;
    return c;
}

// Reduces a list to its ids in order, so comparing two results checks the sequence as well as the
// membership.
QStringList idsOf(const MenuList &items) {
    QStringList ids;
    for (const MenuItem &m : items) ids << m.id;
    return ids;
}
QStringList idsOf(const CategoryList &categories) {
    QStringList ids;
    for (const Category &c : categories) ids << c.id;
    return ids;
}

// c1: a (lunch only), b (sold out), d (popular, stock 2), e (unavailable); c2: f (dinner, code 12),
// g (code 125), h (code 31, popular); c3: k (dinner only).
struct Menu {
    MenuList items;
    CategoryList categories{category("c1", "Starters"), category("c2", "Mains"), category("c3", "Drinks")};
    Menu() {
        MenuItem a = item("a", "Aloo Tikki");
        // An item with no meal times passes under any meal, which is why g and h still show for
        // Lunch. This one names Lunch and f and k name Dinner, so the Lunch filter drops those
        // two.
        a.mealTimes = {QStringLiteral("Lunch")};
        MenuItem b = item("b", "Bhel");
        b.stock = 0;
        MenuItem d = item("d", "Dahi Puri");
        d.isPopular = true;
        // A low but non-zero stock still shows, unlike b, whose stock is 0.
        d.stock = 2;
        MenuItem e = item("e", "Egg Roll");
        e.isAvailable = false;
        MenuItem f = item("f", "Fish Curry", "c2");
        f.mealTimes = {QStringLiteral("Dinner")};
        f.shortCode = QStringLiteral("12");
        MenuItem g = item("g", "Ghee Rice", "c2");
        // 125 starts with f's whole code, 12, so a search for 12 hits both items and the order of
        // the hits can be checked. The 31 on h must stay out of that result.
        g.shortCode = QStringLiteral("125");
        MenuItem h = item("h", "Hyderabadi Biryani", "c2");
        h.shortCode = QStringLiteral("31");
        h.isPopular = true;
        MenuItem k = item("k", "Kokum Sherbet", "c3");
        k.mealTimes = {QStringLiteral("Dinner")};
        items = {a, b, d, e, f, g, h, k};
    }
};

// Items and rail are filtered separately. The meal decides the rail: under Lunch c3 goes because
// its one item, k, is served at Dinner, while c2 stays thanks to g and h. Selection and search
// leave the rail as it was, so the kokum case finds k although c3 has no tile.
TEST(MenuGridModelTest, VisibleListsFollowMealSelectionAndSearch) {
    const Menu menu;
    const std::optional<QString> none;
    struct Case {
        const char *label;
        std::optional<QString> meal;
        std::optional<QString> selection;
        QString search;
        QStringList items;
        QStringList rail;
    } cases[] = {
        {"all", none, none, "", {"a", "d", "f", "g", "h", "k"}, {"c1", "c2", "c3"}},
        {"category", none, QStringLiteral("c2"), "", {"f", "g", "h"}, {"c1", "c2", "c3"}},
        {"popular", none, kPopularSelection, "", {"d", "h"}, {"c1", "c2", "c3"}},
        {"lunch drops dinner-only items and empty categories",
         QStringLiteral("Lunch"),
         none,
         "",
         {"a", "d", "g", "h"},
         {"c1", "c2"}},
        {"a selected category hidden by the meal still filters",
         QStringLiteral("Lunch"),
         QStringLiteral("c3"),
         "",
         {},
         {"c1", "c2"}},
        {"search ignores rail and meal", QStringLiteral("Lunch"), QStringLiteral("c1"), "kokum", {"k"}, {"c1", "c2"}},
        {"digits look at short codes first", none, none, "12", {"f", "g"}, {"c1", "c2", "c3"}},
        {"digits without a code match search names", none, none, "9", {}, {"c1", "c2", "c3"}},
        {"initials", none, none, "hb", {"h"}, {"c1", "c2", "c3"}},
        {"sold out and unavailable never show", none, none, "bhel", {}, {"c1", "c2", "c3"}},
        {"blank search is no search", none, QStringLiteral("c3"), "   ", {"k"}, {"c1", "c2", "c3"}},
    };
    for (const Case &c : cases) {
        // A non-blank search replaces the meal and the selection as the filter. With Lunch and c1
        // chosen, "kokum" still returns k, whereas three spaces count as no search and leave the
        // c3 selection in force.
        const MenuGridView view = menuGridViewOf(menu.items, menu.categories, c.meal, c.selection, c.search);
        EXPECT_EQ(idsOf(view.items), c.items) << c.label;
        EXPECT_EQ(idsOf(view.rail), c.rail) << c.label;
    }
}

TEST(MenuGridModelTest, RailTapsToggleBackToAll) {
    // An empty optional stands for the whole menu, both as the current selection and as the tile
    // that was tapped.
    const std::optional<QString> all;
    EXPECT_EQ(railSelectionAfterTap(all, kPopularSelection), kPopularSelection);
    // Tapping the tile that is already selected clears the selection, for the popular tile just as
    // for a category.
    EXPECT_EQ(railSelectionAfterTap(kPopularSelection, kPopularSelection), all);
    EXPECT_EQ(railSelectionAfterTap(QStringLiteral("c1"), QStringLiteral("c2")), QStringLiteral("c2"));
    EXPECT_EQ(railSelectionAfterTap(QStringLiteral("c2"), QStringLiteral("c2")), all);
    EXPECT_EQ(railSelectionAfterTap(QStringLiteral("c2"), all), all);
}

// The lookup receives no meal or selection, so Enter can add an item the grid is not showing at
// that moment. Blank text gives no target, so Enter in an empty search box adds nothing, and the
// sold-out Bhel is not offered even when its name is typed in full.
TEST(MenuGridModelTest, EnterTakesTheTopHitOfTheWholeMenu) {
    const Menu menu;
    struct Case {
        QString search;
        std::optional<QString> item;
    } cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"zzz", std::nullopt},
        {"12", QStringLiteral("f")},  // the exact code before the longer one
        {"kokum", QStringLiteral("k")},
        {"bhel", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<MenuItem> top = quickAddTarget(menu.items, c.search);
        // The hit is turned into an optional id, so that finding nothing and finding the wrong
        // item are both caught by one comparison.
        EXPECT_EQ(top ? std::optional<QString>(top->id) : std::nullopt, c.item) << c.search.toStdString();
    }
}

// What an item still needs settled decides the step: variations come first, then add-ons, and a
// plain item goes to the dial pad or, with fast add, straight into the cart. Fast add does not
// skip the picker for an item with variations.
TEST(MenuGridModelTest, TapAndEnterSteps) {
    MenuItem plain = item("p", "Plain");
    MenuItem sized = plain;
    sized.variations = {MenuVariation{"v1", "Half", 50, std::nullopt, {}}};
    MenuItem extras = plain;
    extras.addOns = {AddOn{"x", "Cheese", 10, std::nullopt, {}}};
    MenuItem both = sized;
    // With both kinds of choice present the variation picker has to win, since both steps would
    // otherwise be possible.
    both.addOns = extras.addOns;
    struct Case {
        MenuItem item;
        bool fastAdd;
        AddStep tap;
    } cases[] = {
        {plain, false, AddStep::dialPad},        {plain, true, AddStep::addNow},
        {sized, true, AddStep::variationPicker}, {extras, false, AddStep::addOnsPicker},
        {both, false, AddStep::variationPicker},
    };
    for (const Case &c : cases) EXPECT_EQ(tapStepFor(c.item, c.fastAdd), c.tap) << c.item.id.toStdString();
    // Enter ignores fast add: a plain item is added at once.
    EXPECT_EQ(enterStepFor(plain), AddStep::addNow);
    EXPECT_EQ(enterStepFor(extras), AddStep::addOnsPicker);
}

TEST(MenuGridModelTest, ComboNamesInstructionsAndEmoji) {
    const Menu menu;
    MenuItem combo = item("combo", "Thali");
    combo.isCombo = true;
    // The names come back in the order of these ids, not in menu order: h is listed before a
    // although a comes first in the menu. An id with no menu item, such as "gone", is skipped
    // without leaving a blank.
    combo.comboItemIds = {QStringLiteral("h"), QStringLiteral("gone"), QStringLiteral("a")};
    EXPECT_EQ(comboComponentNames(combo, menu.items), (QStringList{"Hyderabadi Biryani", "Aloo Tikki"}));
    // The ids are still set here, so the empty result shows that the isCombo flag alone switches
    // the names off.
    combo.isCombo = false;
    EXPECT_TRUE(comboComponentNames(combo, menu.items).isEmpty());

    // Works on a copy, because the menu is const and the emoji checks below need the same
    // categories.
    CategoryList categories = menu.categories;
    categories[1].instructions = {QStringLiteral("Less Gravy")};
    EXPECT_EQ(categoryInstructions("c2", categories), QStringList{"Less Gravy"});
    EXPECT_TRUE(categoryInstructions("missing", categories).isEmpty());
    EXPECT_EQ(categoryEmoji("c1", categories), QStringLiteral("🍛"));
    EXPECT_EQ(categoryEmoji("missing", categories), QStringLiteral("🍽"));
}

// Each width limit is tested from both sides. A tablet goes from 4 to 5 columns at exactly 540 and
// to 6 at 660, and stays at 6 even at 1200. Without the tablet flag 402 still gives 3 columns,
// 402.5 gives 4, and 600 gives no more.
TEST(MenuGridModelTest, ColumnsFollowTheWidth) {
    struct Case {
        double width;
        bool tablet;
        int columns;
    } cases[] = {
        {300, true, 4},  {539, true, 4},  {540, true, 5},  {659, true, 5},    {660, true, 6},
        {1200, true, 6}, {200, false, 3}, {402, false, 3}, {402.5, false, 4}, {600, false, 4},
    };
    for (const Case &c : cases) EXPECT_EQ(gridColumns(c.width, c.tablet), c.columns) << c.width << " " << c.tablet;
}

TEST(MenuGridModelTest, ReorderInAFilteredViewMovesWithinTheFullMenu) {
    const Menu menu;  // a b d e f g h k
    struct Case {
        QString dragged;
        QString target;
        QStringList order;
    } cases[] = {
        // Within category c2 (f g h): h onto f lands before f; hidden items keep their order.
        {"h", "f", {"a", "b", "d", "e", "h", "f", "g", "k"}},
        // Dragged down: it takes the target's old index, so it lands after it.
        {"d", "g", {"a", "b", "e", "f", "g", "d", "h", "k"}},
        {"a", "k", {"b", "d", "e", "f", "g", "h", "k", "a"}},
    };
    for (const Case &c : cases) {
        // The dragged item is removed and put back at the index the target had before the removal.
        // For d onto g that index is 5: without d the list is a b e f g h k, and inserting at 5
        // puts d between g and h.
        const std::optional<MenuList> out = reorderedMenu(menu.items, c.dragged, c.target);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(idsOf(*out), c.order) << c.dragged.toStdString() << "->" << c.target.toStdString();
    }
    // An id missing from the menu on either side gives no list at all, so a caller can tell a
    // refused move from a reordered menu.
    EXPECT_FALSE(reorderedMenu(menu.items, "a", "missing").has_value());
    EXPECT_FALSE(reorderedMenu(menu.items, "missing", "a").has_value());
}

// The slot is a gap between rail tiles, while the result is an order of the full list. A move to
// the right first lowers the slot by one, because the dragged tile leaves its place. From 0 to
// slot 2 becomes rail tile 1, c3, whose full index is 2, so c1 lands there and the hidden c2 moves
// up.
TEST(MenuGridModelTest, CategoryMovesComeAsRailSlots) {
    const CategoryList full{category("c1", "A"), category("c2", "B"), category("c3", "C"), category("c4", "D")};
    // The rail under a meal period shows only c1, c3, c4.
    const CategoryList rail{full[0], full[2], full[3]};
    struct Case {
        int from;
        int slot;
        QStringList order;
    } cases[] = {
        {0, 3, {"c2", "c3", "c4", "c1"}},  // past the end: the last tile
        {0, 2, {"c2", "c3", "c1", "c4"}},  // lowered by one: onto c3's place
        {2, 0, {"c4", "c1", "c2", "c3"}},
        {1, 1, {"c1", "c2", "c3", "c4"}},  // dropped in place: the same order written again
    };
    for (const Case &c : cases) {
        const std::optional<CategoryList> out = reorderedCategories(full, rail, c.from, c.slot);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(idsOf(*out), c.order) << c.from << "->" << c.slot;
    }
    // A start index beyond the three rail tiles yields no list.
    EXPECT_FALSE(reorderedCategories(full, rail, 5, 0).has_value());
}

TEST(MenuGridModelTest, BadgeCountsOnlyTheActiveSet) {
    CurrentOrder cart;
    BillItem a;
    a.menuItemId = QStringLiteral("a");
    a.quantity = 2;
    // The note makes this a second cart line of the same menu item, so the badge has to add up
    // lines by item id: 2 + 1 = 3.
    BillItem a2 = a;
    a2.note = QStringLiteral("no onion");
    a2.quantity = 1;
    cart.parcelSets = {ParcelSet{{a, a2}, 3}, ParcelSet{{a}, 1}};
    EXPECT_EQ(quantityInActiveSet(cart, "a"), 3);  // the multiplier is not counted
    cart.activeSetIndex = 1;
    EXPECT_EQ(quantityInActiveSet(cart, "a"), 2);
    EXPECT_EQ(quantityInActiveSet(cart, "b"), 0);
}

}  // namespace
