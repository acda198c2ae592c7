// The parked parcel draft, held and fired parcels, pending bills and the kitchen rebuilds.
#include "features/cashier/order/cart_fixture.h"

namespace {

using namespace cart_testing;

const MenuItem kTea = menuItem("tea", "Tea", 20);
const MenuItem kCake = menuItem("cake", "Cake", 50);

class DraftTest : public CartTest {
protected:
    // Selecting a seat is what parks the parcel. Afterwards the cart is a dining order at table 1,
    // seat 1, and the item is in the draft.
    void parkParcelOf(const MenuItem &item) {
        add(item);
        cart().selectTableAndSeat(1, 1);
    }
};

// Sets, active index, discount, loyalty key, sent counts and parcel details travel with the draft.
// Tip and payment method do not, so both are empty after the restore.
TEST_F(DraftTest, TheDraftKeepsTheParcelsDiscountLoyaltyAndKitchenState) {
    add(kTea, 2);
    cart().addParcelSet();
    add(kCake);
    cart().setDiscount(" staff ", "flat", 5);
    cart().attachLoyaltyCustomer(QString("98765"));
    cart().setTip(4);
    cart().setPaymentMethod("Cash");
    setSide(&OrderSide::kitchenSent, KitchenSent{{"tea|||", 2}});
    setSide(&OrderSide::parcelInfo, std::optional<ParcelInfo>(ParcelInfo{"Asha", "0042"}));
    cart().selectTableAndSeat(1, 1);
    ASSERT_TRUE(side(orderSideProvider).parcelDraft);
    // The exact match needs a clock that stands still between parking and this check.
    EXPECT_EQ(side(orderSideProvider).parcelDraft->savedAt, DateTime::now());

    cart().setOrderType("Parcel");
    EXPECT_EQ(order().setCount(), 2);
    EXPECT_EQ(order().activeSetIndex, 1);
    EXPECT_EQ(order().discountReason, "staff");
    EXPECT_EQ(order().discountValue, 5);
    EXPECT_EQ(order().loyaltyPhone, "98765");
    EXPECT_EQ(order().tipAmount, 0);
    EXPECT_FALSE(order().paymentMethod);
    EXPECT_EQ(side(orderSideProvider).kitchenSent.value("tea|||"), 2);
    EXPECT_EQ(side(orderSideProvider).parcelInfo->token, "0042");
    EXPECT_FALSE(side(orderSideProvider).parcelDraft);
}

// The age limit is inclusive: a draft exactly kDraftLifeMicros old is restored, and one second
// more drops it. A draft with a fired KOT comes back even at ten times that age, since the kitchen
// already has its order.
TEST_F(DraftTest, ADraftWithoutAFiredKotExpiresAfterTwoHours) {
    struct Case {
        int64_t afterMicros;
        bool fired;
        bool restored;
    } cases[] = {
        {CurrentOrderNotifier::kDraftLifeMicros, false, true},
        {CurrentOrderNotifier::kDraftLifeMicros + 1'000'000, false, false},
        {CurrentOrderNotifier::kDraftLifeMicros * 10, true, true},
    };
    for (const auto &c : cases) {
        // Also drops a draft left by the previous case.
        cart().clear();
        add(kTea);
        if (c.fired) setSide(&OrderSide::kotFired, std::optional<KotFired>(KotFired{"WO-1", "7"}));
        cart().selectTableAndSeat(1, 1);
        // Moved after the seat change, because the draft's age counts from the moment it was
        // parked.
        clock->setNowMicros(clock->nowMicros() + c.afterMicros);
        EXPECT_EQ(cart().restoreParcelDraftIfAny(), c.restored) << c.afterMicros;
        // An expired draft still switches the cart to a parcel, just an empty one, and the draft
        // is used up either way.
        EXPECT_EQ(order().orderType, "Parcel");
        EXPECT_EQ(order().isEmpty(), !c.restored);
        EXPECT_FALSE(side(orderSideProvider).parcelDraft);
        EXPECT_EQ(side(orderSideProvider).kotFired.has_value(), c.fired);
    }
}

// Without a draft the call must not even leave the dining seat, unlike the expired case above.
TEST_F(DraftTest, RestoringWithoutADraftChangesNothing) {
    cart().selectTableAndSeat(1, 1);
    add(kTea);
    const CurrentOrder before = order();
    EXPECT_FALSE(cart().restoreParcelDraftIfAny());
    EXPECT_EQ(order(), before);
}

TEST_F(DraftTest, ParkingStates) {
    // An empty parcel without a fired KOT clears an older draft.
    parkParcelOf(kTea);
    // This brings the tea back, and clear() then empties the cart, so the cake is parked from a
    // clean start.
    cart().setOrderType("Parcel");
    cart().clear();
    parkParcelOf(kCake);
    // Gives an empty parcel cart while the cake's draft stays. Leaving that empty cart for a seat
    // is what clears the draft.
    cart().clearActiveSeat();
    ASSERT_TRUE(side(orderSideProvider).parcelDraft);
    cart().selectTableAndSeat(1, 2);
    EXPECT_FALSE(side(orderSideProvider).parcelDraft);

    // An empty parcel with a fired KOT is parked.
    cart().clearActiveSeat();
    // The kitchen may still be working on the fired order, so its link has to survive in the draft
    // even with no lines in the cart.
    setSide(&OrderSide::kotFired, std::optional<KotFired>(KotFired{"WO-1", "7"}));
    cart().selectTableAndSeat(1, 2);
    ASSERT_TRUE(side(orderSideProvider).parcelDraft);
    EXPECT_TRUE(side(orderSideProvider).parcelDraft->kotFired);

    // A held parcel or a pending settle parks nothing and keeps the older draft (a partner
    // channel, unlike a change of type or seat, does not end the settle first).
    const auto older = side(orderSideProvider).parcelDraft;
    // Both fields are optional strings, so one loop covers them by member pointer. The added tea
    // would be parked if neither were set, which makes the unchanged draft meaningful.
    for (auto held : {&OrderSide::parcelOrderId, &OrderSide::settlingPendingBill}) {
        cart().clearActiveSeat();
        add(kTea);
        setSide(held, std::optional<QString>("x"));
        cart().setChannel(QString("talabat"));
        EXPECT_EQ(side(orderSideProvider).parcelDraft, older);
        EXPECT_FALSE(side(orderSideProvider).*held);
        EXPECT_EQ(order(), CurrentOrder::fresh("Delivery").copyWith({.channel = QString("talabat")}));
    }
}

// A stored index of 3 with two sets becomes 1, the last set.
TEST_F(DraftTest, TheActiveIndexIsClampedOnRestore) {
    ParcelDraft draft;
    draft.activeSetIndex = 3;
    draft.sets = {ParcelSet{{line("tea", 1)}, 1}, ParcelSet{{line("cake", 1)}, 2}};
    draft.savedAt = DateTime::now();
    setSide(&OrderSide::parcelDraft, std::optional<ParcelDraft>(draft));
    EXPECT_TRUE(cart().restoreParcelDraftIfAny());
    EXPECT_EQ(order().activeSetIndex, 1);

    // With no sets at all the restore reports false and leaves one empty set, so the active index
    // 0 remains valid.
    draft.sets.clear();
    setSide(&OrderSide::parcelDraft, std::optional<ParcelDraft>(draft));
    EXPECT_FALSE(cart().restoreParcelDraftIfAny());
    EXPECT_EQ(order().setCount(), 1);
    EXPECT_EQ(order().activeSetIndex, 0);
}

// Loading a held parcel first parks the cake, then fills the cart from the order with equal lines
// merged: A is 1 + 2 = 3 and B is 2.
TEST_F(DraftTest, AHeldParcelLoadsMergedUnlockedAndParksTheCountersParcel) {
    add(kCake);
    setSide(&OrderSide::kitchenSent, KitchenSent{{"cake|||", 1}});
    cart().setTip(3);
    WaiterOrder held = kitchenOrder("WO-98ab12", {kitchenLine("A", 1), kitchenLine("B", 2), kitchenLine("A", 2)},
                                    OrderStatus::awaitingPayment);
    held.orderType = "Parcel";
    held.customerName = "Meera";
    held.voiceRecordingUrl = "";
    cart().loadHeldParcelForPayment(held);
    ASSERT_TRUE(side(orderSideProvider).parcelDraft);
    EXPECT_EQ(side(orderSideProvider).parcelDraft->sets[0].items[0].menuItemId, "cake");
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0].quantity, 3);
    EXPECT_EQ(lines()[1].quantity, 2);
    EXPECT_EQ(order().tipAmount, 3);
    // The cake's sent count went with its parcel; left here, it would be counted against the held
    // order.
    EXPECT_TRUE(side(orderSideProvider).kitchenSent.isEmpty());
    EXPECT_EQ(side(orderSideProvider).linkedWaiterOrders, QStringList{"WO-98ab12"});
    EXPECT_EQ(side(orderSideProvider).parcelOrderId, "WO-98ab12");
    EXPECT_FALSE(side(orderSideProvider).parcelVoice);
    // The token is the end of the order id in capitals, AB12 from "WO-98ab12".
    EXPECT_EQ(side(orderSideProvider).parcelInfo, (ParcelInfo{"Meera", "AB12"}));
    // Linking to a held order lifts the billing lock, so the lines can still be edited.
    EXPECT_FALSE(cart().isLockedForBilling());

    held.voiceRecordingUrl = "https://voice/1";
    held.voiceRecordingDurationMs = 4200;
    // This second load happens while a parcel is already held, so nothing is parked, and the
    // cake's draft is still there for the restore below.
    cart().loadHeldParcelForPayment(held);
    EXPECT_EQ(side(orderSideProvider).parcelVoice, (ParcelVoice{4200, "https://voice/1"}));

    // Billed elsewhere: the bill panel brings the counter's parcel back.
    cart().clearActiveSeat();
    EXPECT_TRUE(cart().restoreParcelDraftIfAny());
    EXPECT_EQ(lines()[0].menuItemId, "cake");
}

