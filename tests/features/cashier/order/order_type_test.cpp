// Order type and partner channel: the keep and reset paths, the parcel draft and re-pricing.
#include "features/cashier/order/cart_fixture.h"

namespace {

using namespace cart_testing;

// Works on its own copy of the item, and without a price leaves the channel table untouched, so
// the item has no partner price at all.
MenuItem withPrices(MenuItem item, std::optional<double> talabat) {
    if (talabat) item.channelPrice.insert(QStringLiteral("talabat"), *talabat);
    return item;
}

class OrderTypeTest : public CartTest {
protected:
    // Fills the menu that re-pricing reads. The wrap costs 100 for dining, 110 as parcel or
    // delivery and 130 on talabat, with cheese at 10 or 12. The tea costs 20 or 25 and has no
    // partner price, which exercises the fallback.
    OrderTypeTest() {
        AddOn cheese = addOn("c", "Cheese", 10);
        cheese.parcelPrice = 12;
        wrap = withPrices(menuItem("wrap", "Wrap", 100, 110), 130.0);
        wrap.addOns = {cheese};
        tea = menuItem("tea", "Tea", 20, 25);
        setMenu({wrap, tea});
    }
    MenuItem wrap;
    MenuItem tea;
};

// Leaving a parcel moves its lines into the draft and starts the new type empty. Coming back
// restores them and uses the draft up, so the same parcel cannot be restored twice.
TEST_F(OrderTypeTest, AParcelIsParkedAsTheDraftAndComesBack) {
    add(tea, 2);
    add(wrap, 1);
    cart().setOrderType("Dining");
    EXPECT_EQ(order(), CurrentOrder::fresh("Dining"));
    ASSERT_TRUE(side(orderSideProvider).parcelDraft);
    EXPECT_EQ(side(orderSideProvider).parcelDraft->sets[0].items.size(), 2u);
    cart().setOrderType("Parcel");
    EXPECT_EQ(order().orderType, "Parcel");
    EXPECT_EQ(lines().size(), 2u);
    EXPECT_FALSE(side(orderSideProvider).parcelDraft);
}

// Lines not yet tied to kitchen orders may move to another type. They keep tip, payment and
// discount, lose table and seat, and are priced again: the wrap from 100 to 110 and its cheese
// from 10 to 12.
TEST_F(OrderTypeTest, ADiningCartWithoutKitchenOrdersKeepsItsLinesRepriced) {
    cart().selectTableAndSeat(3, 1);
    // The cheese is passed in at 0 and still ends up at 10, because the price comes from the
    // dish's own add-on.
    add(wrap, 1, {.addOns = {addOn("c", "Cheese", 0)}});
    cart().setTip(5);
    cart().setPaymentMethod("Cash");
    cart().setDiscount("", "flat", 10);
    EXPECT_EQ(lines()[0].price, 100);
    EXPECT_EQ(lines()[0].addOns[0].price, 10);
    cart().setOrderType("Delivery");
    EXPECT_EQ(order().orderType, "Delivery");
    EXPECT_FALSE(order().tableNumber);
    EXPECT_FALSE(order().seatNumber);
    EXPECT_EQ(lines()[0].price, 110);
    EXPECT_EQ(lines()[0].addOns[0].price, 12);
    EXPECT_EQ(order().tipAmount, 5);
    EXPECT_EQ(order().paymentMethod, "Cash");
    EXPECT_EQ(order().discountValue, 10);
    // The seat's parked copy stays until that seat is cleared.
    EXPECT_EQ(parked().getItems("T3-S1").size(), 1u);

    // Back in dining the wrap costs 100 again, but the cart has no seat until one is selected.
    cart().setOrderType("Dining");
    EXPECT_EQ(lines()[0].price, 100);
    cart().selectTableAndSeat(4, 1);
    EXPECT_EQ(lines().size(), 1u);  // a seatless dining cart's lines move into the seat
}

// Lines that belong to kitchen orders stay behind with their dining order. The new type starts
// fresh, without lines or discount, and the links and sent counts are dropped with them.
TEST_F(OrderTypeTest, LinkedKitchenOrdersResetTheCart) {
    cart().selectTableAndSeat(3, 1);
    add(tea, 2);
    cart().setDiscount("Free Tea", "loyalty", 20);
    setSide(&OrderSide::linkedWaiterOrders, QStringList{"WO-1"});
    setSide(&OrderSide::kitchenSent, KitchenSent{{"tea|||", 2}});
    cart().setOrderType("Delivery");
    EXPECT_EQ(order(), CurrentOrder::fresh("Delivery"));
    EXPECT_TRUE(side(orderSideProvider).linkedWaiterOrders.isEmpty());
    EXPECT_TRUE(side(orderSideProvider).kitchenSent.isEmpty());
}

// A points reward hangs on no line, so it can move to the new type along with the wrap.
TEST_F(OrderTypeTest, ALoyaltyRewardStaysWhenTheLinesStay) {
    setLoyalty(50);
    cart().selectTableAndSeat(3, 1);
    add(wrap);
    cart().setDiscount("Points reward", "loyalty", 50);
    cart().setOrderType("Delivery");
    EXPECT_EQ(order().discountType, "loyalty");
    EXPECT_EQ(order().discountValue, 50);
}

// Choosing the current type must do nothing at all. Treated as a real change, it would end the
// settle, as the next test shows for another type.
TEST_F(OrderTypeTest, TheSameTypeChangesNothingEvenWhileSettling) {
    setSide(&OrderSide::settlingPendingBill, std::optional<QString>("b1"));
    cart().loadPendingBillForSettle([] {
        Bill bill;
        bill.id = "b1";
        bill.orderType = "Parcel";
        bill.items = {line("tea", 1, 20)};
        return bill;
    }());
    const CurrentOrder before = order();
    cart().setOrderType("Parcel");
    EXPECT_EQ(order(), before);
    EXPECT_EQ(side(orderSideProvider).settlingPendingBill, "b1");
}

// The loaded bill is of type Parcel, but its lines must not be parked on leaving, or they would
// come back later as the counter's own parcel.
TEST_F(OrderTypeTest, LeavingAPendingSettleClearsFirstAndDropsTheDraft) {
    add(tea);
    cart().setOrderType("Dining");  // parks the tea
    ASSERT_TRUE(side(orderSideProvider).parcelDraft);
    // Restores the tea and uses up the draft, so a draft found at the end could come from nothing
    // but the later steps.
    cart().setOrderType("Parcel");
    Bill bill;
    bill.id = "b1";
    bill.orderType = "Parcel";
    bill.items = {line("wrap", 1, 100)};
    add(tea);
    // Empties the cart of the tea before the bill is loaded into it.
    cart().clearActiveSeat();
    cart().loadPendingBillForSettle(bill);
    cart().setOrderType("Dining");
    EXPECT_EQ(order(), CurrentOrder::fresh("Dining"));
    EXPECT_FALSE(side(orderSideProvider).settlingPendingBill);
    EXPECT_FALSE(side(orderSideProvider).parcelDraft);
}

// Switching to a partner clears what was agreed with the counter's customer: discount, tip,
// payment, loyalty key and delivery details. The lines stay and are priced for the channel.
TEST_F(OrderTypeTest, APartnerChannelResetsPaymentDiscountAndCustomer) {
    cart().setOrderType("Delivery");
    add(wrap);
    add(tea);
    cart().setDiscount("", "flat", 10);
    cart().setTip(4);
    cart().setSplitPayment(5, 5, 5);
    cart().attachLoyaltyCustomer(QString("98765"));
    setSide(&OrderSide::deliveryInfo, std::optional<DeliveryInfo>(DeliveryInfo{"MG Road", "Ravi", "98"}));
    cart().setChannel(QString("talabat"));
    const CurrentOrder &cart = order();
    EXPECT_EQ(cart.orderType, "Delivery");
    EXPECT_EQ(cart.channel, "talabat");
    EXPECT_FALSE(cart.discountType);
    EXPECT_EQ(cart.discountValue, 0);
    EXPECT_EQ(cart.tipAmount, 0);
    EXPECT_FALSE(cart.paymentMethod);
    EXPECT_EQ(cart.splitCash + cart.splitCard + cart.splitCredit, 0);
    EXPECT_FALSE(cart.loyaltyPhone);
    EXPECT_FALSE(side(orderSideProvider).deliveryInfo);
    EXPECT_EQ(lines()[0].price, 130);  // the partner's price
    EXPECT_EQ(lines()[1].price, 25);   // no partner price: the parcel price
}

// "takeaway", "dineIn", a blank name and no name at all are not partners. None of them may change
// the order, not even its type, and a reference given with such a channel is not stored either.
TEST_F(OrderTypeTest, NonPartnerChannelsCountAsNone) {
    add(tea);
    const CurrentOrder before = order();
    for (const auto &channel : {std::optional<QString>("takeaway"), std::optional<QString>("  "),
                                std::optional<QString>("dineIn"), std::optional<QString>()}) {
        cart().setChannel(channel);
        EXPECT_EQ(order(), before);
    }
    cart().setOnlineOrder("takeaway", "R-1");
    EXPECT_EQ(order(), before);
}

TEST_F(OrderTypeTest, OnlineOrderReferenceAndClearing) {
    cart().setOrderType("Delivery");
    cart().setOnlineOrder("talabat", " R-1 ");
    EXPECT_EQ(order().aggregatorRef, "R-1");
    add(tea);
    // The same channel with a new reference replaces the reference and keeps the tea. Entering a
    // channel anew is what resets an order.
    cart().setOnlineOrder("talabat", "R-2");
    EXPECT_EQ(order().aggregatorRef, "R-2");
    EXPECT_EQ(lines().size(), 1u);
    cart().setAggregatorRef("   ");
    EXPECT_FALSE(order().aggregatorRef);
    // Drops the channel but stays in Delivery with the line still in the cart.
    cart().clearOnlineOrder();
    EXPECT_EQ(order().orderType, "Delivery");
    EXPECT_FALSE(order().channel);
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(OrderTypeTest, RepricingWithAnEmptyMenuOrAMissingItemKeepsPrices) {
    cart().setOrderType("Delivery");
    add(wrap, 1, {.addOns = {addOn("c", "Cheese", 0), addOn("gone", "Olives", 0)}});
    // This dish is not in the fixture's menu. It is added at its delivery price of 80 and keeps it
    // in dining, because re-pricing finds nothing to look up.
    cart().addItemWithQty(menuItem("old", "Old dish", 70, 80), 1, 1, {});
    cart().setOrderType("Dining");
    EXPECT_EQ(lines()[0].price, 100);
    EXPECT_EQ(lines()[0].addOns[0].price, 10);
    EXPECT_EQ(lines()[0].addOns[1].price, 0);  // the item no longer offers it
    EXPECT_EQ(lines()[1].price, 80);           // no longer on the menu
}

// Built on CartTest because the OrderTypeTest constructor fills the menu. With no menu to read,
// the tea stays at 20 instead of going to its parcel price of 25.
TEST_F(CartTest, RepricingWhileTheMenuIsEmptyChangesNoPrice) {
    cart().setOrderType("Dining");
    cart().addItemWithQty(menuItem("tea", "Tea", 20, 25), 1, 1, {});
    // 7 is neither of the tea's prices, so a re-sync of the free item would be visible.
    cart().setDiscount("Free Tea", "loyalty", 7);
    setLoyalty(0, "tea");
    cart().setOrderType("Delivery");
    EXPECT_EQ(lines()[0].price, 20);
    EXPECT_EQ(order().discountValue, 7);  // no re-sync either
}

}  // namespace
