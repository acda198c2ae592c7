/*
 * Checks that one customer stays one member however the phone number is written. Bills go through
 * the card computation, the cards are merged with the customer's details, and the single member
 * left is checked for key, count and shown texts. A second table tests the phone key and its
 * display form alone, for both regions.
 */
#include "features/loyalty/loyalty_cards.h"
#include "features/loyalty/members_model.h"

#include "core/region/phone_number.h"

#include <gtest/gtest.h>

using namespace features::loyalty;

namespace {

const DateTime kNoon = DateTime::local(2026, 3, 10, 12, 0);

// A cash bill with one coffee line, the item the rules below count, so each bill gives one stamp.
BillPtr earningBill(const QString &id, const QString &phone, const DateTime &at) {
    auto b = std::make_shared<Bill>();
    b->id = id;
    b->dateTime = at;
    b->loyaltyPhone = phone;
    b->paymentMethod = QStringLiteral("Cash");
    b->subtotal = 100;
    BillItem line;
    line.menuItemId = QStringLiteral("coffee");
    b->items.push_back(line);
    return b;
}

// Each writer writes the number its own way: the till as the cashier typed it, the claim as the
// customer gave it on the join page, the member's details as typed there.
struct Case {
    const char *region;
    const char *till;
    const char *claim;
    const char *details;
    // The key is the country code followed by the national number, with no plus, blanks or leading
    // zeros.
    const char *key;
    const char *shown;
} const kCases[] = {
    {"IN", "98450 11111", "+91 98450-11111", "9845011111", "919845011111", "+91 9845011111"},
    {"IN", "09845011111", "919845011111", "+919845011111", "919845011111", "+91 9845011111"},
    {"AE", "050 123 4567", "+971501234567", "501234567", "971501234567", "+971 501234567"},
    {"AE", "00971501234567", "0501234567", "971 50 123 4567", "971501234567", "+971 501234567"},
};

TEST(OneMemberPerCustomer, TheTillTheClaimAndTheDetailsMakeOneMember) {
    for (const Case &c : kCases) {
        const RegionConfig &region = RegionConfig::fromCountry(QString::fromUtf8(c.region));
        LoyaltyRules rules;
        rules.cardSize = 5;
        rules.earnItemIds = {QStringLiteral("coffee")};
        // A day after the bills, so both lie in the past when the cards are computed.
        rules.now = kNoon.addDays(1);
        // The rules hold only a pointer, so the region must stay alive while the cards are
        // computed.
        rules.region = &region;
        // A bill stamped at the till, and one the customer claimed through the join link an hour later.
        const std::vector<BillPtr> bills = {earningBill("b1", QString::fromUtf8(c.till), kNoon),
                                            earningBill("b2", QString::fromUtf8(c.claim), kNoon.addSeconds(3600))};
        const CardMap cards = computeLoyaltyCards(bills, rules);
        // If the typed and the claimed number gave different keys, there would be two cards with
        // one stamp each.
        ASSERT_EQ(cards.size(), 1u) << c.till;
        const std::vector<LoyaltyCustomer> details = {
            LoyaltyCustomer{QString::fromUtf8(c.details), QStringLiteral("Deepa"), QStringLiteral("1990-03-14"), {}}};
        // The details bring a third spelling of the number. The head start is 0, so the count of 2
        // below comes from the two bills alone.
        const std::vector<Member> members = mergeMembers(details, cards, 0, region);
        ASSERT_EQ(members.size(), 1u) << c.details << " and " << c.till;
        EXPECT_EQ(members[0].key, QString::fromUtf8(c.key));
        EXPECT_EQ(members[0].displayName(), QStringLiteral("Deepa"));
        ASSERT_TRUE(members[0].card);
        EXPECT_EQ(members[0].card->count, 2);
        EXPECT_EQ(memberPhoneLine(members[0], region), QString::fromUtf8(c.shown));
        // 10 Mar is the day of both bills, taken from the card; the birthday comes from the
        // details.
        EXPECT_EQ(memberInfoLine(members[0]), QStringLiteral("10 Mar · Birthday 14 Mar"));
    }
}

TEST(OneMemberPerCustomer, PhoneKeysAndTheirShownFormsInBothRegions) {
    struct KeyCase {
        const RegionConfig &region;
        const char *typed;
        const char *key;
        const char *shown;
    } cases[] = {
        {RegionConfig::india(), "+91 98450 11111", "919845011111", "+91 9845011111"},
        {RegionConfig::india(), "098450 11111", "919845011111", "+91 9845011111"},
        {RegionConfig::india(), "971501234567", "971501234567", "+971501234567"},  // a UAE number in India
        {RegionConfig::india(), "12345678", "12345678", "12345678"},               // a landline stays as it is
        {RegionConfig::uae(), "0501234567", "971501234567", "+971 501234567"},
        {RegionConfig::uae(), "+971-50-123-4567", "971501234567", "+971 501234567"},
        {RegionConfig::uae(), "9845011111", "9845011111", "9845011111"},  // ten digits: no UAE mobile
        {RegionConfig::uae(), "", "", ""},
    };
    for (const KeyCase &c : cases) {
        // The display form is made from the key, not from what was typed, so different spellings
        // look alike. With the region's own code the key is split, as in "+91 9845011111"; another
        // country's number gets only a plus, and a number not recognised as a mobile, or an empty
        // one, passes through unchanged.
        const QString key = phone::keyOf(QString::fromUtf8(c.typed), c.region);
        EXPECT_EQ(key, QString::fromUtf8(c.key)) << c.typed;
        EXPECT_EQ(phone::shownKey(key, c.region), QString::fromUtf8(c.shown)) << c.typed;
    }
}

}  // namespace
