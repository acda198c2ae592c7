/*
 * Builds customers, cards and settings by hand and checks what the members page makes of them.
 * Details and cards are merged by phone key into members, which are then sorted, filtered, counted
 * and turned into message and info texts. The merge is also checked for being reused while its
 * inputs stay the same.
 */
#include "features/loyalty/members_model.h"

#include "models/map_read.h"

#include <gtest/gtest.h>

using namespace features::loyalty;

namespace {

LoyaltyCustomer customer(const QString &phone, const QString &name, const QString &dob = {}, const QString &address = {}) {
    return LoyaltyCustomer{phone, name, dob, address};
}

LoyaltyCard card(const QString &key, int64_t count, int64_t target, std::optional<DateTime> visit = std::nullopt) {
    return LoyaltyCard{key, count, target, visit};
}

// Ten stamps plus a head start of two make the card of 12 that the message texts speak of.
RestaurantSettings stamps(const QString &name = "Spice Hut") {
    RestaurantSettings s;
    s.restaurantName = name;
    s.loyaltyScheme = "stamps";
    s.loyaltyStampsNeeded = 10;
    s.loyaltyHeadStart = 2;
    return s;
}

TEST(MembersModel, detailsReadOnlyTextsAndBirthdaysOfThreeParts) {
    // A missing or blank phone gives no customer, without an error. A field of the wrong type, as
    // further down, throws instead.
    EXPECT_FALSE(LoyaltyCustomer::fromMap({{"name", "Asha"}}));
    EXPECT_FALSE(LoyaltyCustomer::fromMap({{"phone", "  "}}));
    const auto asha = LoyaltyCustomer::fromMap({{"phone", " 971501234567 "}, {"name", " Asha "}, {"dob", "1990-07-15"}});
    ASSERT_TRUE(asha);
    EXPECT_EQ(asha->phone, "971501234567");
    EXPECT_EQ(asha->name, "Asha");
    EXPECT_EQ(asha->birthday(), (Birthday{15, 7}));
    EXPECT_THROW(LoyaltyCustomer::fromMap({{"phone", "1"}, {"name", 5}}), MapReadError);
    EXPECT_THROW(LoyaltyCustomer::fromMap({{"phone", "1"}, {"updatedAt", 5}}), MapReadError);
    // One fault each: month 13, another order and separator, no year, nothing at all, and a day
    // that is not a number. The customer stays valid; only the birthday is absent.
    for (const char *dob : {"1990-13-15", "15/07/1990", "07-15", "", "1990-07-x"})
        EXPECT_FALSE(customer("1", "", dob).birthday()) << dob;
}

TEST(MembersModel, mergeJoinsDetailsAndCardsAndSortsFullCardsFirst) {
    const DateTime monday = DateTime::local(2026, 3, 9, 12);
    CardMap cards;
    cards["111"] = card("111", 11, 12, monday);
    cards["222"] = card("222", 12, 12, monday.addDays(-5));  // full
    cards["333"] = card("333", 5, 12);
    cards["444"] = card("444", 11, 12, monday.addDays(1));
    const std::vector<LoyaltyCustomer> details = {customer("555", "Zed"), customer("111", "Old"),
                                                  customer("111", "Ravi")};
    const std::vector<Member> merged = mergeMembers(details, cards, 2, RegionConfig::india());
    QStringList keys;
    for (const Member &m : merged) keys.append(m.key);
    // The full card leads although its visit is the oldest. 444 and 111 both hold 11, so the later
    // visit decides; then come 5 and 2.
    EXPECT_EQ(keys, (QStringList{"222", "444", "111", "333", "555"}));
    EXPECT_EQ(merged[2].name(), "Ravi");  // the later details of one phone win
    EXPECT_EQ(merged[3].displayName(), "Not registered");
    EXPECT_EQ(merged[4].count, 2);  // details without a card start at the head start
    // Three members exist only through their cards: 222, 333 and 444.
    EXPECT_EQ(membersWithoutDetails(merged), 3);

    EXPECT_EQ(visibleMembers(merged, MemberSegment::full, "").size(), 1u);
    EXPECT_EQ(visibleMembers(merged, MemberSegment::noDetails, "").size(), 3u);
    // The search trims its text and ignores case for names; the next line shows that it also
    // matches part of a phone.
    EXPECT_EQ(visibleMembers(merged, MemberSegment::all, " RAV ").size(), 1u);
    EXPECT_EQ(visibleMembers(merged, MemberSegment::all, "44").size(), 1u);
}

TEST(MembersModel, theMergeIsKeptWhileItsInputsStay) {
    CardMap cards;
    cards["111"] = card("111", 3, 12);
    auto details = std::make_shared<const std::vector<LoyaltyCustomer>>(std::vector{customer("111", "Ravi")});
    MemberMerge merge;
    merge.of(details, cards, 2, false, 12, RegionConfig::india());
    // The same inputs again: the counter stays at 1, so the first result was reused.
    merge.of(details, cards, 2, false, 12, RegionConfig::india());
    EXPECT_EQ(merge.merges(), 1);
    merge.of(details, cards, 3, false, 13, RegionConfig::india());
    EXPECT_EQ(merge.merges(), 2);
    // Equal contents in a new object still cause a new merge. The details are told apart by the
    // pointer, so a reload has to hand over a new one.
    auto reloaded = std::make_shared<const std::vector<LoyaltyCustomer>>(*details);
    merge.of(reloaded, cards, 3, false, 13, RegionConfig::india());
    EXPECT_EQ(merge.merges(), 3);
}

TEST(MembersModel, whatsAppTexts) {
    const RestaurantSettings s = stamps();
    // Without a card the count is the head start, and the total comes from the settings: 10 + 2 =
    // 12, leaving 10 visits.
    Member noCard{"971501234567", customer("971501234567", "Asha"), std::nullopt, 2};
    EXPECT_EQ(memberMessage(noCard, s, {}, ""),
              "Asha, you have 2 of 12 stamps at Spice Hut. 10 more visits and your reward is on us 🎁");
    // Without details there is no name to open with, a blank restaurant name becomes "us", and one
    // visit takes the singular.
    Member oneLeft{"1", std::nullopt, card("1", 11, 12), 11};
    EXPECT_EQ(memberMessage(oneLeft, stamps("  "), {}, ""),
              "you have 11 of 12 stamps at us. 1 more visit and your reward is on us 🎁");
    Member full{"1", std::nullopt, card("1", 12, 12), 12};
    EXPECT_EQ(memberMessage(full, s, {}, ""),
              "your stamp card at Spice Hut is FULL 🎉 Come in and claim your free reward — just show this message.");
    RestaurantSettings withItem = s;
    withItem.loyaltyRewardItemId = "samosa";
    MenuItem samosa;
    samosa.id = "samosa";
    samosa.name = "Samosa";
    // The item is named only when its id is found in the menu passed in; the call before this one
    // falls back to "free reward".
    EXPECT_TRUE(memberMessage(full, withItem, {samosa}, "").contains("claim your free Samosa — "));
    RestaurantSettings points = s;
    points.loyaltyScheme = "points";
    points.loyaltyRewardValue = 10;
    // The last argument is the reward's amount, already formatted, and it appears only in the
    // points text.
    EXPECT_EQ(memberMessage(full, points, {}, "AED 10"),
              "you have enough points at Spice Hut for your reward 🎉 Come in and claim AED 10 off your bill — just "
              "show this message.");
}

TEST(MembersModel, infoLineAndBadge) {
    Member m{"1", customer("1", "élan", "1992-02-29", "Flat 4"), card("1", 3, 12, DateTime::local(2026, 3, 9)), 3};
    // The birthday leaves out the year, and the address is only reported as saved, not printed.
    EXPECT_EQ(memberInfoLine(m), "9 Mar · Birthday 29 Feb · Address saved");
    // The first letter is capitalised even when accented. A member without a name gets "#" below.
    EXPECT_EQ(memberBadge(m), "É");
    EXPECT_EQ(memberBadge(Member{"1", std::nullopt, std::nullopt, 0}), "#");
    EXPECT_EQ(loyaltyOffNotice(true).title, "Points is off");
    EXPECT_EQ(loyaltyOffNotice(false).text,
              "Turn it on in Settings → Stamp Card and your customers will start appearing here.");
}

}  // namespace
