// Seats: parked carts, choosing a seat, its kitchen orders from the cloud, the open seats.
#include "features/cashier/order/cart_fixture.h"

namespace {

using namespace cart_testing;

// The ids "tea" and "cake" also appear in the parked and kitchen lines below, so lines from the
// cart, a parked seat and a kitchen order can be compared and added up by id.
const MenuItem kTea = menuItem("tea", "Tea", 20);
const MenuItem kCake = menuItem("cake", "Cake", 50);

// Adds one helper to the cart fixture. It writes an order straight into the store, past the cart,
// so the cart can learn of it only through its seat streams.
class SeatTest : public CartTest {
protected:
    // A kitchen order another device wrote for a seat.
    void writeSeatOrder(const QString &id, int64_t table, int64_t seat, std::vector<WaiterOrderItem> items,
                        OrderStatus status = OrderStatus::placed, int64_t minutesAgo = 5) {
        // The restaurant id set below has to agree with the "u1" in the document path.
        WaiterOrder order = kitchenOrder(id, std::move(items), status);
        order.restaurantId = "u1";
        order.tableNumber = table;
        order.seatNumber = seat;
        // The age is counted back from the test's clock, not from real time: 5 minutes is
        // 300,000,000 microseconds. Tests with several orders on one seat rely on it, because the
        // newest order's lines come first.
        order.createdAt = DateTime::fromMicrosecondsSinceEpoch(clock->nowMicros() - minutesAgo * 60'000'000, false);
        put("restaurants/u1/waiter_orders/" + id, order.toMap());
    }
};

// Table 1 and table 11 share their first characters, so a match on "T1" without the dash would
// wrongly give table 1 the seat of T11-S2.
TEST(ParkedCarts, SaveGetClearAndOccupiedSeats) {
    ActiveOrdersNotifier parked;
    parked.saveItems("T1-S1", {line("tea", 1)});
    parked.saveItems("T11-S2", {line("tea", 1)});
    parked.saveItems("T1-S3", {line("cake", 2)});
    // Saving no lines for a seat that has none leaves no entry behind; the size check further down
    // would count it.
    parked.saveItems("T1-S4", {});
    EXPECT_EQ(parked.getOccupiedSeats(1), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(parked.getOccupiedSeats(11), (std::vector<int64_t>{2}));
    parked.saveItems("T1-S1", {});
    EXPECT_TRUE(parked.getItems("T1-S1").empty());
    // T11-S2 and T1-S3 are left. Saving an empty list removed T1-S1 altogether instead of keeping
    // an empty entry.
    EXPECT_EQ(parked.state().size(), 2u);
    parked.clearSeat("T1-S3");
    EXPECT_EQ(parked.getOccupiedSeats(1), std::vector<int64_t>());
    // T11-S2 was still parked up to this call, so the empty result comes from the clearing itself.
    EXPECT_TRUE(parked.clearAll().empty());
}

// Covers which lines make up the seat's cart. Parked lines come first. The current lines follow
// for Delivery, or for Dining without a seat key; a Parcel cart or a seated Dining cart
// contributes none of its own.
TEST(ParkedCarts, SeatSetsFor) {
    const std::vector<BillItem> current{line("c", 1)};
    const std::vector<BillItem> parked{line("p", 2)};
    struct Case {
        QString type;
        QString seatKey;
        bool withParked;
        std::vector<QString> ids;
    } cases[] = {
        {"Parcel", "", true, {"p"}},        {"Dining", "T1-S1", true, {"p"}}, {"Dining", "", true, {"p", "c"}},
        {"Delivery", "", true, {"p", "c"}}, {"Delivery", "", false, {"c"}},   {"Parcel", "", false, {}},
    };
    for (const auto &c : cases) {
        const auto sets = seatSetsFor(current, c.type, c.withParked ? parked : std::vector<BillItem>(), c.seatKey);
        // There is one set of quantity 1 even when nothing goes in it, as in the last case, so
        // callers can read sets[0] without a check.
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0].parcelQty, 1);
        std::vector<QString> ids;
        for (const auto &item : sets[0].items) ids.push_back(item.menuItemId);
        EXPECT_EQ(ids, c.ids) << c.type.toStdString() << " " << c.seatKey.toStdString();
    }
}

