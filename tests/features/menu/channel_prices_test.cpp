// The online prices sheet's rules: fill, split, summary, merge and the rows it shows.
#include "features/menu/channel_prices.h"
#include "features/menu/item_options.h"

#include <gtest/gtest.h>

namespace {

using namespace features::menu;

// Gives each channel an empty price text, so a form starts with all its channel fields present but
// blank. Channels that are not named in the commissions have no rate entry.
ItemFormState formWith(QStringList channels, QHash<QString, double> commissions = {}) {
    ItemFormState f;
    f.partnerChannels = std::move(channels);
    f.commissions = std::move(commissions);
    for (const QString &c : f.partnerChannels) f.channelCtrls.insert(c, QString());
    return f;
}

// addVariation appends the row and its id, and that id keys all the text maps. The row is read
// from the back of the list, so nothing may be appended in between. The returned id lets a test
// reach the row's channel texts through chKey.
QString addSize(ItemFormState &f, const QString &name, const QString &price, const QString &parcel = {}) {
    addVariation(f);
    const QString id = f.variations.back().id;
    f.varNameCtrls[id] = name;
    f.varPriceCtrls[id] = price;
    f.varParcelCtrls[id] = parcel;
    return id;
}

QString addExtra(ItemFormState &f, const QString &name, const QString &price) {
    addAddOn(f);
    const QString id = f.addOns.back().id;
    f.addOnNameCtrls[id] = name;
    f.addOnPriceCtrls[id] = price;
    return id;
}

TEST(CommissionPrice, QuarterRoundingOfTheGrossedUpFallback) {
    // Worked for 200 at 15 percent: 200 / 0.85 is 235.294, times 4 is 941.18, rounded 941, and a
    // quarter of that is 235.25. A base of 0 has no price, nor does a rate of 100 or more, where
    // the divisor becomes zero or negative.
    struct Case {
        double base, rate;
        std::optional<double> price;
    } cases[] = {
        {200, 15, 235.25}, {200, 20, 250},    {180, 22.5, 232.25}, {100, 10, 111},  // 111.11 -> 444.44/4
        {0, 15, std::nullopt}, {200, 100, std::nullopt}, {200, 150, std::nullopt}, {1, 0, 1},
        // 79.9 / 0.8 * 4 is exactly 399.5: the half goes up.
        {79.9, 20, 100},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(commissionPrice(c.base, c.rate), c.price) << c.base << " at " << c.rate;
        // Cases without a price skip the formula, which would divide by zero at a rate of 100.
        if (c.price) {
            // The computation as written, in doubles.
            EXPECT_EQ(*c.price, std::round(c.base / (1 - c.rate / 100) * 4) / 4);
        }
    }
    // Whole amounts are written without decimals and others with two, so 199.5 gains a trailing
    // zero.
    EXPECT_EQ(moneyText(235.25), "235.25");
    EXPECT_EQ(moneyText(250), "250");
    EXPECT_EQ(moneyText(199.5), "199.50");
}

TEST(FillEmpty, WritesOnlyBlankTargetsOfTheSelectedChannel) {
    ItemFormState f = formWith({"talabat", "careem"}, {{"talabat", 15}});
    f.priceCtrl = "200";
    fillEmpty(f, "talabat");
    EXPECT_EQ(f.channelCtrls["talabat"], "235.25");
    EXPECT_EQ(f.channelCtrls["careem"], "");

    f.channelCtrls["talabat"] = "240";
    // Once there is a parcel price it becomes the base instead of the counter price: 220 / 0.85 is
    // 258.82, which rounds to the quarter 258.75. The first fill below leaves the field alone
    // since 240 is already there.
    f.parcelCtrl = "220";
    fillEmpty(f, "talabat");
    EXPECT_EQ(f.channelCtrls["talabat"], "240") << "a price above 0 stays";

    f.channelCtrls["talabat"] = "abc";
    fillEmpty(f, "talabat");
    EXPECT_EQ(f.channelCtrls["talabat"], "258.75") << "unreadable counts as blank; parcel 220 is the base";
}

TEST(FillEmpty, WithSizesFillsEverySizeAndExtraButNotTheItemsOwnField) {
    // At 20 percent each base is divided by 0.8: 150 gives 187.50, the parcel price 80 gives 100
    // and the extra's 20 gives 25.
    ItemFormState f = formWith({"talabat"}, {{"talabat", 20}});
    f.priceCtrl = "100";
    const QString half = addSize(f, "Half", "150");
    const QString unpriced = addSize(f, "Quarter", "0", "80");  // blocked, still filled from its parcel price
    const QString cheese = addExtra(f, "", "20");               // unnamed, still filled
    fillEmpty(f, "talabat");
    EXPECT_EQ(f.varChannelCtrls[chKey(half, "talabat")], "187.50");
    EXPECT_EQ(f.varChannelCtrls[chKey(unpriced, "talabat")], "100");
    EXPECT_EQ(f.addOnChannelCtrls[chKey(cheese, "talabat")], "25");
    // With sizes on the form, a price in the item's own channel field reads as one price for all
    // sizes, so the fill leaves that field blank.
    EXPECT_EQ(f.channelCtrls["talabat"], "");
}

TEST(SplitIntoSizes, MovesTheOnePriceOntoReadySizesOnly) {
    ItemFormState f = formWith({"talabat"});
    const QString half = addSize(f, "Half", "150");
    const QString full = addSize(f, "Full", "250");
    const QString blocked = addSize(f, "Family", "0");
    const QString own = addSize(f, "Own", "300");
    // This size already has its own channel price, so the split must not overwrite it with 199.
    f.varChannelCtrls[chKey(own, "talabat")] = "320";
    f.channelCtrls["talabat"] = "199";
    EXPECT_EQ(onePriceForAllSizes(f, "talabat"), 199);
    EXPECT_TRUE(splitIntoSizes(f, "talabat"));
    EXPECT_EQ(f.varChannelCtrls[chKey(half, "talabat")], "199");
    EXPECT_EQ(f.varChannelCtrls[chKey(full, "talabat")], "199");
    EXPECT_EQ(f.varChannelCtrls[chKey(blocked, "talabat")], "");
    EXPECT_EQ(f.varChannelCtrls[chKey(own, "talabat")], "320");
    EXPECT_EQ(f.channelCtrls["talabat"], "");
    EXPECT_FALSE(onePriceForAllSizes(f, "talabat"));
    // Half, Full and Own now have a channel price. Family was passed over because its counter
    // price is 0, but it still counts in the total, hence 3 of 4.
    EXPECT_EQ(onlinePriceSummary(f), "Talabat 3/4");

    ItemFormState none = formWith({"talabat"});
    // The only size has no name, so no row can take the price. The split then returns false and
    // leaves 99.5 where it was, since clearing the field would lose the price.
    const QString unnamed = addSize(none, "", "150");
    none.channelCtrls["talabat"] = "99.5";
    EXPECT_FALSE(splitIntoSizes(none, "talabat"));
    EXPECT_EQ(none.channelCtrls["talabat"], "99.5") << "nothing written: the warning stays";
    EXPECT_EQ(none.varChannelCtrls[chKey(unnamed, "talabat")], "");
}

TEST(OnlinePriceSummary, CasesOfSizesExtrasAndChannels) {
    {
        ItemFormState f = formWith({"talabat", "deliveroo"});
        EXPECT_EQ(onlinePriceSummary(f), "Not set — partners charge your counter price");
        const QString a = addExtra(f, "Cheese", "20");
        addExtra(f, "Mayo", "10");
        f.channelCtrls["talabat"] = "250";
        f.addOnChannelCtrls[chKey(a, "talabat")] = "25";
        // Without sizes the item's own price is one row and each extra another, three in all.
        // Talabat has the item price and Cheese filled and lacks Mayo.
        EXPECT_EQ(onlinePriceSummary(f), "Talabat 2/3  ·  Deliveroo 0/3");
    }
    {
        ItemFormState f = formWith({"eateasy", "munchon"});
        addSize(f, "Half", "150");
        addSize(f, "", "0");  // blocked rows count
        // With sizes present, a text in the item's own field replaces the count for that channel.
        // The other channel has no such text and counts its two sizes.
        f.channelCtrls["eateasy"] = "199";
        EXPECT_EQ(onlinePriceSummary(f), "EatEasy one price for all sizes  ·  Munch:On 0/2");
    }
}

TEST(MergedChannelPrices, FieldsSetOrRemoveAndOthersStay) {
    const ChannelPrices stored{{"talabat", 200}, {"careem", 180}, {"noon", 150}};
    const QHash<QString, QString> fields{{"talabat", " 210.5 "}, {"careem", ""}, {"deliveroo", "abc"}};
    // The trimmed 210.5 replaces 200, and the blank careem field removes the stored 180. The
    // unreadable deliveroo text adds nothing, and smiles has neither a field nor a stored price.
    // Noon is not in the channel list, so its 150 is carried over untouched.
    const ChannelPrices merged =
        mergedChannelPrices(stored, {"talabat", "careem", "deliveroo", "smiles"},
                            [&](const QString &c) -> std::optional<QString> {
                                // No field at all is told apart from a blank one: nullopt gives
                                // the merge nothing to act on, while an empty text removes the
                                // stored price.
                                if (!fields.contains(c)) return std::nullopt;
                                return fields.value(c);
                            });
    EXPECT_EQ(merged, (ChannelPrices{{"talabat", 210.5}, {"noon", 150}}));
}

TEST(OnlinePriceRows, LabelsFallbacksAndBlockedReasons) {
    ItemFormState f = formWith({"talabat"});
    f.priceCtrl = "200";
    // A parcel price of 0 counts as not set, so the fallback is the counter price 200.
    f.parcelCtrl = "0";
    auto rows = onlinePriceRows(f, "talabat");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].label, "Price");
    EXPECT_EQ(rows[0].fallback, 200);

    addSize(f, "  Half ", "150", "160");
    addSize(f, "", "100");
    addExtra(f, "", "");
    // The rows are built from the form as it stands, so they are asked for again after sizes and
    // extras were added. Two headings, two sizes and one extra make five, and the single "Price"
    // row is gone.
    rows = onlinePriceRows(f, "talabat");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].label, "SIZES");
    EXPECT_EQ(rows[1].label, "Half");
    EXPECT_EQ(rows[1].fallback, 160);
    EXPECT_FALSE(rows[1].blockedReason);
    EXPECT_EQ(rows[2].label, "Unnamed size");
    // This size has a counter price of 100 but no name, and that alone blocks it. An extra needs
    // only its name, as the last row shows.
    EXPECT_EQ(rows[2].blockedReason, "name + counter price first");
    EXPECT_EQ(rows[3].label, "EXTRAS");
    EXPECT_EQ(rows[4].label, "Unnamed extra");
    EXPECT_EQ(rows[4].blockedReason, "name it first");
    // The text is written to the form and read back through the same row, so a changed price needs
    // no new list of rows.
    setPriceRowText(f, rows[1], "175");
    EXPECT_EQ(priceRowText(f, rows[1]), "175");

    EXPECT_EQ(onlinePricesTitle({"instashop"}), "InstaShop prices");
    EXPECT_EQ(onlinePricesTitle({"talabat", "noon"}), "Online prices");
    EXPECT_EQ(fillButtonText(15), "Fill empty at +15% commission");
    EXPECT_EQ(fillButtonText(17.5), "Fill empty at +17.5% commission");
    // At a rate of 0 there is no commission to add, so there is no button text.
    EXPECT_FALSE(fillButtonText(0));
}

}  // namespace