// All rounds of a fired parcel go into one cart: tea is 1 from the first order and 2 from its
// child, 3 in all, and the same 3 is recorded as sent. The flat discount belonged to the counter's
// parcel and does not carry over.
TEST_F(DraftTest, AFiredParcelLoadsItsRoundsAsSentAndOnlyOnce) {
    WaiterOrder primary = kitchenOrder("WO-1", {kitchenLine("tea", 1), kitchenLine("cake", 1)});
    primary.orderNumber = "0042";
    primary.customerName = "Ravi";
    WaiterOrder child = kitchenOrder("WO-2", {kitchenLine("tea", 2)});
    child.parentOrderId = "WO-1";
    add(kCake);
    cart().setDiscount("", "flat", 5);
    cart().loadFiredParcelForBilling(primary, {child});
    EXPECT_TRUE(side(orderSideProvider).parcelDraft);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0].quantity, 3);
    EXPECT_FALSE(order().discountType);
    EXPECT_EQ(side(orderSideProvider).kotFired, (KotFired{"WO-1", "0042"}));
    EXPECT_EQ(side(orderSideProvider).kitchenSent.value("tea|||"), 3);
    EXPECT_EQ(side(orderSideProvider).parcelInfo, (ParcelInfo{"Ravi", "0042"}));
    EXPECT_TRUE(cart().isLockedForBilling());

    const CurrentOrder before = order();
    const auto draft = side(orderSideProvider).parcelDraft;
    // Loading the parcel that is already in the cart must change nothing; otherwise the fired
    // lines could be parked over the cake's draft.
    cart().loadFiredParcelForBilling(primary, {child});
    EXPECT_EQ(order(), before);
    EXPECT_EQ(side(orderSideProvider).parcelDraft, draft);
}

