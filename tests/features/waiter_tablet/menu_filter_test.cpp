/*
 * Checks two steps behind the waiter's menu grid. waiterFilteredMenu narrows a menu by category,
 * search text and meal period, and menuCardLook turns an item, its count in the cart, the order
 * type and a region into price text, badge and stepper. Results are reduced to their ids, so the
 * filter cases pin the order of the items as well as which ones are shown.
 */
#include "features/waiter_tablet/menu/menu_card_model.h"
#include "features/waiter_tablet/menu/waiter_menu.h"

#include "core/region/region_config.h"

#include <gtest/gtest.h>

using namespace features::waiter_tablet;

namespace {

MenuItem item(const QString &id, const QString &name, const QString &category, QStringList meals = {"Lunch"}) {
    MenuItem m;
    m.id = id;
    m.name = name;
    m.categoryId = category;
    m.mealTimes = meals;
    return m;
}

QStringList ids(const features::menu::MenuItems &items) {
    QStringList out;
    for (const MenuItem &m : items) out << m.id;
    return out;
}

}  // namespace

TEST(WaiterMenu, FiltersBySaleMealPeriodCategoryAndSearch) {
    MenuItem code = item("code", "Masala Dosa", "c1", {"Tiffin"});
    // The short code equals a search for "12", while the next item only has 12 inside its name.
    code.shortCode = QStringLiteral("12");
    MenuItem named = item("named", "Meals 12", "c2");
    MenuItem unavailable = item("off", "Dosa Off", "c1");
    unavailable.isAvailable = false;
    MenuItem soldOut = item("zero", "Dosa Zero", "c1");
    // Zero stock hides an item. The items that leave stock unset still show, so unset does not
    // count as sold out.
    soldOut.stock = 0;
    MenuItem tracked = item("some", "Dosa Some", "c1");
    tracked.stock = 3;
    MenuItem dinner = item("din", "Parotta", "c1", {"Tiffin", "Dinner"});
    MenuItem noMeals = item("none", "Water", "c1", {});
    const features::menu::MenuItems menu{code, named, unavailable, soldOut, tracked, dinner, noMeals};
    struct Case {
        const char *name;
        QString category, search;
        std::optional<QString> period;
        // In the "dosa" case "some" comes before "code" although the menu lists them the other way
        // round: "Dosa Some" starts with the search text, "Masala Dosa" only contains it.
        QStringList shown;
    } cases[] = {
        {"no period, all", "all", "", std::nullopt, {"code", "named", "some", "din", "none"}},
        {"lunch hides other meals and none", "all", "", QStringLiteral("Lunch"), {"named", "some"}},
        {"empty period is none", "c1", "", QStringLiteral(""), {"code", "some", "din", "none"}},
        {"code search wins alone", "c2", "12", QStringLiteral("Lunch"), {"code"}},
        {"search ignores period and category", "c2", "dosa", QStringLiteral("Dinner"), {"some", "code"}},
        {"blank search is no search", "c2", "   ", std::nullopt, {"named"}},
        {"a deleted category shows nothing", "gone", "", std::nullopt, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(waiterFilteredMenu(menu, c.category, c.search, c.period)), c.shown) << c.name;
}

TEST(WaiterMenu, CardShowsParcelPriceBadgeAndStepperOnlyWithoutSizes) {
    MenuItem plain = item("p", "Tea", "c");
    plain.price = 99.5;
    plain.parcelPrice = 120;
    MenuItem sized = item("s", "Curry", "c");
    sized.price = 0;
    sized.variations = {MenuVariation{.name = QStringLiteral("Half"), .price = 150}};
    const RegionConfig &india = RegionConfig::india();
    // 99.5 is shown rounded as ₹100, and a count of 0 gives neither badge nor stepper.
    MenuCardLook look = menuCardLook(plain, 0, OrderType::dining, india);
    EXPECT_EQ(look.price, QStringLiteral("₹100"));
    EXPECT_FALSE(look.badge);
    EXPECT_FALSE(look.stepper);
    look = menuCardLook(plain, 2, OrderType::parcel, india);
    EXPECT_EQ(look.price, QStringLiteral("₹120"));
    EXPECT_EQ(look.badge, QStringLiteral("2x"));
    EXPECT_TRUE(look.stepper);
    // The card shows the item's own price of 0, not the 150 of its size.
    look = menuCardLook(sized, 2, OrderType::dining, RegionConfig::uae());
    EXPECT_EQ(look.price, QStringLiteral("AED 0"));
    EXPECT_EQ(look.badge, QStringLiteral("2x"));
    EXPECT_FALSE(look.stepper) << "an item with sizes keeps offering ADD";
}
