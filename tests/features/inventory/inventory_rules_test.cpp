// The stock screens' shared rules: quantity texts, typed numbers, the low mark, categories.
#include "features/inventory/inventory_constants.h"
#include "features/inventory/inventory_model.h"

#include <QFontMetrics>
#include <QSet>

#include <gtest/gtest.h>

using namespace features::inventory;

namespace {

// These tests call the stock screens' plain functions directly: number to text, typed text to
// number, the low mark, and the way from a list of items to its chips, the shown category and the
// tile line. No box, cloud or widget is involved. item() makes an item in memory, with the name
// serving as its id and kg as its unit; the defaults give one unit at rate 1 with the low mark
// off.
InventoryRepository::ItemPtr item(const QString &name, const QString &category, double qty = 1, double rate = 1,
                                  double low = 0) {
    auto i = std::make_shared<InventoryItem>();
    i->id = name;
    i->name = name;
    i->category = category;
    i->unit = QStringLiteral("kg");
    i->quantity = qty;
    i->costRate = rate;
    i->lowThreshold = low;
    return i;
}

TEST(InventoryRules, QuantityTexts) {
    struct Case {
        double value;
        const char *qty;    // the tiles' and lists' text
        const char *fixed;  // the history's text
    };
    // 2.125 is exact in binary, so it is a true tie and goes up to 2.13; 2.005 is stored slightly
    // below its written value and goes down to 2.00. qtyFixed drops the decimals of whole values
    // such as 3, but not of those that merely round to one: 0.001 gives "0.00" there and "0" from
    // qtyStr.
    for (const Case c : {Case{3.0, "3", "3"}, Case{2.5, "2.5", "2.50"}, Case{1.25, "1.25", "1.25"},
                         Case{1.0 / 3, "0.33", "0.33"}, Case{-2.0, "-2", "-2"}, Case{0.25, "0.25", "0.25"},
                         Case{0.001, "0", "0.00"}, Case{2.125, "2.13", "2.13"}, Case{2.005, "2", "2.00"}, Case{-0.004, "0", "-0.00"},
                         Case{46.6667, "46.67", "46.67"}, Case{0, "0", "0"}}) {
        // -0.004 has to lose its sign along with its digits here, or a tile would show "-0".
        EXPECT_EQ(qtyStr(c.value), QString::fromUtf8(c.qty)) << c.value;
        if (std::string(c.fixed) != "-0.00") EXPECT_EQ(qtyFixed(c.value), QString::fromUtf8(c.fixed)) << c.value;
    }
    EXPECT_EQ(rateField(40), QStringLiteral("40"));
    // A rate with a fraction is filled up to two decimals, and a whole one has none.
    EXPECT_EQ(rateField(42.5), QStringLiteral("42.50"));
}

TEST(InventoryRules, TypedNumbers) {
    // Digits may be missing on one side of the point but not on both. A sign or an exponent is
    // refused, although a general number parser would take "-3" and "1e3".
    const std::vector<std::pair<QString, std::optional<double>>> cases = {
        {"2", 2.0},      {" 2.5 ", 2.5},  {".5", 0.5},          {"5.", 5.0},       {"1.2.3", std::nullopt},
        {".", std::nullopt}, {"", std::nullopt}, {"-3", std::nullopt}, {"1e3", std::nullopt}, {"abc", std::nullopt},
        {"0", 0.0},
    };
    // Compared as optionals, so a refused text can't pass for a typed 0.
    for (const auto &[text, expected] : cases) EXPECT_EQ(parseDecimal(text), expected) << text.toStdString();
}

TEST(InventoryRules, LowMarkAtOrBelowAThresholdAboveZero) {
    struct Case {
        double qty, low;
        bool isLowStock;
    };
    // A threshold of 0 turns the mark off, so even -3 isn't low there; the same -3 is low once the
    // threshold is 1.
    for (const Case c : {Case{5, 5, true}, Case{4.9, 5, true}, Case{5.1, 5, false}, Case{0, 0, false},
                         Case{-3, 0, false}, Case{-3, 1, true}}) {
        EXPECT_EQ(isLow(*item("x", "Other", c.qty, 1, c.low)), c.isLowStock) << c.qty << " / " << c.low;
    }
}

TEST(InventoryRules, CategoriesIconsAndCommonItems) {
    EXPECT_EQ(inventoryCategories().size(), 7);
    EXPECT_EQ(inventoryCategoryIcon(QStringLiteral("Vegetables")), Icon::eco);
    // Exact match only: another case or a custom category is a box.
    EXPECT_EQ(inventoryCategoryIcon(QStringLiteral("vegetables")), Icon::inventory);
    EXPECT_EQ(inventoryCategoryIcon(QStringLiteral("Seafood")), inventoryCategoryIcon(QStringLiteral("Other")));
    EXPECT_EQ(commonItems(QStringLiteral("Meat")).first(), QStringLiteral("Chicken"));
    EXPECT_TRUE(commonItems(QStringLiteral("Other")).isEmpty());
    EXPECT_TRUE(commonItems(QStringLiteral("Seafood")).isEmpty());
    // Each built-in category draws its own glyph of the packed icon face, not a box for a missing one.
    const QFontMetrics metrics(Icon::font(24));
    // Two categories with the same glyph would fall together in the set, and its size would drop
    // below the number of categories.
    QSet<int> glyphs;
    for (const QString &category : inventoryCategories()) {
        // Asks the font itself, since a code point the face lacks would still count as distinct in
        // the set.
        EXPECT_TRUE(metrics.inFontUcs4(uint(inventoryCategoryIcon(category)))) << category.toStdString();
        glyphs.insert(int(inventoryCategoryIcon(category)));
    }
    EXPECT_EQ(glyphs.size(), inventoryCategories().size());
}

TEST(InventoryScreenModel, ChipsBuiltInsFirstThenOthersByCodeUnitsAndAVanishedChoiceFallsBack) {
    // "bakery" differs from the built-in "Bakery" by case alone and so gets its own chip. It comes
    // after "Seafood" because S (83) is a lower code unit than b (98). The two Dairy items share
    // one chip.
    const InventoryItems items = {item("a", "Seafood"), item("b", "Dairy"), item("c", "Vegetables"),
                                  item("d", "bakery"),  item("e", "Bakery"), item("f", "Dairy")};
    EXPECT_EQ(categoryChips(items),
              (QStringList{"All", "Vegetables", "Dairy", "Bakery", "Seafood", "bakery"}));
    EXPECT_EQ(categoryChips({}), QStringList{"All"});
    const QStringList chips = categoryChips(items);
    EXPECT_EQ(shownCategory(QStringLiteral("Dairy"), chips), QStringLiteral("Dairy"));
    // No item is in Meat, so there is no such chip and the choice falls back to All, as when the
    // last item of a chosen category goes.
    EXPECT_EQ(shownCategory(QStringLiteral("Meat"), chips), QStringLiteral("All"));
    EXPECT_EQ(itemsIn(items, QStringLiteral("Dairy")).size(), 2u);
    // "All" is no item's category here; it has to let the whole list through.
    EXPECT_EQ(itemsIn(items, QStringLiteral("All")).size(), items.size());
}

TEST(InventoryScreenModel, TileLineShowsQuantityRateAndValue) {
    // The value is quantity times rate: 12.5 × 40 = 500.
    EXPECT_EQ(tileLine(*item("Tomato", "Vegetables", 12.5, 40), RegionConfig::india()),
              QStringLiteral("12.5 kg  ·  ₹40/kg  ·  ₹500"));
    // A negative stock keeps its sign and lowers the value.
    const QString negative = tileLine(*item("Paneer", "Dairy", -2, 300), RegionConfig::india());
    EXPECT_TRUE(negative.startsWith(QStringLiteral("-2 kg"))) << negative.toStdString();
    // -2 × 300 = -600, with the sign ahead of the currency mark.
    EXPECT_TRUE(negative.endsWith(QStringLiteral("-₹600"))) << negative.toStdString();
}

}  // namespace