// A bill line with quantity 2 and multiplier 3 is folded into 6 units with multiplier 1, so the
// total count stays the same. The discount comes from the bill, while its table number and the
// method "Pending" are left out, and the cart's earlier tip and kitchen links are dropped.
TEST_F(DraftTest, APendingBillLoadsFoldedForSettling) {
    Bill bill;
    bill.id = "b7";
    bill.orderType = "Dining";
    bill.tableNumber = 4;
    bill.items = {line("tea", 2)};
    bill.items[0].parcelQty = 3;
    bill.discountType = "percent";
    bill.discountValue = 10;
    bill.paymentMethod = "Pending";
    setSide(&OrderSide::linkedWaiterOrders, QStringList{"WO-1"});
    cart().setTip(5);
    cart().loadPendingBillForSettle(bill);
    EXPECT_EQ(order().orderType, "Dining");
    EXPECT_FALSE(order().tableNumber);
    EXPECT_EQ(lines()[0].quantity, 6);
    EXPECT_EQ(lines()[0].parcelQty, 1);
    EXPECT_EQ(order().discountType, "percent");
    EXPECT_EQ(order().tipAmount, 0);
    EXPECT_FALSE(order().paymentMethod);
    EXPECT_TRUE(side(orderSideProvider).linkedWaiterOrders.isEmpty());
    EXPECT_EQ(side(orderSideProvider).settlingPendingBill, "b7");
    EXPECT_TRUE(cart().isLockedForBilling());
}

