/*
 * Pins down how a menu price is chosen and how menu search orders its results. Prices go through a
 * chain of channel, parcel and base price, first for a plain item or add-on, then for a named
 * variation of an item. Search tries short codes for digit queries before ranking by initials and
 * names. Small tests of initials and meal labels sit between the two.
 */
#include "models/menu_pricing.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// All items built here share one id and name, since the price tests look only at the three price
// sources.
MenuItem item(double price, std::optional<double> parcelPrice = std::nullopt, ChannelPrices channels = {}) {
    MenuItem m;
    m.id = "i1";
    m.name = "Paneer Tikka";
    m.price = price;
    m.parcelPrice = parcelPrice;
    m.channelPrice = channels;
    return m;
}

struct PriceCase {
    const char *what;
    MenuItem item;
    std::optional<QString> channel;
    bool parcel;
    double expected;
};

// A channel price wins if it is above zero, then the parcel price if the order is a parcel and
// that price is above zero, then the base price. The channel asked for is trimmed but keeps its
// case, so "  talabat \t" gives 150 while "Talabat" falls through to 130 for a parcel. A blank
// channel is skipped even when the prices hold an empty key, here 99.
TEST(PriceForChannel, FollowsChannelThenParcelThenBasePrice) {
    const ChannelPrices talabat{{"talabat", 150}};
    const PriceCase cases[] = {
        {"dine-in base", item(120, 130), std::nullopt, false, 120},
        {"parcel price", item(120, 130), std::nullopt, true, 130},
        {"parcel price 0 falls back to base", item(120, 0), std::nullopt, true, 120},
        {"negative parcel price falls back", item(120, -5), std::nullopt, true, 120},
        {"no parcel price", item(120), std::nullopt, true, 120},
        {"channel price", item(120, 130, talabat), QString("talabat"), false, 150},
        {"channel trimmed", item(120, 130, talabat), QString("  talabat \t"), true, 150},
        {"channel key case-sensitive, dine-in", item(120, 130, talabat), QString("Talabat"), false, 120},
        {"channel key case-sensitive, parcel", item(120, 130, talabat), QString("Talabat"), true, 130},
        {"channel price 0 does not count", item(120, 130, {{"talabat", 0}}), QString("talabat"), true, 130},
        {"blank channel skipped", item(120, 130, {{"", 99}}), QString("   "), false, 120},
        {"other channel", item(120, 130, talabat), QString("deliveroo"), true, 130},
    };
    for (const PriceCase &c : cases) EXPECT_EQ(priceForChannel(c.item, c.channel, c.parcel), c.expected) << c.what;
}

TEST(PriceForChannel, AddOnsFollowTheSameSteps) {
    // The noon price of 0 does not count as a price, so a noon parcel costs the parcel price, 25.
    const AddOn cheese{"a1", "Cheese", 20, 25, {{"talabat", 24.5}, {"noon", 0}}};
    EXPECT_EQ(priceForChannel(cheese, std::nullopt, false), 20);
    EXPECT_EQ(priceForChannel(cheese, std::nullopt, true), 25);
    EXPECT_EQ(priceForChannel(cheese, QString(" talabat "), false), 24.5);
    EXPECT_EQ(priceForChannel(cheese, QString("noon"), true), 25);
    // The base price is the last step and is returned even at 0, so a free add-on stays free.
    const AddOn free{"a2", "Onion", 0, 0, {}};
    EXPECT_EQ(priceForChannel(free, std::nullopt, true), 0);
}