TEST_F(SeatTest, ChoosingSeatsParksAndBringsBackTheirLines) {
    setSide(&OrderSide::parcelDraft, std::optional<ParcelDraft>(ParcelDraft{}));
    cart().selectTableAndSeat(1, 1);
    EXPECT_EQ(order().orderType, "Dining");
    EXPECT_EQ(order().seatKey(), "T1-S1");
    EXPECT_TRUE(order().isEmpty());
    EXPECT_FALSE(side(orderSideProvider).parcelDraft);  // the empty parcel cleared it

    add(kTea);
    cart().addParcelSet();
    // Leaves two sets behind, tea in the first and cake in the second, so that parking has
    // something to fold.
    cart().addItemWithQty(kCake, 3, 2, {});
    cart().setTip(3);
    cart().selectTableAndSeat(1, 2);
    EXPECT_TRUE(order().isEmpty());
    const auto parkedLines = parked().getItems("T1-S1");
    ASSERT_EQ(parkedLines.size(), 2u);
    // 3 cakes times 2 packs are parked as a plain quantity of 6 with a pack count of 1. The
    // multiplier moves into the quantity, so no units are lost when the sets become one list.
    EXPECT_EQ(parkedLines[1].quantity, 6);
    EXPECT_EQ(parkedLines[1].parcelQty, 1);

    cart().selectTableAndSeat(1, 1);
    EXPECT_EQ(order().setCount(), 1);
    EXPECT_EQ(lines().size(), 2u);
    // Only lines are parked with a seat, so the tip of 3 does not come back with them.
    EXPECT_EQ(order().tipAmount, 0);
    // An empty dining cart leaves its seat's entry alone.
    EXPECT_EQ(parked().getItems("T1-S2").size(), 0u);
}

TEST_F(SeatTest, ChoosingTheSameSeatFoldsSetsAndStartsPaymentAfresh) {
    cart().selectTableAndSeat(2, 1);
    cart().addItemWithQty(kTea, 2, 3, {});
    cart().setDiscount("", "flat", 5);
    cart().setPaymentMethod("Cash");
    cart().setTip(2);
    // Choosing the active seat again is not a no-op: the lines go through the same folding as on a
    // real move, 2 times 3 giving 6, and the discount, payment method and tip are dropped.
    cart().selectTableAndSeat(2, 1);
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].quantity, 6);
    EXPECT_EQ(order().parcelSets[0].parcelQty, 1);
    EXPECT_FALSE(order().discountType);
    EXPECT_FALSE(order().paymentMethod);
    EXPECT_EQ(order().tipAmount, 0);
}

TEST_F(SeatTest, ADeliveryCartsLinesFollowTheSeatsParkedLines) {
    parked().saveItems("T5-S1", {line("cake", 1, 50)});
    // The type matters here. A Parcel cart's tea would not follow to the seat, while a Delivery
    // cart's lines are added after the parked ones.
    cart().setOrderType("Delivery");
    add(kTea);
    cart().selectTableAndSeat(5, 1);
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0].menuItemId, "cake");
    EXPECT_EQ(lines()[1].menuItemId, "tea");
}

TEST_F(SeatTest, ChoosingASeatWhileSettlingEndsTheSettleFirst) {
    add(kTea);
    cart().setOrderType("Dining");
    // Going back to Parcel brings the parked tea into the cart, which the next check confirms
    // before the bill is loaded.
    cart().setOrderType("Parcel");
    ASSERT_FALSE(order().isEmpty());
    Bill bill;
    bill.id = "b1";
    bill.orderType = "Parcel";
    bill.items = {line("cake", 1, 50)};
    cart().setOrderType("Dining");  // parks the tea again
    ASSERT_TRUE(side(orderSideProvider).parcelDraft);
    cart().loadPendingBillForSettle(bill);
    // The settle has to end before the seat is chosen. Otherwise the bill's cake would count as
    // the cart's own lines, and the settling mark would stay on a seat that has nothing to do with
    // bill b1.
    cart().selectTableAndSeat(1, 1);
    EXPECT_FALSE(side(orderSideProvider).settlingPendingBill);
    EXPECT_FALSE(side(orderSideProvider).parcelDraft);  // the emptied cart was a "Parcel" cart
    EXPECT_TRUE(order().isEmpty());
}

