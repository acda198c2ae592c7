/*
 * Checks the free functions that derive billing, loyalty and channel values from a
 * RestaurantSettings record. Each test builds a record with only the fields its rule reads and
 * leaves the rest at their defaults. The channel rules share one text form, "channel:value", but
 * differ in how they trim, match and fall back, and the case tables spell those differences out.
 */
#include "models/settings_rules.h"

#include <gtest/gtest.h>

namespace {

// The result is the prefix, then the marker, then the number padded with zeros to four digits. The
// width is a minimum: 9999 gives "ZRBW9999" and 10000 simply grows to five digits. With marker
// "C2", 12345 gives "ZRBC212345", with no separator between marker and number.
TEST(SettingsRules, FormatBillNumberPadsToFourDigitsNeverCuts) {
    const RestaurantSettings s;
    struct Case {
        int64_t number;
        const char *marker, *expected;
    };
    for (const Case &c : {Case{7, "W", "ZRBW0007"}, Case{0, "W", "ZRBW0000"}, Case{9999, "W", "ZRBW9999"},
                          Case{10000, "W", "ZRBW10000"}, Case{12345, "C2", "ZRBC212345"}, Case{42, "C3", "ZRBC30042"}})
        EXPECT_EQ(formatBillNumber(s, c.number, c.marker), c.expected);
    // An empty prefix is used as it is and does not fall back to the default "ZRB".
    EXPECT_EQ(formatBillNumber(RestaurantSettings{.billPrefix = ""}, 5, "W"), "W0005");
}

// Walks one record through the conditions step by step, so each expectation depends on the changes
// before it. Stamps need a positive stamp count, at least one earning item and some reward.
TEST(SettingsRules, LoyaltySchemeSwitches) {
    RestaurantSettings stamps{.loyaltyStampsNeeded = 10, .loyaltyRewardItemId = "dessert"};
    EXPECT_FALSE(isPointsScheme(stamps));
    EXPECT_FALSE(loyaltyEnabled(stamps));  // nothing earns a stamp yet
    stamps.loyaltyEarnItemIds = {"coffee"};
    EXPECT_TRUE(loyaltyEnabled(stamps));
    stamps.loyaltyRewardItemId = "";  // an empty reward item is no reward
    EXPECT_FALSE(loyaltyEnabled(stamps));
    stamps.loyaltyRewardValue = 20;
    // The reward item is still empty here, so a reward value alone is enough to count as a reward.
    EXPECT_TRUE(loyaltyEnabled(stamps));
    stamps.loyaltyStampsNeeded = 0;
    EXPECT_FALSE(loyaltyEnabled(stamps));

    RestaurantSettings points{.loyaltyScheme = "points", .loyaltyPointsNeeded = 100, .loyaltyRewardValue = 50};
    EXPECT_TRUE(isPointsScheme(points));
    // The points scheme asks for money per point where the stamps scheme asks for earning items.
    // The target then comes from loyaltyPointsNeeded (100) and not from the stamp count.
    EXPECT_FALSE(loyaltyEnabled(points));  // no money per point
    points.loyaltyMoneyPerPoint = 10;
    EXPECT_TRUE(loyaltyEnabled(points));
    EXPECT_EQ(loyaltyTarget(points), 100);
    // The card is two larger than the target in both schemes: 100 gives 102 here and 8 gives 10
    // below.
    EXPECT_EQ(loyaltyCardSize(points), 102);
    // The scheme word is matched exactly, so "Points" with a capital is treated as the stamps
    // scheme.
    EXPECT_FALSE(isPointsScheme(RestaurantSettings{.loyaltyScheme = "Points"}));

    const RestaurantSettings eight{.loyaltyStampsNeeded = 8};
    EXPECT_EQ(loyaltyTarget(eight), 8);
    EXPECT_EQ(loyaltyCardSize(eight), 10);
}

// The first entry whose key matches decides, even if its number cannot be read; the result is then
// 0 and the later entry is not tried. An empty channel gives 0 even though the entry ":5" has an
// empty key.
TEST(SettingsRules, CommissionTakesTheFirstEntryOfTheChannel) {
    struct Case {
        QStringList entries;
        const char *channel;
        double expected;
    };
    const Case cases[] = {
        {{"talabat: 18.5", "talabat:20"}, "talabat", 18.5},
        {{"talabat:abc", "talabat:20"}, "talabat", 0},  // a bad first entry is not skipped
        {{":5", "noon:12"}, "", 0},
        {{":5", "noon:12"}, "noon", 12},
        {{"noon12", "noon:12"}, "noon", 12},  // no colon: ignored
        {{" noon :7"}, "noon", 7},            // keys are trimmed
        {{"Talabat:15"}, "talabat", 0},       // letter case matters
        {{"talabat:15"}, " talabat", 0},      // the asked channel is not trimmed
        {{}, "talabat", 0},
    };
    for (const Case &c : cases) {
        const RestaurantSettings s{.channelCommission = c.entries};
        EXPECT_EQ(commissionFor(s, c.channel), c.expected) << c.entries.join('|').toStdString() << " / " << c.channel;
    }
}

// Without a channel, with a blank one or with no matching entry, the record's own vatInclusive
// applies. Once an entry matches, only the value "1" after trimming means inclusive. So
// "noon:true" gives false even when the record says true. The first match wins here as well.
TEST(SettingsRules, VatModeFallsBackToTheRecordSwitch) {
    struct Case {
        bool vatInclusive;
        QStringList entries;
        std::optional<QString> channel;
        bool expected;
    };
    const Case cases[] = {
        {true, {"noon:0"}, std::nullopt, true},
        {true, {"noon:0"}, QString("  "), true},
        {true, {"noon:0"}, QString("noon"), false},
        {false, {"noon:1"}, QString(" noon "), true},  // the channel is trimmed here
        {false, {"noon:true"}, QString("noon"), false},
        {true, {"noon:true"}, QString("noon"), false},
        {true, {"talabat:0"}, QString("noon"), true},
        {false, {"noon: 1 ", "noon:0"}, QString("noon"), true},
    };
    for (const Case &c : cases) {
        const RestaurantSettings s{.vatInclusive = c.vatInclusive, .channelVatMode = c.entries};
        EXPECT_EQ(vatInclusiveFor(s, c.channel), c.expected)
            << c.entries.join('|').toStdString() << " / " << c.channel.value_or("<none>").toStdString();
    }
}

// Charges are stored as encoded texts. An entry that does not decode is skipped without affecting
// its neighbours, and the valid ones keep their stored order. Of the four entries, "garbage" and
// the noon charge drop out, which leaves ads and bag.
TEST(SettingsRules, ChargesForKeepsValidChargesOfTheChannelInOrder) {
    const ChannelCharge ads{"talabat", "Ads", ChargeBasis::percentOfGross, 2};
    const ChannelCharge bag{"talabat", "Bags", ChargeBasis::perOrder, 0.5};
    const ChannelCharge other{"noon", "Ads", ChargeBasis::flatPerWeek, 100};
    const RestaurantSettings s{.channelCharges = {ads.encode(), "garbage", other.encode(), bag.encode()}};
    const auto charges = chargesFor(s, "talabat");
    ASSERT_EQ(charges.size(), 2u);
    EXPECT_EQ(charges[0], ads);
    EXPECT_EQ(charges[1], bag);
    EXPECT_TRUE(chargesFor(s, "Talabat").empty());
}

}  // namespace
