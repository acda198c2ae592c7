// The loyalty bar's rules: linking a card by its number or last digits, its status, when a full
// card is redeemed at once, and what a redeem does to a real cart.
#include "features/cashier/order/cart_fixture.h"

#include "features/cashier/panel/loyalty_bar_model.h"

namespace {

using namespace cart_testing;
using features::loyalty::CardMap;
using features::loyalty::LoyaltyCard;

// Follows a loyalty card from the typed number to the reward on the bill. resolveAttach turns the
// typed digits into a card key, loyaltyStatus and canRedeem judge that card against the cart, and
// redeemsOnAttach decides whether a full card is used at once. planRedeem only works out the
// reward or a message of refusal; the cart changes when applyRedeem carries the plan out. The
// first tests need nothing but values, while those on CartTest use a real cart. Cards are built
// here, and one without minutesAgo keeps its last visit unset.
LoyaltyCard card(const QString &key, int64_t count, int64_t target, int minutesAgo = 0) {
    LoyaltyCard c;
    c.key = key;
    c.count = count;
    c.target = target;
    if (minutesAgo > 0) c.lastVisit = DateTime::local(2026, 3, 14, 9, 0).addSeconds(-60 * minutesAgo);
    return c;
}

// std::move by itself moves nothing, so c.key is still whole when it is used as the index. Of two
// cards with the same key the later one wins.
CardMap cardsOf(std::vector<LoyaltyCard> cards) {
    CardMap map;
    for (LoyaltyCard &c : cards) map[c.key] = std::move(c);
    return map;
}

TEST(LoyaltyAttach, ByFullNumberOrByTheOnlyCardEndingWithTheDigits) {
    const CardMap cards =
        cardsOf({card("919876543210", 3, 10, 5), card("919811113333", 10, 10, 9), card("919822223333", 1, 10, 30)});
    // Key and message exclude each other: a linked number has no message, a refusal has no key.
    // "3333" fails because two cards end with it, "4444" because none does, and both get the same
    // text, so the cashier is not told which it was.
    struct Case {
        QString typed;
        std::optional<QString> key;
        QString message;
    } cases[] = {
        {"98765 43210", QString("919876543210"), ""},   // a space in the number
        {"098765 43210", QString("919876543210"), ""},  // a leading zero dropped
        {"9999999999", QString("919999999999"), ""},    // a number without a card links too
        {"3210", QString("919876543210"), ""},          // exactly one card ends with it
        {"3333", std::nullopt, "No card ends with 3333 — type the full mobile number."},
        {"4444", std::nullopt, "No card ends with 4444 — type the full mobile number."},
        {"  ", std::nullopt, "Enter a mobile number."},
        {"abc", std::nullopt, "Enter a mobile number."},
    };
    for (const Case &c : cases) {
        const AttachOutcome outcome = resolveAttach(c.typed, cards, RegionConfig::india());
        EXPECT_EQ(outcome.key, c.key) << c.typed.toStdString();
        EXPECT_EQ(outcome.message, c.message) << c.typed.toStdString();
    }
    // The region decides the country code: the leading 0 is dropped and 971 put in front, even
    // with no cards at all.
    EXPECT_EQ(resolveAttach("050 123 4567", {}, RegionConfig::uae()).key, QString("971501234567"));
}

TEST(LoyaltyBarText, StatusAndMaskedPhone) {
    RestaurantSettings stamps;
    stamps.loyaltyStampsNeeded = 8;
    stamps.loyaltyHeadStart = 2;
    // Copied from stamps, so the head start of 2 carries over. The targets are therefore 8 + 2 =
    // 10 stamps and 100 + 2 = 102 points.
    RestaurantSettings points = stamps;
    points.loyaltyScheme = "points";
    points.loyaltyPointsNeeded = 100;
    CurrentOrder cart = CurrentOrder::fresh();
    EXPECT_EQ(loyaltyStatus(stamps, std::nullopt, cart), "2 / 10 stamps");  // no card yet: the head start
    EXPECT_EQ(loyaltyStatus(stamps, card("k", 5, 10), cart), "5 / 10 stamps");
    EXPECT_EQ(loyaltyStatus(stamps, card("k", 10, 10), cart), "Card full — reward ready");
    EXPECT_EQ(loyaltyStatus(points, card("k", 102, 102), cart), "Reward ready");
    EXPECT_EQ(loyaltyStatus(points, card("k", 40, 102), cart), "40 / 102 points");
    EXPECT_TRUE(canRedeem(card("k", 10, 10), cart));
    // A loyalty discount in the cart outranks a full card: the status changes to applied and a
    // second redeem is refused.
    cart.discountType = "loyalty";
    EXPECT_EQ(loyaltyStatus(stamps, card("k", 10, 10), cart), "Reward applied");
    EXPECT_FALSE(canRedeem(card("k", 10, 10), cart));
    EXPECT_FALSE(canRedeem(std::nullopt, CurrentOrder::fresh()));
    EXPECT_EQ(maskedPhone("919876543210"), "•••3210");
    // With fewer than four digits there is nothing to hide, so both are shown behind the dots.
    EXPECT_EQ(maskedPhone("12"), "•••12");
    EXPECT_EQ(loyaltyPrompt(stamps), "Stamp card — add mobile");
    EXPECT_EQ(loyaltyPrompt(points), "Points — add mobile");
}

class LoyaltyRedeem : public CartTest {};

const MenuItem kCoffee = menuItem("coffee", "Coffee", 120);
const MenuItem kTea = menuItem("tea", "Tea", 80);

// One tea makes 80, below the reward of 100, so attaching does nothing and only a tap explains
// why. Two teas make 160, which covers it.
TEST_F(LoyaltyRedeem, AutomaticOnlyWithoutDiscountAndAMoneyRewardOnlyWhenCovered) {
    RestaurantSettings money;
    money.loyaltyRewardValue = 100;
    const LoyaltyCard full = card("k", 10, 10);
    add(kTea);                                            // 80
    EXPECT_FALSE(redeemsOnAttach(order(), money, full));  // silently skipped below its value
    EXPECT_EQ(planRedeem(order(), money, {}).message,
              "This bill is only ₹80 and the reward is worth ₹100. Add it to a larger bill so the customer gets the "
              "full value.");
    add(kTea);  // 160
    EXPECT_TRUE(redeemsOnAttach(order(), money, full));
    EXPECT_FALSE(redeemsOnAttach(order(), money, card("k", 9, 10)));
    cart().setDiscount("", "percent", 10);
    EXPECT_FALSE(redeemsOnAttach(order(), money, full));  // any discount stops it

    // A REDEEM tap replaces the percent discount with the reward.
    applyRedeem(cart(), planRedeem(order(), money, {}));
    EXPECT_EQ(order().discountType, QString("loyalty"));
    EXPECT_EQ(order().discountReason, QString("Stamp reward"));
    EXPECT_DOUBLE_EQ(order().discountValue, 100);
}

// The bill of 99.996 is 0.004 short of the reward, within the 0.005 allowed, so the plan is
// accepted. The discount then stops at the subtotal instead of reaching 100, so the bill cannot
// fall below zero.
TEST_F(LoyaltyRedeem, AMoneyRewardAllowsHalfAHundredth) {
    RestaurantSettings money;
    money.loyaltyRewardValue = 100;
    money.loyaltyScheme = "points";
    add(menuItem("odd", "Odd", 99.996));
    const RedeemPlan plan = planRedeem(order(), money, {});
    ASSERT_EQ(plan.kind, RedeemPlan::Kind::money);
    EXPECT_EQ(plan.reason, "Points reward");
    applyRedeem(cart(), plan);
    EXPECT_DOUBLE_EQ(order().discountAmountFor(order().subtotal()), 99.996);
}

TEST_F(LoyaltyRedeem, AnItemRewardAddsItsLineAndTheCloseMarkTakesItOff) {
    setMenu({kCoffee, kTea});
    setLoyalty(0, "coffee");
    add(kTea);
    // Read after setLoyalty, so the plan works from the same reward the cart knows.
    RestaurantSettings settings = *container.read(settingsProvider);
    const RedeemPlan plan = planRedeem(order(), settings, {kCoffee, kTea});
    ASSERT_EQ(plan.kind, RedeemPlan::Kind::item);
    applyRedeem(cart(), plan);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[1].menuItemId, "coffee");
    EXPECT_EQ(order().discountReason, QString("Free Coffee"));
    // The discount equals the price of the added coffee, so the customer still pays 80 for the tea
    // alone.
    EXPECT_DOUBLE_EQ(order().discountValue, 120);

