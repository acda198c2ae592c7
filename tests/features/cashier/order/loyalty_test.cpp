// The loyalty reward as a cart discount: re-sync after edits, cancel, the customer's card key.
#include "features/cashier/order/cart_fixture.h"

#include <functional>

namespace {

using namespace cart_testing;

const MenuItem kTea = menuItem("tea", "Tea", 20);
// The two prices, 120 and 130 for a parcel, let a test see from the discount which order type it
// was priced for.
const MenuItem kKunafa = menuItem("kunafa", "Kunafa", 120, 130);

class LoyaltyTest : public CartTest {
protected:
    // Adds the dish and discounts one unit of it at the price of the current order type: 120 for
    // dining, 130 for a parcel. The type or seat must therefore be set before this is called.
    void applyFreeItem() {
        add(kKunafa);
        cart().setDiscount("Free Kunafa", "loyalty", order().unitPriceFor(kKunafa));
    }
};

// An amount reward is read from the settings at each re-sync and does not depend on a particular
// line. Deleting the kunafa leaves 3 teas, 60 in all, and the reward stays at 50.
TEST_F(LoyaltyTest, AMoneyRewardFollowsTheSettingsNotTheLines) {
    setLoyalty(50);
    add(kTea, 3);
    add(kKunafa);
    cart().setDiscount("Points reward", "loyalty", 50);
    cart().deleteItem(lines()[1]);
    EXPECT_EQ(order().discountValue, 50);
    EXPECT_EQ(order().discountAmountFor(order().subtotal()), 50);
    setLoyalty(60);
    // This removal triggers the re-sync that picks up the new 60. With 2 teas left the subtotal is
    // 40, so the stored value is 60 but the amount taken off is 40.
    cart().removeItem(lines()[0]);
    EXPECT_EQ(order().discountValue, 60);
    EXPECT_EQ(order().discountAmountFor(order().subtotal()), 40);  // clamped to the subtotal
}

// The second kunafa merges into the first, giving 2 units. Taking one off leaves a unit to be
// free, so the 120 stays; taking the last one ends the reward.
TEST_F(LoyaltyTest, AFreeItemRewardLivesAsLongAsItsLine) {
    // A zero amount with an item id sets up a free item instead of a money reward.
    setLoyalty(0, "kunafa");
    cart().setOrderType("Dining");
    applyFreeItem();
    EXPECT_EQ(order().discountValue, 120);
    add(kKunafa);
    cart().removeItem(lines()[0]);
    EXPECT_EQ(order().discountType, "loyalty");
    EXPECT_EQ(order().discountValue, 120);
    cart().removeItem(lines()[0]);
    EXPECT_FALSE(order().discountType);
    EXPECT_EQ(order().discountValue, 0);
}

// The menu is needed here because re-pricing looks the dish up there. Moving from dining to
// delivery takes the line from 120 to 130, and the discount must follow or the item would no
// longer be free.
TEST_F(LoyaltyTest, RepricingMovesTheFreeItemDiscount) {
    setMenu({kTea, kKunafa});
    setLoyalty(0, "kunafa");
    cart().setOrderType("Dining");
    applyFreeItem();
    cart().setOrderType("Delivery");
    EXPECT_EQ(lines()[0].price, 130);
    EXPECT_EQ(order().discountValue, 130);
}

// A line without variation or note is preferred, so the hot kunafa at index 1 is passed over for
// the plain one at 2. Without a plain line the first line of the item is taken. An empty note
// counts as none, and a missing item or an empty id gives -1.
TEST(LoyaltyRewardLine, APlainLineOfTheItemFirstElseItsFirstLine) {
    BillItem hot = line("kunafa", 1, 120, "extra hot");
    BillItem plain = line("kunafa", 1, 120);
    BillItem large = line("kunafa", 1, 150);
    large.variationName = "Large";
    BillItem emptyNote = line("kunafa", 1, 120, "");
    struct Case {
        std::vector<BillItem> lines;
        QString id;
        int64_t index;
    } cases[] = {
        {{line("tea", 1), hot, plain}, "kunafa", 2},
        {{hot, large}, "kunafa", 0},
        {{large, emptyNote}, "kunafa", 1},
        {{line("tea", 1)}, "kunafa", -1},
        {{plain}, "", -1},
    };
    for (const auto &c : cases) EXPECT_EQ(CurrentOrderNotifier::rewardLineIndex(c.lines, c.id), c.index);
}

// The second set is active when the reward is cancelled, yet the unit comes off the first set,
// from 2 to 1.
TEST_F(LoyaltyTest, CancellingTakesOneUnitOffTheFirstSetsRewardLineOnly) {
    setLoyalty(0, "kunafa");
    add(kKunafa, 2);
    cart().addParcelSet();
    add(kKunafa);
    cart().setDiscount("Free Kunafa", "loyalty", 120);
    cart().cancelLoyaltyReward();
    EXPECT_EQ(lines(0)[0].quantity, 1);
    EXPECT_EQ(lines(1)[0].quantity, 1);
    EXPECT_FALSE(order().discountType);
}

TEST_F(LoyaltyTest, CancellingWithoutTheLineOrWithAnotherDiscountOnlyClearsTheDiscount) {
    setLoyalty(0, "kunafa");
    add(kTea);
    cart().setDiscount("Free Kunafa", "loyalty", 120);
    cart().cancelLoyaltyReward();
    EXPECT_FALSE(order().discountType);
    EXPECT_EQ(lines().size(), 1u);

    add(kKunafa);
    cart().setDiscount("", "percent", 10);
    cart().cancelLoyaltyReward();
    EXPECT_FALSE(order().discountType);
    EXPECT_EQ(lines().size(), 2u);

    // With an amount of 50 set, the reward is money even though an item is named too, so
    // cancelling must leave the kunafa line in place.
    setLoyalty(50, "kunafa");
    cart().setDiscount("Points reward", "loyalty", 50);
    cart().cancelLoyaltyReward();
    EXPECT_FALSE(order().discountType);
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(LoyaltyTest, LeavingTheSeatOrTheTypeCancelsAFreeItemReward) {
    setLoyalty(0, "kunafa");
    cart().selectTableAndSeat(1, 1);
    applyFreeItem();
    cart().selectTableAndSeat(1, 2);
    EXPECT_TRUE(parked().getItems("T1-S1").empty());  // the reward unit went before parking
    cart().selectTableAndSeat(1, 1);
    applyFreeItem();
    add(kTea);
    // Leaving for another type cancels the reward before the seat is parked as well, so the tea
    // alone remains under "T1-S1".
    cart().setOrderType("Parcel");
    const auto seat = parked().getItems("T1-S1");
    ASSERT_EQ(seat.size(), 1u);
    EXPECT_EQ(seat[0].menuItemId, "tea");

    cart().setOrderType("Delivery");
    applyFreeItem();
    cart().setChannel(QString("talabat"));
    EXPECT_FALSE(order().discountType);
}

TEST_F(LoyaltyTest, WhichOperationsResyncTheReward) {
    setLoyalty(0, "kunafa");
    struct Case {
        const char *operation;
        std::function<void(CurrentOrderNotifier &, const std::vector<BillItem> &)> run;
        bool resyncs;
    } cases[] = {
        {"add", [](auto &c, auto &) { c.addItemWithQty(kTea, 1, 1, {}); }, false},
        {"quantity", [](auto &c, auto &l) { c.updateQuantity(l[1], 5); }, false},
        {"quantity 0", [](auto &c, auto &l) { c.updateQuantity(l[1], 0); }, true},
        {"take one off", [](auto &c, auto &l) { c.removeItem(l[1]); }, true},
        {"delete", [](auto &c, auto &l) { c.deleteItem(l[1]); }, true},
        {"note", [](auto &c, auto &l) { c.updateNote(l[1], QString("hot")); }, false},
        {"multiplier", [](auto &c, auto &) { c.setParcelQtyForSet(0, 2); }, false},
        {"add set", [](auto &c, auto &) { c.addParcelSet(); }, false},
        {"remove set",
         [](auto &c, auto &) {
             // A lone set cannot be removed, so one is added first. Adding does not re-sync, as
             // the case above shows, so the change comes from the removal.
             c.addParcelSet();
             c.removeParcelSet(1);
         },
         true},
    };
    for (const auto &c : cases) {
        // Each case starts with the kunafa at index 0 and two teas at index 1; the line edits
        // below touch the tea, so the reward's own line stays.
        cart().clear();
        add(kKunafa);
        add(kTea, 2);
        // 999 matches neither kunafa price, so a re-sync shows up as a change to 130.
        cart().setDiscount("Free Kunafa", "loyalty", 999);  // stale on purpose
        c.run(cart(), lines());
        EXPECT_EQ(order().discountValue, c.resyncs ? 130 : 999) << c.operation;  // the parcel price
    }
}

// The key is trimmed before it is stored, and a blank or missing one detaches the customer.
TEST_F(LoyaltyTest, AttachingTheCustomersCardKey) {
    cart().attachLoyaltyCustomer(QString(" 98765 "));
    EXPECT_EQ(order().loyaltyPhone, "98765");
    cart().attachLoyaltyCustomer(QString("   "));
    EXPECT_FALSE(order().loyaltyPhone);
    cart().attachLoyaltyCustomer(QString("55"));
    cart().attachLoyaltyCustomer(std::nullopt);
    EXPECT_FALSE(order().loyaltyPhone);
}

}  // namespace
