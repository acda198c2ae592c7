/*
 * Checks the logic behind the loyalty settings page without any widgets. Stored settings become a
 * draft, the draft is edited, and from it come the save error, the values to store, and the
 * warnings and help texts. Warnings compare the draft with the stored settings, so those tests
 * build both from the same start and then change one thing. The expected texts carry worked
 * amounts, so a change of rounding, grouping or wording shows up here.
 */
#include "features/loyalty/loyalty_settings_model.h"

#include "core/region/region_config.h"

#include <gtest/gtest.h>

using namespace features::loyalty;

namespace {

MenuItem item(const QString &id, const QString &name, double price) {
    MenuItem made;
    made.id = id;
    made.name = name;
    made.price = price;
    return made;
}

// Points switched on with everything fixed except the rate, so two results differ only in the
// money per point.
RestaurantSettings pointsOn(double moneyPerPoint) {
    RestaurantSettings settings;
    settings.loyaltyScheme = QStringLiteral("points");
    settings.loyaltyPointsNeeded = 500;
    settings.loyaltyMoneyPerPoint = moneyPerPoint;
    settings.loyaltyRewardValue = 10;
    return settings;
}

TEST(LoyaltySettingsModel, aRestaurantThatNeverUsedLoyaltyOpensWithTheDefaults) {
    const LoyaltyDraft draft = draftOf(RestaurantSettings{});
    EXPECT_FALSE(draft.on);
    EXPECT_FALSE(draft.points);
    // The draft is off and still carries usable targets, so switching a scheme on later needs no
    // further input.
    EXPECT_EQ(draft.needed, 10);
    EXPECT_EQ(draft.pointsNeeded, 500);
    EXPECT_EQ(draft.moneyPerPoint, 1);
    EXPECT_EQ(draft.headStart, 2);
    EXPECT_EQ(draft.expiry, 60);
    EXPECT_TRUE(draft.receiptQr);
}

TEST(LoyaltySettingsModel, switchingSchemeMovesOnlyAHeadStartThatDoesNotFit) {
    struct Case {
        bool toPoints;
        int headStart;
        int expected;
    };
    // The pairs sit on the limits. Going to points, 9 falls to 0 while 10 stays; going to stamps,
    // 6 falls back to 2 while 5 stays.
    for (const Case &c : {Case{true, 2, 0}, Case{true, 9, 0}, Case{true, 10, 10}, Case{false, 50, 2},
                          Case{false, 6, 2}, Case{false, 5, 5}}) {
        LoyaltyDraft draft;
        // The draft starts on the opposite scheme, so each case is a real switch.
        draft.points = !c.toPoints;
        draft.headStart = c.headStart;
        chooseScheme(draft, c.toPoints);
        EXPECT_EQ(draft.points, c.toPoints);
        EXPECT_EQ(draft.headStart, c.expected) << c.toPoints << " from " << c.headStart;
    }
}

TEST(LoyaltySettingsModel, savingSwitchedOffStoresNoTargetButKeepsTheChoices) {
    LoyaltyDraft draft = draftOf(RestaurantSettings{});
    draft.earnIds = {QStringLiteral("tea")};
    draft.rewardItemId = QStringLiteral("samosa");
    // Nothing is checked while the scheme is off: the menu is empty here and the picked items
    // cannot be found, yet saving is allowed.
    EXPECT_EQ(loyaltySaveError(draft, {}), std::nullopt);
    const LoyaltyChoice choice = choiceOf(draft);
    // A target of zero is how "off" is stored, so both targets are cleared while the items, scheme
    // and head start survive for the next time.
    EXPECT_EQ(choice.stampsNeeded, 0);
    EXPECT_EQ(choice.pointsNeeded, 0);
    EXPECT_EQ(choice.earnItemIds, QStringList{QStringLiteral("tea")});
    EXPECT_EQ(choice.rewardItemId, QStringLiteral("samosa"));
    EXPECT_EQ(choice.scheme, QStringLiteral("stamps"));
    EXPECT_EQ(choice.headStart, 2);
    EXPECT_EQ(savedMessage(draft), QStringLiteral("Stamp card is OFF"));

    draft.on = true;
    draft.points = true;
    draft.rewardValue = 15;
    const LoyaltyChoice points = choiceOf(draft);
    // The 500 comes from the draft's default, untouched by the earlier save while off. Only the
    // chosen scheme gets a target, so the stamps stay at zero.
    EXPECT_EQ(points.pointsNeeded, 500);
    EXPECT_EQ(points.stampsNeeded, 0);
    EXPECT_EQ(points.rewardValue, 15);
    EXPECT_EQ(savedMessage(draft), QStringLiteral("Points is ON"));
}

TEST(LoyaltySettingsModel, saveErrorsStopAnIncompleteScheme) {
    const std::vector<MenuItem> menu{item("tea", "Karak", 2), item("shawarma", "Shawarma", 0)};
    LoyaltyDraft draft;
    draft.on = true;
    draft.points = true;
    // No reward value has been set. The items are missing too, but the points scheme does not ask
    // for them.
    EXPECT_EQ(loyaltySaveError(draft, menu),
              QStringLiteral("Set what the reward is worth — how much comes off the bill when the customer claims it."));
    draft.points = false;
    EXPECT_EQ(loyaltySaveError(draft, menu), QStringLiteral("Pick the items that earn a stamp and the free reward."));
    draft.earnIds = {QStringLiteral("tea")};
    // This item exists with a price of 0, which counts as having no price of its own.
    draft.rewardItemId = QStringLiteral("shawarma");
    EXPECT_EQ(loyaltySaveError(draft, menu), QStringLiteral("\"Shawarma\" has no price of its own. Pick a reward with "
                                                            "a plain price, not one priced only by size."));
    // An id that is not on the menu has no name to quote, so the message begins with a general
    // wording instead.
    draft.rewardItemId = QStringLiteral("gone");
    EXPECT_TRUE(loyaltySaveError(draft, menu)->startsWith(QStringLiteral("That item has no price")));
    // The same item may both earn the stamp and be the reward.
    draft.rewardItemId = QStringLiteral("tea");
    EXPECT_EQ(loyaltySaveError(draft, menu), std::nullopt);
}

TEST(LoyaltySettingsModel, schemeWarningCountsFullCardsOnlyWhenTheStoredSchemeDiffers) {
    const RestaurantSettings stored = pointsOn(1);
    LoyaltyDraft draft = draftOf(stored);
    // Three full cards alone give no warning; the scheme has to differ from the stored one.
    EXPECT_EQ(schemeSwitchWarning(stored, draft, 3), QString());
    chooseScheme(draft, false);
    const QString base = QStringLiteral(
        "Switching restarts every customer from zero. Past bills stop counting and balances do not convert.");
    EXPECT_EQ(schemeSwitchWarning(stored, draft, 0), base);
    // The sentence about waiting rewards is added only from one full card upwards, with its own
    // singular form.
    EXPECT_EQ(schemeSwitchWarning(stored, draft, 1),
              base + QStringLiteral(" 1 customer has a reward waiting right now; tell them to claim it first."));
    EXPECT_TRUE(schemeSwitchWarning(stored, draft, 4).contains(QStringLiteral(" 4 customers have a reward")));
    // The stored default scheme and this draft differ, but with loyalty off there are no balances
    // to lose.
    EXPECT_EQ(schemeSwitchWarning(RestaurantSettings{}, draftOf(pointsOn(1)), 2), QString());  // stored is off
}

TEST(LoyaltySettingsModel, rateChangeNamesTheFactorBothWays) {
    const RestaurantSettings stored = pointsOn(10);
    LoyaltyDraft draft = draftOf(stored);
    EXPECT_FALSE(rateChanged(stored, draft));
    // Half the money per point means twice the points: 10 / 5 = 2, the factor named in the
    // warning.
    draft.moneyPerPoint = 5;
    EXPECT_TRUE(rateChanged(stored, draft));
    EXPECT_EQ(rateChangeWarning(stored, draft, RegionConfig::uae()),
              QStringLiteral("Changing this changes every customer's balance. At AED 5 a point they will hold 2x the "
                             "points they do today."));
    // The arguments are the old rate and then the new one. A dearer point gives the factor as
    // "fewer": 25 / 1 = 25.
    EXPECT_EQ(rateFactorText(1, 25), QStringLiteral("25x FEWER points than"));
    EXPECT_EQ(rateFactorText(1, 0.5), QStringLiteral("2x the points"));
    // A rate of zero leaves no factor to compute, so the text stays general and avoids a division
    // by zero.
    EXPECT_EQ(rateFactorText(0, 1), QStringLiteral("a different number of points from what"));
}

TEST(LoyaltySettingsModel, helpTextsShowAmountsWholeOrWithTwoDecimals) {
    LoyaltyDraft draft;
    draft.points = true;
    draft.moneyPerPoint = 0.5;
    draft.pointsNeeded = 500;
    draft.rewardValue = 10;
    // The example bill is a hundred points' worth: 100 x 0.5 = 50.
    EXPECT_TRUE(moneyPerPointHelp(draft, RegionConfig::india()).startsWith(QStringLiteral("A ₹50 bill earns 100 points.")));
    // 500 points at 0.50 each make 250. The rate has a fraction and shows two decimals; the total
    // is whole and shows none.
    EXPECT_TRUE(pointsNeededHelp(draft, RegionConfig::india()).endsWith(QStringLiteral("At 0.50 a point that is about ₹250 of spending.")));
    const RewardValueHelp help = rewardValueHelp(draft, RegionConfig::india());
    // The share is the reward over the spending that earns it: 10 / 250 = 4.0%.
    EXPECT_TRUE(help.text.startsWith(QStringLiteral("The customer spends about ₹250 to claim ₹10. That is 4.0% ")));
    EXPECT_FALSE(help.warning);
    draft.rewardValue = 25;  // 10% back
    // 25 / 250 = 10%, which is already enough for the warning.
    EXPECT_TRUE(rewardValueHelp(draft, RegionConfig::india()).warning);
    draft.rewardValue = 0;
    EXPECT_EQ(rewardValueHelp(draft, RegionConfig::india()).text, QStringLiteral("Nothing selected — there is nothing to give."));
    // Large amounts grouped the region's way.
    draft.moneyPerPoint = 25;
    draft.rewardValue = 50;
    EXPECT_TRUE(moneyPerPointHelp(draft, RegionConfig::india()).startsWith(QStringLiteral("A ₹2,500 bill earns")));
    // 500 x 25 = 12,500 of spending, now with a whole rate that drops its decimals.
    EXPECT_TRUE(pointsNeededHelp(draft, RegionConfig::uae()).endsWith(QStringLiteral("At 25 a point that is about AED 12,500 of spending.")));
    EXPECT_TRUE(rewardValueHelp(draft, RegionConfig::india()).text.startsWith(QStringLiteral("The customer spends about ₹12,500 to claim ₹50.")));
    draft.rewardValue = 0;
    EXPECT_EQ(joiningBonusHelp(draft), QStringLiteral("No bonus — the customer starts at zero."));
    draft.expiry = 0;
    EXPECT_EQ(expiryHelp(draft), QStringLiteral("Never expires."));
}

TEST(LoyaltySettingsModel, costCardTakesTheCheapestEarningItem) {
    const std::vector<MenuItem> menu{item("tea", "Karak", 2), item("coffee", "Coffee", 5), item("samosa", "Samosa", 3),
                                     item("biryani", "Biryani", 12)};
    LoyaltyDraft draft;
    draft.needed = 10;
    // Coffee is picked first but tea is cheaper, and "gone" is not on the menu. The cost must rest
    // on the cheapest item that can be found.
    draft.earnIds = {QStringLiteral("coffee"), QStringLiteral("tea"), QStringLiteral("gone")};
    draft.rewardItemId = QStringLiteral("samosa");
    StampCost cost = stampCost(draft, menu, RegionConfig::uae());
    // Ten stamps at the tea's price of 2 give 20. The reward costs 3, so the share is 3 / 20 =
    // 15.0% and 17 is left.
    EXPECT_EQ(cost.earnValue, 20);
    EXPECT_EQ(cost.rewardCost, 3);
    EXPECT_EQ(cost.shareText, QStringLiteral("15.0%"));
    EXPECT_FALSE(cost.steep);
    EXPECT_EQ(cost.footer, QStringLiteral("A customer finishing this card is worth AED 17.00 to you, and comes back "
                                          "10 times to get there."));
    EXPECT_EQ(cost.rows, QStringLiteral("Customer spends (at least)   AED 20.00\nYou give away   AED 3.00\n"
                                        "Discount on their spend   15.0%"));
    // Names follow the order of picking, not the price, and an item that is no longer on the menu
    // shows as a question mark.
    EXPECT_EQ(earnItemNames(draft, menu), QStringLiteral("Coffee, Karak, ?"));

    draft.rewardItemId = QStringLiteral("biryani");
    cost = stampCost(draft, menu, RegionConfig::uae());
    // 12 given away on 20 spent is 60%, so the footer changes to the steep wording.
    EXPECT_TRUE(cost.steep);
    EXPECT_TRUE(cost.footer.startsWith(QStringLiteral("That is a steep giveaway.")));

    draft.earnIds = {QStringLiteral("gone")};
    cost = stampCost(draft, menu, RegionConfig::uae());
    // With no earning item found there is no spending to divide by, so a dash replaces the share
    // and the footer is empty.
    EXPECT_EQ(cost.shareText, QStringLiteral("—"));
    EXPECT_EQ(cost.footer, QString());
}

// The cost card's amounts in the region's money: grouped its way, two decimals, the minus before the symbol.
TEST(LoyaltySettingsModel, costCardAmountsInTheRegionsMoney) {
    struct Case {
        const RegionConfig &region;
        double earnPrice, rewardPrice;
        QString rows, footer;
    };
    // The first two cases differ only in region: 10 x 12,345.5 = 123,455, grouped 1,23,455 in
    // India. The third checks rounding: the reward 0.005 shows as 0.01, but the footer subtracts
    // the unrounded value, 1.25 - 0.005 = 1.245, and so shows 1.25 and not 1.24.
    const Case cases[] = {
        {RegionConfig::india(), 12345.5, 1800,
         "Customer spends (at least)   ₹1,23,455.00\nYou give away   ₹1,800.00\nDiscount on their spend   1.5%",
         "A customer finishing this card is worth ₹1,21,655.00 to you, and comes back 10 times to get there."},
        {RegionConfig::uae(), 12345.5, 1800,
         "Customer spends (at least)   AED 123,455.00\nYou give away   AED 1,800.00\nDiscount on their spend   1.5%",
         "A customer finishing this card is worth AED 121,655.00 to you, and comes back 10 times to get there."},
        {RegionConfig::india(), 0.125, 0.005,
         "Customer spends (at least)   ₹1.25\nYou give away   ₹0.01\nDiscount on their spend   0.4%",
         "A customer finishing this card is worth ₹1.25 to you, and comes back 10 times to get there."},
    };
    for (const Case &c : cases) {
        const std::vector<MenuItem> menu{item("tea", "Tea", c.earnPrice), item("cake", "Cake", c.rewardPrice)};
        LoyaltyDraft draft;
        draft.needed = 10;
        draft.earnIds = {QStringLiteral("tea")};
        draft.rewardItemId = QStringLiteral("cake");
        const StampCost cost = stampCost(draft, menu, c.region);
        EXPECT_EQ(cost.rows, c.rows) << c.region.country.toStdString() << " " << c.earnPrice;
        EXPECT_EQ(cost.footer, c.footer) << c.region.country.toStdString() << " " << c.earnPrice;
    }
}

TEST(LoyaltySettingsModel, pickerFiltersByNameAndSortsByName) {
    const std::vector<MenuItem> menu{item("a", "Tea", 1), item("b", "Karak Tea", 2), item("c", "Coffee", 3)};
    std::vector<QString> names;
    for (const MenuItem &m : pickableItems(menu, QStringLiteral("  TEA "))) names.push_back(m.name);
    // The filter ignores case and outer blanks and also matches inside a name. "Tea" comes first
    // on the menu but second here, because the result is sorted.
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Karak Tea"), QStringLiteral("Tea")}));
    // An empty search keeps the whole menu.
    EXPECT_EQ(pickableItems(menu, QString()).size(), 3u);
}

}  // namespace