    // The bar's close mark: the reward off first, then the phone unlinked.
    cart().attachLoyaltyCustomer(QString("919876543210"));
    cart().cancelLoyaltyReward();
    cart().attachLoyaltyCustomer(std::nullopt);
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_FALSE(order().discountType.has_value());
    EXPECT_FALSE(order().loyaltyPhone.has_value());

    // Changes only this local copy. An item id that the menu lacks gives a message in place of a
    // reward.
    settings.loyaltyRewardItemId = QString("gone");
    EXPECT_EQ(planRedeem(order(), settings, {kCoffee, kTea}).message,
              "The reward item is no longer on the menu — pick a new one in Settings.");
}

// The unknown component is skipped without failing the plan. The order is fresh, so unlike a money
// reward an item reward needs no minimum bill.
TEST(LoyaltyRedeemPlan, AComboRewardCarriesItsComponentNames) {
    MenuItem combo = menuItem("meal", "Meal", 200);
    combo.isCombo = true;
    combo.comboItemIds = {"coffee", "missing", "tea"};
    RestaurantSettings settings;
    settings.loyaltyRewardItemId = QString("meal");
    const RedeemPlan plan = planRedeem(CurrentOrder::fresh(), settings, {kCoffee, kTea, combo});
    EXPECT_EQ(plan.comboNames, QStringList({"Coffee", "Tea"}));
    EXPECT_EQ(plan.reason, "Free Meal");
}

}  // namespace