TEST_F(SeatTest, ASeatsKitchenOrdersFromAnotherDeviceComeInLinkedAndCounted) {
    // A waiter's tablet writes the first round through its own client.
    const testing_support::EngineDevice tablet = device();
    WaiterOrder first = kitchenOrder("WO-1", {kitchenLine("tea", 2, 20), kitchenLine("cake", 1, 50)});
    first.restaurantId = "u1";
    first.tableNumber = 4;
    first.seatNumber = 2;
    // Ten minutes old against five for WO-2, which fixes the order of the lines and of the linked
    // ids below.
    first.createdAt = DateTime::fromMicrosecondsSinceEpoch(clock->nowMicros() - 10 * 60'000'000, false);
    run(tablet.db.doc("restaurants/u1/waiter_orders/WO-1").set(first.toMap()));
    settle();
    writeSeatOrder("WO-2", 4, 2, {kitchenLine("tea", 1, 20)}, OrderStatus::ready, 5);
    // Neither this order nor the next may add soup: this one is already billed, and WO-4 belongs
    // to seat 1 of the same table.
    writeSeatOrder("WO-3", 4, 2, {kitchenLine("soup", 1, 30)}, OrderStatus::billed, 1);
    writeSeatOrder("WO-4", 4, 1, {kitchenLine("soup", 1, 30)});
    parked().saveItems("T4-S2", {line("never-sent", 1)});

    cart().selectTableAndSeat(4, 2);
    EXPECT_EQ(lines()[0].menuItemId, "never-sent");  // until the kitchen answers
    settle();
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[0].menuItemId, "tea");  // WO-2 is newer, so its tea comes first
    // 1 tea from WO-2 and 2 from WO-1 are merged into one line. The parked "never-sent" line is
    // gone, because open kitchen orders replace the parked lines instead of joining them.
    EXPECT_EQ(lines()[0].quantity, 3);
    EXPECT_EQ(lines()[1].menuItemId, "cake");
    EXPECT_EQ(side(orderSideProvider).linkedWaiterOrders, QStringList({"WO-2", "WO-1"}));
    // The sent count equals the line's quantity, so none of the 3 teas would be sent to the
    // kitchen again.
    EXPECT_EQ(side(orderSideProvider).kitchenSent.value("tea|||"), 3);
    EXPECT_TRUE(cart().isLineInKitchen(lines()[1]));
    // The seat's parked entry is rewritten too: it held one line before and now holds the tea and
    // the cake.
    EXPECT_EQ(parked().getItems("T4-S2").size(), 2u);
}

TEST_F(SeatTest, ClosedKitchenOrdersLeaveTheParkedLines) {
    writeSeatOrder("WO-1", 4, 2, {kitchenLine("tea", 2)}, OrderStatus::completed);
    writeSeatOrder("WO-2", 4, 2, {kitchenLine("tea", 2)}, OrderStatus::cancelled);
    parked().saveItems("T4-S2", {line("cake", 1, 50)});
    cart().selectTableAndSeat(4, 2);
    settle();
    // With only completed and cancelled orders on the seat there is nothing to link, so the parked
    // cake is not replaced.
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].menuItemId, "cake");
    EXPECT_TRUE(side(orderSideProvider).linkedWaiterOrders.isEmpty());
}

