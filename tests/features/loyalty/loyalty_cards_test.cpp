/*
 * Checks how paid bills become loyalty cards and how a card becomes receipt text. Phones are first
 * normalised to a key; bills under one key are then folded in time order into a count, which visit
 * spacing, redemptions, resets and expiry change. The helpers build bills that earn by default, so
 * a case states only what differs. Rules carry their own current time, which keeps expiry
 * independent of the real clock. The receipt cases start from ready-made cards and so test the
 * wording apart from the counting.
 */
#include "features/loyalty/loyalty_cards.h"
#include "features/loyalty/loyalty_key.h"
#include "features/loyalty/loyalty_receipt.h"

#include "core/utils/clock.h"
#include "models/ordering_host.h"
#include "models/restaurant_settings.h"

#include <gtest/gtest.h>

using namespace features::loyalty;

namespace {

// Visit times are offsets from this fixed moment, so window and expiry edges can be hit to the
// second.
const DateTime kNoon = DateTime::local(2026, 3, 10, 12, 0);

// By default a cash bill of 100 with one earning item. The id comes from the time, so two bills
// made for the same moment share an id.
BillPtr bill(const QString &phone, const DateTime &at, double subtotal = 100, bool earning = true) {
    auto b = std::make_shared<Bill>();
    b->id = QStringLiteral("b%1").arg(at.microsecondsSinceEpoch());
    b->dateTime = at;
    b->loyaltyPhone = phone;
    b->paymentMethod = QStringLiteral("Cash");
    b->subtotal = subtotal;
    BillItem line;
    line.menuItemId = earning ? QStringLiteral("coffee") : QStringLiteral("water");
    b->items.push_back(line);
    return b;
}

LoyaltyRules stamps(int64_t headStart = 0) {
    LoyaltyRules r;
    r.cardSize = 10;
    r.earnItemIds = {"coffee"};
    r.expiryDays = 60;
    r.headStart = headStart;
    // One day after noon, well inside the 60 days, so cards in the ordinary cases do not expire.
    r.now = kNoon.addDays(1);
    r.region = &RegionConfig::india();
    return r;
}

// Starts from the stamp rules, so the card size, expiry and region stay the same and only the way
// of earning differs.
LoyaltyRules points(double moneyPerPoint, int64_t headStart = 0) {
    LoyaltyRules r = stamps(headStart);
    r.points = true;
    r.moneyPerPoint = moneyPerPoint;
    return r;
}

const QString kPhone = QStringLiteral("9876543210");
// The phone above with India's dial code 91 in front, which is the form the card map is keyed by.
const QString kKey = QStringLiteral("919876543210");

// No value means no card exists, which differs from 0, a card emptied by a redemption.
std::optional<int64_t> countOf(const std::vector<BillPtr> &bills, const LoyaltyRules &rules) {
    const CardMap cards = computeLoyaltyCards(bills, rules);
    auto it = cards.find(kKey);
    if (it == cards.end()) return std::nullopt;
    return it->second.count;
}

TEST(LoyaltyKeyTest, DigitsLeadingZerosAndTheRegionsDialCode) {
    struct Case {
        std::optional<QString> phone;
        const RegionConfig *region;
        QString key;
    } cases[] = {
        {"+91 98765 43210", &RegionConfig::india(), kKey},
        {"09876543210", &RegionConfig::india(), kKey},
        {"9876543210", &RegionConfig::india(), kKey},
        {"987654321", &RegionConfig::india(), ""},
        {"0501234567", &RegionConfig::uae(), "971501234567"},
        {"+971 50 123 4567", &RegionConfig::uae(), "971501234567"},
        {"5012345678", &RegionConfig::uae(), ""},
        {std::nullopt, &RegionConfig::india(), ""},
    };
    // A leading zero is dropped before the dial code is added: 0501234567 becomes 971501234567. A
    // number of the wrong length for its region, such as nine digits in India or ten starting with
    // 5 in the UAE, gives an empty key.
    for (const auto &c : cases)
        EXPECT_EQ(loyaltyKeyOf(c.phone, *c.region), c.key) << c.phone.value_or("none").toStdString();
}

TEST(LoyaltyCardsTest, RulesInTheirOrder) {
    // The loyalty discount type is what marks a bill as a redemption; the method can be changed to
    // show that an unpaid one still empties the card.
    auto redeem = [](const DateTime &at, const QString &method = QStringLiteral("Cash")) {
        BillPtr b = bill(kPhone, at);
        b->discountType = QStringLiteral("loyalty");
        b->paymentMethod = method;
        return b;
    };
    // Changes the bill through the shared pointer, which is harmless to other cases because each
    // passes in a newly made bill.
    auto with = [](BillPtr b, auto change) {
        change(*b);
        return b;
    };
    // A visit must come at least 30 minutes after the previous bill, even one that earned nothing:
    // 12:40 is only 20 minutes after 12:20, so 12:00, 12:20 and 12:40 give one stamp. A redemption
    // also opens this window. Points ignore it: 30 and 20 at 10 a point plus a head start of 2
    // make 3 + 2 + 2 = 7.
    struct Case {
        const char *name;
        std::vector<BillPtr> bills;
        LoyaltyRules rules;
        std::optional<int64_t> count;
    } cases[] = {
        {"12:00 and 12:29: one stamp", {bill(kPhone, kNoon), bill(kPhone, kNoon.addSeconds(29 * 60))}, stamps(), 1},
        {"12:00 and 12:30: two", {bill(kPhone, kNoon), bill(kPhone, kNoon.addSeconds(30 * 60))}, stamps(), 2},
        {"each bill in the window moves the visit",
         {bill(kPhone, kNoon), bill(kPhone, kNoon.addSeconds(20 * 60)), bill(kPhone, kNoon.addSeconds(40 * 60))},
         stamps(),
         1},
        {"head start", {bill(kPhone, kNoon)}, stamps(2), 3},
        {"redeem then buy 10 min later", {redeem(kNoon), bill(kPhone, kNoon.addSeconds(600))}, stamps(2), 0},
        {"after a redemption: 1, not the head start + 1",
         {redeem(kNoon), bill(kPhone, kNoon.addSeconds(1800))},
         stamps(2),
         1},
        {"a pending redemption still empties the card",
         {bill(kPhone, kNoon.addSeconds(-7200)), redeem(kNoon, "Pending")},
         stamps(2),
         0},
        {"pending earns nothing",
         {with(bill(kPhone, kNoon), [](Bill &b) { b.paymentMethod = "Pending"; })},
         stamps(),
         std::nullopt},
        {"voided", {with(bill(kPhone, kNoon), [](Bill &b) { b.isCancelled = true; })}, stamps(), std::nullopt},
        {"partner channel",
         {with(bill(kPhone, kNoon), [](Bill &b) { b.channel = " talabat "; })},
         stamps(),
         std::nullopt},
        {"no earning item", {bill(kPhone, kNoon, 100, false)}, stamps(), std::nullopt},
        {"points: 99 at 10 a point", {bill(kPhone, kNoon, 99)}, points(10), 9},
        {"points: a net of 5 is no visit", {bill(kPhone, kNoon, 5)}, points(10), std::nullopt},
        {"points: discount equal to the subtotal",
         {with(bill(kPhone, kNoon, 50), [](Bill &b) { b.discountAmount = 50; })},
         points(10),
         std::nullopt},
        {"points: two bills five minutes apart both earn",
         {bill(kPhone, kNoon, 30), bill(kPhone, kNoon.addSeconds(300), 20)},
         points(10, 2),
         7},
    };
    for (const auto &c : cases) EXPECT_EQ(countOf(c.bills, c.rules), c.count) << c.name;

    LoyaltyRules reset = stamps();
    reset.resetAt = kNoon;
    // The bill at 11:59:59 falls before the reset and is dropped, leaving only the one at 13:00.
    EXPECT_EQ(countOf({bill(kPhone, kNoon.addSeconds(-1)), bill(kPhone, kNoon.addSeconds(3600))}, reset), 1);
    EXPECT_EQ(countOf({bill(kPhone, kNoon)}, reset), 1) << "a bill at exactly the reset time counts";
}

TEST(LoyaltyCardsTest, ExpiryDropsOldCardsAndLookupsSortByVisit) {
    LoyaltyRules rules = stamps();
    // Age is compared in whole days: 60 days and 23 hours still count as 60, which is not over the
    // limit, while 61 days is.
    rules.now = kNoon.addDays(60).addSeconds(23 * 3600);
    EXPECT_EQ(countOf({bill(kPhone, kNoon)}, rules), 1) << "60 days and 23 hours";
    rules.now = kNoon.addDays(61);
    EXPECT_EQ(countOf({bill(kPhone, kNoon)}, rules), std::nullopt);
    rules.expiryDays = 0;
    EXPECT_EQ(countOf({bill(kPhone, kNoon)}, rules), 1) << "no expiry";

    std::vector<BillPtr> bills;
    // Gives 20 different ten-digit numbers, from 9876510000 to 9876531109, one hour apart. The
    // last visit is 19 hours after noon, still before the rules' current time.
    for (int i = 0; i < 20; ++i)
        bills.push_back(bill(QStringLiteral("98765%1").arg(10000 + i * 1111), kNoon.addSeconds(i * 3600)));
    const CardMap cards = computeLoyaltyCards(bills, stamps());
    ASSERT_EQ(cards.size(), 20u);
    const auto recent = recentCards(cards);
    // The list of recent cards stops at 8, newest first, so the visit 19 hours after noon leads.
    ASSERT_EQ(recent.size(), 8u);
    EXPECT_EQ(recent.front().lastVisit, kNoon.addSeconds(19 * 3600));
    // The dash is ignored and the digits match the end of the key; here 9876511111 is the number
    // that fits.
    const auto found = searchCards(cards, QStringLiteral("-1111"));
    ASSERT_FALSE(found.empty());
    for (const auto &card : found) EXPECT_TRUE(card.key.endsWith("1111"));
    // Text without digits finds nothing; as an empty ending it would otherwise match every card.
    EXPECT_TRUE(searchCards(cards, QStringLiteral("abc")).empty());
    EXPECT_TRUE(searchCards(cards, QString()).empty());
}

TEST(LoyaltyReceiptTest, LinesByCardState) {
    const RegionConfig &india = RegionConfig::india();
    // Builds a map with a single card under the customer's key, so count and target can be set
    // without any bills.
    auto cardsAt = [](int64_t count, int64_t target) {
        return CardMap{{kKey, LoyaltyCard{kKey, count, target, kNoon}}};
    };
    Bill customer = *bill(kPhone, kNoon);
    // A copy, so marking it as a redemption leaves the customer's bill as it was; the cases point
    // at both.
    Bill redemption = customer;
    redemption.discountType = QStringLiteral("loyalty");
    // The second line counts down to the target: 3 of 10 leaves 7 visits, and 9 of 10 switches to
    // the singular. An item reward gets FREE in front while a money reward prints as given. The
    // redeemed cases pass no cards, since their text depends on the bill's discount type.
    struct Case {
        const char *name;
        const Bill *bill;
        CardMap cards;
        bool money;
        bool points;
        QString reward;
        QStringList lines;
    } cases[] = {
        {"stamps 3/10",
         &customer,
         cardsAt(3, 10),
         false,
         false,
         "Coffee",
         {"STAMP CARD 3/10", "7 more visits = FREE Coffee"}},
        {"one more visit",
         &customer,
         cardsAt(9, 10),
         false,
         false,
         "",
         {"STAMP CARD 9/10", "1 more visit to your reward"}},
        {"card full",
         &customer,
         cardsAt(10, 10),
         false,
         false,
         "",
         {"STAMP CARD 10/10 - CARD FULL", "Ask for your reward on your next visit"}},
        {"points over target",
         &customer,
         cardsAt(130, 100),
         true,
         true,
         "Rs 50.00 OFF",
         {"POINTS 130/100 - REWARD READY", "Next visit: Rs 50.00 OFF"}},
        {"one point short",
         &customer,
         cardsAt(99, 100),
         true,
         true,
         "Rs 50.00 OFF",
         {"POINTS 99/100", "1 more point = Rs 50.00 OFF"}},
        {"redeemed, points",
         &redemption,
         {},
         true,
         true,
         "Rs 50.00 OFF",
         {"REWARD REDEEMED: Rs 50.00 OFF", "Your points start again today"}},
        {"redeemed, item",
         &redemption,
         {},
         false,
         false,
         "Masala Dosa",
         {"REWARD REDEEMED: FREE Masala Dosa", "Your card starts again today"}},
        {"redeemed, a name of no ASCII",
         &redemption,
         {},
         false,
         false,
         QString::fromUtf8("قهوة"),
         {"REWARD REDEEMED", "Your card starts again today"}},
        {"tabs and line breaks print as blanks",
         &customer,
         cardsAt(1, 10),
         false,
         false,
         "Masala\tDosa\n  Plate",
         {"STAMP CARD 1/10", "9 more visits = FREE Masala Dosa Plate"}},
        {"no card", &customer, {}, false, false, "Coffee", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(loyaltyReceiptLines(*c.bill, c.cards, c.money, c.points, c.reward, india), c.lines) << c.name;

    RestaurantSettings settings;
    // A reward value above zero wins over the item name and is written in the region's currency;
    // at 0 the item name is used.
    settings.loyaltyRewardValue = 50;
    EXPECT_EQ(rewardNameOf(settings, india, "Coffee"), QStringLiteral("Rs 50.00 OFF"));
    EXPECT_EQ(rewardNameOf(settings, RegionConfig::uae(), "Coffee"), QStringLiteral("AED 50.00 OFF"));
    settings.loyaltyRewardValue = 0;
    EXPECT_EQ(rewardNameOf(settings, india, "Coffee"), QStringLiteral("Coffee"));
}

}  // namespace