// The kitchen's orders replace the seat's lines. Plain tea from both orders adds up to 2 + 1 = 3,
// the hot tea stays separate, and kitchenSent gets the same counts. The tip is kept and the seat's
// parked copy is rewritten.
TEST_F(DraftTest, RebuildingFromKitchenOrdersLinksAndCounts) {
    cart().selectTableAndSeat(3, 1);
    add(kCake);  // never sent: gone after the rebuild
    cart().setTip(2);
    cart().reconcileFromWaiterOrders({kitchenOrder("WO-1", {kitchenLine("tea", 2), kitchenLine("soup", 1)}),
                                      kitchenOrder("WO-2", {kitchenLine("tea", 1, 20, "hot"), kitchenLine("tea", 1)})});
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_EQ(lines()[0].quantity, 3);
    EXPECT_EQ(lines()[2].note, "hot");
    EXPECT_EQ(order().tipAmount, 2);
    EXPECT_EQ(side(orderSideProvider).linkedWaiterOrders, QStringList({"WO-1", "WO-2"}));
    EXPECT_EQ(side(orderSideProvider).kitchenSent, (KitchenSent{{"tea|||", 3}, {"soup|||", 1}, {"tea|||hot", 1}}));
    EXPECT_EQ(parked().getItems("T3-S1").size(), 3u);
}

// The rebuild turns two sets into one. Had the active index stayed at 1 it would point to no set,
// and the cake would have nowhere to go.
TEST_F(DraftTest, ARebuildIntoOneSetLeavesTheCartOpenForNewLines) {
    cart().selectTableAndSeat(3, 1);
    cart().addParcelSet();
    ASSERT_EQ(order().activeSetIndex, 1);
    cart().reconcileFromWaiterOrders({kitchenOrder("WO-1", {kitchenLine("tea", 1)})});
    EXPECT_EQ(order().activeSetIndex, 0);
    add(kCake);
    EXPECT_EQ(lines().size(), 2u);
}

// Each line becomes what the kitchen now has plus what was not yet sent. Tea has 4 in the cart and
// 2 sent, so 2 unsent plus the kitchen's 3 give 5. Cake has 1 - 1 = 0 unsent and none in the
// kitchen, so its line goes.
TEST_F(DraftTest, AFiredParcelResyncKeepsWhatWasNotSent) {
    add(kTea, 4);
    add(kCake, 1);
    setSide(&OrderSide::kitchenSent, KitchenSent{{"tea|||", 2}, {"cake|||", 1}});
    setSide(&OrderSide::kotFired, std::optional<KotFired>(KotFired{"WO-1", "7"}));
    cart().attachLoyaltyCustomer(QString("555"));
    cart().reconcileFiredParcel(kitchenOrder("WO-1", {kitchenLine("tea", 3)}));
    ASSERT_EQ(lines().size(), 1u);  // the cake was all sent and the kitchen dropped it
    EXPECT_EQ(lines()[0].quantity, 5);
    EXPECT_EQ(side(orderSideProvider).kitchenSent, (KitchenSent{{"tea|||", 3}}));
    EXPECT_EQ(order().loyaltyPhone, "555");

    // No order means the fired parcel is gone: the cart is emptied, unsent teas included, and the
    // loyalty key, sent counts and KOT link go too.
    cart().reconcileFiredParcel(std::nullopt);
    EXPECT_TRUE(order().isEmpty());
    EXPECT_FALSE(order().loyaltyPhone);
    EXPECT_TRUE(side(orderSideProvider).kitchenSent.isEmpty());
    EXPECT_FALSE(side(orderSideProvider).kotFired);
}

}  // namespace