// A variation that is found replaces the item's base and parcel prices, but the item's channel
// price still applies where the variation has none: "Full" on talabat costs 250. The fallback
// serves only a named variation that is not found, and then it beats even the channel price:
// 175.5, not 250. Without a fallback such an order is priced as the plain item.
TEST(ResolvePrice, VariationPricesNeverUseTheItemsOwnPrices) {
    // 999 and 888 match no variation's price, so an item price leaking into a variation's result
    // is noticed.
    MenuItem m = item(999, 888, {{"talabat", 250}});
    m.variations = {MenuVariation{"v1", "Full", 200, 220, {}}, MenuVariation{"v2", "Half", 0, std::nullopt, {}},
                    MenuVariation{"v3", "Family", 300, 0, {{"talabat", 310}, {"noon", 0}}}};
    struct Case {
        const char *what;
        std::optional<QString> variation;
        std::optional<QString> channel;
        bool parcel;
        // Ignored when no variation is named: the last case passes 5 and still gets the item's
        // parcel price, 888.
        std::optional<double> fallback;
        double expected;
    } cases[] = {
        {"item-wide channel price", "Full", QString("talabat"), false, std::nullopt, 250},
        {"own parcel", "Full", std::nullopt, true, std::nullopt, 220},
        {"dine-in", "Full", std::nullopt, false, std::nullopt, 200},
        {"variation price 0 at dine-in stands", "Half", std::nullopt, false, std::nullopt, 0},
        {"variation price 0 parcel without parcel price", "Half", std::nullopt, true, std::nullopt, 0},
        {"variation's own channel price first", "Family", QString("talabat"), true, std::nullopt, 310},
        {"variation channel price 0, no item price for it", "Family", QString("noon"), true, std::nullopt, 300},
        {"variation parcel price 0 falls back", "Family", std::nullopt, true, std::nullopt, 300},
        {"unknown variation with fallback", "Large", QString("talabat"), true, 175.5, 175.5},
        {"unknown variation without fallback", "Large", std::nullopt, true, std::nullopt, 888},
        {"unknown variation, channel", "Large", QString("talabat"), true, std::nullopt, 250},
        {"name matched exactly", "full", std::nullopt, false, 1, 1},
        {"no variation named", std::nullopt, std::nullopt, true, 5, 888},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolvePrice(m, c.parcel, c.variation, c.channel, c.fallback), c.expected) << c.what;
}

// Names may repeat within an item, so the order of the variations decides the price: 200, not 300.
TEST(ResolvePrice, FirstVariationOfTheNameWins) {
    MenuItem m = item(10);
    m.variations = {MenuVariation{"v1", "Full", 200, {}, {}}, MenuVariation{"v2", "Full", 300, {}, {}}};
    EXPECT_EQ(resolvePrice(m, false, QString("Full")), 200);
}

// Words are split at runs of spaces, tabs and newlines, and blank text gives no initials.
// Lower-casing covers letters beyond ASCII, as "Ä" shows.
TEST(InitialsOf, FirstLetterOfEveryWordInLowerCase) {
    EXPECT_EQ(initialsOf("Chicken Tikka Masala"), "ctm");
    EXPECT_EQ(initialsOf("  Chicken \t Tikka\nMasala  "), "ctm");
    EXPECT_EQ(initialsOf(""), "");
    EXPECT_EQ(initialsOf("   "), "");
    EXPECT_EQ(initialsOf("Ärger Öl"), "äö");
}

// The meal name must match exactly, so "tiffin" passes through unchanged even for AE.
TEST(MealLabel, TiffinIsBreakfastOnlyInTheEmirates) {
    EXPECT_EQ(mealLabel("Tiffin", "AE"), "Breakfast");
    EXPECT_EQ(mealLabel("Tiffin", "IN"), "Tiffin");
    EXPECT_EQ(mealLabel("Lunch", "AE"), "Lunch");
    EXPECT_EQ(mealLabel("tiffin", "AE"), "tiffin");
}

// Sets just the fields that the search tests depend on; a missing code or Arabic name stays none.
MenuItem named(const QString &id, const QString &name, std::optional<QString> code = std::nullopt,
               std::optional<QString> nameAr = std::nullopt) {
    MenuItem m;
    m.id = id;
    m.name = name;
    m.shortCode = code;
    m.nameAr = nameAr;
    return m;
}

// Keeps the order of the results, so comparing ids checks the ranking as well as the matches.
QStringList idsOf(const std::vector<MenuItem> &items) {
    QStringList ids;
    for (const MenuItem &m : items) ids << m.id;
    return ids;
}