TEST_F(SeatTest, AnAnswerAfterASeatChangeIsIgnored) {
    writeSeatOrder("WO-1", 4, 2, {kitchenLine("tea", 2)});
    signedIn = false;  // no scope yet: the seat streams wait for it
    cart().selectTableAndSeat(4, 2);
    cart().selectTableAndSeat(4, 3);
    signedIn = true;
    // Two seconds are within the four that an answer may take, so seat 3 stays empty because the
    // order belongs to seat 2, not because time ran out.
    advance(2'000);
    EXPECT_EQ(order().seatKey(), "T4-S3");
    EXPECT_TRUE(order().isEmpty());
    EXPECT_TRUE(side(orderSideProvider).linkedWaiterOrders.isEmpty());
}

TEST_F(SeatTest, NoAnswerWithinFourSecondsLeavesTheParkedLines) {
    writeSeatOrder("WO-1", 4, 2, {kitchenLine("tea", 2)});
    parked().saveItems("T4-S2", {line("cake", 1, 50)});
    signedIn = false;
    cart().selectTableAndSeat(4, 2);
    // One millisecond before the limit; the next step reaches 4,000 while still signed out, so the
    // wait ends without an answer.
    advance(3'999);
    EXPECT_EQ(lines()[0].menuItemId, "cake");
    advance(1);
    signedIn = true;
    advance(2'000);  // the answer comes, but after its four seconds
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].menuItemId, "cake");
}

TEST_F(SeatTest, ClearActiveSeatEndsTheOrderAndKeepsTheDraft) {
    setSide(&OrderSide::parcelDraft, std::optional<ParcelDraft>(ParcelDraft{}));
    parked().saveItems("T9-S1", {line("x", 1)});
    cart().selectTableAndSeat(2, 1);
    // Set a second time because choosing the seat with an empty parcel cart cleared the first
    // draft. Without this the last check could not show that clearing the seat spares the draft.
    setSide(&OrderSide::parcelDraft, std::optional<ParcelDraft>(ParcelDraft{}));
    add(kTea);
    setSide(&OrderSide::settlingPendingBill, std::optional<QString>("b1"));
    setSide(&OrderSide::cardBrand, std::optional<QString>("visa"));
    cart().clearActiveSeat();
    EXPECT_EQ(order(), CurrentOrder());
    EXPECT_TRUE(parked().getItems("T2-S1").empty());
    // Only the active seat's entry goes; lines parked on another table stay.
    EXPECT_EQ(parked().getItems("T9-S1").size(), 1u);
    EXPECT_FALSE(side(orderSideProvider).settlingPendingBill);
    EXPECT_FALSE(side(orderSideProvider).cardBrand);
    EXPECT_TRUE(side(orderSideProvider).parcelDraft);
}

TEST_F(SeatTest, OpenSeatsOfATableFollowTheLiveOrders) {
    auto seats = [&](int64_t table) { return container.read(waiterOpenSeatsForTableProvider(table)); };
    // The callback does nothing, since the test judges by reading the provider; the listener stays
    // subscribed until the test ends.
    auto subscription = container.listen<QSet<int64_t>>(waiterOpenSeatsForTableProvider(5),
                                                        [](const QSet<int64_t> *, const QSet<int64_t> &) {});
    // Seat 0, an order for the table as a whole, is reported as seat 1, which is why the set below
    // holds 1 and no 0.
    writeSeatOrder("WO-1", 5, 0, {kitchenLine("tea", 1)});
    writeSeatOrder("WO-2", 5, 3, {kitchenLine("tea", 1)}, OrderStatus::served);
    writeSeatOrder("WO-3", 5, 4, {kitchenLine("tea", 1)}, OrderStatus::ready);
    writeSeatOrder("WO-4", 6, 2, {kitchenLine("tea", 1)});
    settle();
    container.flush();
    EXPECT_EQ(seats(5), (QSet<int64_t>{1, 3, 4}));
    EXPECT_EQ(seats(6), (QSet<int64_t>{2}));
    // Seat 4 had no other order, so removing WO-3 closes it while seats 1 and 3 stay open.
    removeDocument("restaurants/u1/waiter_orders/WO-3");
    settle();
    container.flush();
    EXPECT_EQ(seats(5), (QSet<int64_t>{1, 3}));
}

}  // namespace