class RankSearchTest : public ::testing::Test {
protected:
    // The first code has spaces around it, so the exact match for "12" depends on trimming stored
    // codes too. "212" contains those digits but does not begin with them, and must stay out.
    std::vector<MenuItem> menu{
        named("code12", "Zeera Rice", " 12 "),
        named("code123", "Aloo Gobi", "123"),
        named("code212", "Butter Naan", "212"),
        named("ctm", "Chicken Tikka Masala"),
        named("hasctm", "Ctmx Special Bowl"),
        named("containsctm", "Spicy actm roll"),
        named("paneer", "Paneer Tikka"),
        named("pan", "Pan Fried Noodles"),
        named("arabic", "Hummus", std::nullopt, QString("حمص بالطحينة")),
        named("lowerPaneer", "paneer Butter"),
    };
};

// Lower scores come first. For " PaN " three names begin with the text and tie, so stored spelling
// decides: "Pan Fried" precedes "Paneer" because a space sorts before "e", and "paneer Butter"
// comes last for its small letter.
TEST_F(RankSearchTest, ScoresRankCodeInitialsNameAndArabicName) {
    struct Case {
        const char *query;
        QStringList expected;
    } cases[] = {
        // Exact code, then codes beginning with the digits; names are not looked at.
        {"12", {"code12", "code123"}},
        {"  123", {"code123"}},
        // No code begins with 9: the full ranking runs and finds nothing either.
        {"9", {}},
        // Initials (score 2) ahead of a name that begins with (3) or contains (4) the text.
        {"ctm", {"ctm", "hasctm", "containsctm"}},
        // Trimmed and lower-cased; equal scores sort by the name as stored (upper case first).
        {" PaN ", {"pan", "paneer", "lowerPaneer"}},
        {"tikka", {"ctm", "paneer"}},
        {"حمص", {"arabic"}},
        {"zzz", {}},
    };
    for (const Case &c : cases) EXPECT_EQ(idsOf(rankSearch(menu, c.query)), c.expected) << c.query;
}

// The same query changes its result once a code begins with the digit: "7" first finds "Pizza 7
// Cheese" by name, then only the item coded "70".
TEST_F(RankSearchTest, DigitsWithoutAMatchingCodeSearchNamesToo) {
    menu.push_back(named("inName", "Pizza 7 Cheese"));
    EXPECT_EQ(idsOf(rankSearch(menu, "7")), QStringList{"inName"});
    // A code match stops the search at the codes.
    menu.push_back(named("code7", "Tea", "70"));
    EXPECT_EQ(idsOf(rankSearch(menu, "7")), QStringList{"code7"});
}

TEST_F(RankSearchTest, ArabicNameCountsOnlyWhenNoLatinTestMatched) {
    // Replaces the fixture's menu so that no other item can match.
    menu = {named("latin", "Bowl x", std::nullopt, QString("x")),
            named("arabicOnly", "Soup", std::nullopt, QString("ax"))};
    // "latin" matches its name (score 4) before its Arabic name would give 5.
    EXPECT_EQ(idsOf(rankSearch(menu, "x")), (QStringList{"latin", "arabicOnly"}));
    // The Arabic test does not lower-case the query.
    menu = {named("ar", "Soup", std::nullopt, QString("abc"))};
    EXPECT_TRUE(rankSearch(menu, "ABC").empty());
}

TEST_F(RankSearchTest, BlankQueryScoresCodesOneAndOthersTwo) {
    // Listed out of order on purpose of the check: "Zed" leads through its code although its name
    // sorts last, and Alpha then precedes Beta by name.
    menu = {named("b", "Beta"), named("a", "Alpha"), named("coded", "Zed", "5")};
    EXPECT_EQ(idsOf(rankSearch(menu, "  ")), (QStringList{"coded", "a", "b"}));
}

TEST_F(RankSearchTest, WorksOnStoredItems) {
    std::vector<std::shared_ptr<MenuItem>> stored;
    for (const MenuItem &m : menu) stored.push_back(std::make_shared<MenuItem>(m));
    const auto found = rankSearch(stored, "12");
    // Stops the test here if the size is wrong, before found[0] is read.
    ASSERT_EQ(found.size(), 2u);
    // Same address, so the result shares the stored item instead of holding a copy.
    EXPECT_EQ(found[0].get(), stored[0].get());
}

}  // namespace
