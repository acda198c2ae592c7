// The cart review's write against two clients on one engine: the tablet confirms, the till's
// live list and the order's own stream see the cloud's number.

#include "features/waiter/order/order_world.h"
#include "features/waiter_tablet/shell/orders_model.h"
#include "features/waiter_tablet/taking/cart_confirm.h"

using namespace order_testing;
using namespace features::waiter_tablet;

namespace {

class ConfirmCloudTest : public OrderWorld {
protected:
    // The service is captured when the gateway is built, while the restaurant's uid is looked up
    // each time it is asked for. Call use() first, so that the gateway is built for the client
    // that is meant to write.
    OrderGateway gateway() {
        OrderGateway g;
        g.restaurantUid = [] { return FirebaseService::safeRestaurantUid(); };
        g.create = [orders = service()](WaiterOrder order) { return orders.create(std::move(order)); };
        return g;
    }
    // Three units on two lines, 1 × 150 + 2 × 250 = 650; the success address checked below carries
    // this count and total.
    OrderDraft draft(int64_t table, int64_t seat, OrderType type = OrderType::dining) {
        OrderDraft d;
        d.table = table;
        d.seat = seat;
        d.orderType = type;
        MenuItem curry;
        curry.id = "c";
        curry.name = "Curry";
        curry.variations = {MenuVariation{.name = "Half", .price = 150}, MenuVariation{.name = "Full", .price = 250}};
        d.menu = {curry};
        d.cart = {CartItem{.menuItemId = "c", .name = "Curry", .price = 150, .quantity = 1, .variationName = "Half"},
                  CartItem{.menuItemId = "c", .name = "Curry", .price = 250, .quantity = 2, .note = "no onion",
                           .variationName = "Full"}};
        d.waiter = StaffMember{.id = "w1", .name = "Asha"};
        return d;
    }
};

TEST_F(ConfirmCloudTest, ARoundReachesTheTillNumberedAndALaterRoundJoinsIt) {
    use(till);
    // The till listens before the tablet writes, so the order has to reach it through the live
    // list and not through a fresh read.
    auto tillList = listenTo(service().streamActive());
    use(tablet);
    const ConfirmOutcome first = run(confirmOrder(gateway(), draft(2, 1), DateTime::now()));
    // Lets the listeners' deliveries arrive; run() only waits for the confirm itself.
    settle();
    ASSERT_EQ(first.kind, ConfirmOutcome::Kind::sent);
    ASSERT_FALSE(tillList->values.empty());
    ASSERT_EQ(tillList->last().size(), 1u);
    const WaiterOrder seen = tillList->last()[0];
    EXPECT_EQ(seen.id, first.order.id);
    EXPECT_EQ(seen.status, OrderStatus::placed);
    EXPECT_EQ(seen.orderNumber, std::optional<QString>("0001"));
    ASSERT_EQ(seen.items.size(), 2u);
    EXPECT_EQ(seen.items[1].variationName, std::optional<QString>("Full"));
    EXPECT_EQ(seen.items[1].note, std::optional<QString>("no onion"));
    EXPECT_TRUE(seen.items[1].addOns.empty());
    EXPECT_EQ(first.address,
              QStringLiteral("/waiter/order/success?table=2&seat=1&id=%1&count=3&total=650").arg(first.order.id));

    auto followed = listenTo(service().streamOrderById(first.order.id));
    settle();
    ASSERT_FALSE(followed->values.empty());
    EXPECT_EQ(followed->last()->displayOrderNumber(), "0001") << "the details show the cloud's number";

    // Puts a minute between the rounds so they do not share a creation time.
    advance(60'000);
    OrderDraft second = draft(2, 1);
    // The draft's active orders are how the confirm learns that the seat already has an open
    // round. The new order then points to the first as its parent and shares its number 0001
    // instead of drawing a new one.
    second.activeOrders = tillList->last();
    const ConfirmOutcome later = run(confirmOrder(gateway(), second, DateTime::now()));
    settle();
    ASSERT_EQ(later.kind, ConfirmOutcome::Kind::sent);
    const QVariantMap stored = storedOrder(later.order.id);
    EXPECT_EQ(stored.value("parentOrderId").toString(), first.order.id);
    EXPECT_EQ(stored.value("orderNumber").toString(), "0001");
    EXPECT_TRUE(stored.value("isRunningOrder").toBool());

    advance(60'000);
    OrderDraft parcel = draft(2, 1, OrderType::parcel);
    // The same table, seat and open rounds as before, yet a parcel must not join them: only the
    // order type differs in what decides this.
    parcel.activeOrders = tillList->last();
    parcel.parcelCustomerName = QStringLiteral("Meera");
    const ConfirmOutcome takeAway = run(confirmOrder(gateway(), parcel, DateTime::now()));
    settle();
    const QVariantMap p = storedOrder(takeAway.order.id);
    EXPECT_EQ(p.value("customerName").toString(), "Meera");
    EXPECT_EQ(p.value("orderType").toString(), "Parcel");
    // A missing parent and one stored as null are both accepted; only a real parent id fails.
    EXPECT_FALSE(p.contains("parentOrderId") && !p.value("parentOrderId").isNull());
}

TEST_F(ConfirmCloudTest, NoSignedInRestaurantWritesNothing) {
    // With nobody signed in the confirm ends as noRestaurant and carries the message for the
    // waiter, rather than failing with an error.
    signedIn = false;
    use(tablet);
    const ConfirmOutcome outcome = run(confirmOrder(gateway(), draft(2, 1), DateTime::now()));
    EXPECT_EQ(outcome.kind, ConfirmOutcome::Kind::noRestaurant);
    EXPECT_EQ(outcome.message, kNoRestaurantMessage);
}

}  // namespace

namespace {

// These writes are decided by what is stored at the time of the write, not by the copy the caller
// holds. Each test therefore makes the two differ: it stores one state and passes the service an
// older one.
class CheckedWritesTest : public OrderWorld {};

TEST_F(CheckedWritesTest, AStaleSendLeavesTheKitchensReadyOrderAlone) {
    put(order("WO-1", OrderStatus::placed));
    put(order("WO-2", OrderStatus::placed));
    // The tablet's card still shows WO-1 pending while the kitchen display, another client,
    // cooks it and marks it ready.
    use(till);
    ASSERT_TRUE(run(service().updateStatus("WO-1", OrderStatus::preparing)));
    ASSERT_TRUE(run(service().updateStatus("WO-1", OrderStatus::ready)));
    use(tablet);
    // The last argument lists the statuses the stored order may have for the write to go through.
    // WO-1 is ready by now, which is not in the list, so the write is refused and the status
    // stays.
    const auto stale =
        run(service().updateStatusChecked("WO-1", OrderStatus::preparing, {OrderStatus::placed, OrderStatus::pending}));
    EXPECT_FALSE(stale.ok);
    EXPECT_EQ(storedOrder("WO-1").value("status").toString(), "ready");
    // The same call on an order still placed goes through, which shows that the refusal above came
    // from the stored status alone.
    const auto sent =
        run(service().updateStatusChecked("WO-2", OrderStatus::preparing, {OrderStatus::placed, OrderStatus::pending}));
    EXPECT_TRUE(sent.ok);
    EXPECT_EQ(storedOrder("WO-2").value("status").toString(), "preparing");
    WaiterOrder billed = order("WO-3", OrderStatus::billed);
    put(billed);
    EXPECT_FALSE(run(service().updateStatusChecked("WO-3", OrderStatus::served,
                                                   {OrderStatus::ready, OrderStatus::outForDelivery}))
                     .ok)
        << "MARK SERVED never revives a billed order";
    EXPECT_EQ(storedOrder("WO-3").value("status").toString(), "billed");
}

TEST_F(CheckedWritesTest, ASecondCloseLeavesRoundsAnotherTabletClosed) {
    WaiterOrder first = order("WO-1", OrderStatus::completed, 2, 1);
    first.closeBatchId = QStringLiteral("WO-1");
    first.paymentMethod = QStringLiteral("Pending");
    put(first);
    WaiterOrder newer = order("WO-2", OrderStatus::placed, 2, 1);
    // The later creation time makes this clearly the second round of the seat.
    newer.createdAt = first.createdAt.addSeconds(60);
    put(newer);
    // The second tablet still shows both rounds open.
    WaiterOrder staleFirst = first;
    // Changed only in the local copy and never put, so the store keeps WO-1 completed, as the next
    // line confirms.
    staleFirst.status = OrderStatus::served;
    ASSERT_EQ(storedOrder("WO-1").value("status").toString(), "completed");
    EXPECT_FALSE(run(service().closeSeatOrders({staleFirst}, "Pending", 0, 0)))
        << "nothing of the seat is left to close";
    // A closed round in the list does not block the rest: WO-1 is skipped and keeps its batch and
    // WO-2 is closed. The batch id comes from the rounds really closed, hence "WO-2" and not the
    // id of the first order passed in.
    EXPECT_TRUE(run(service().closeSeatOrders({staleFirst, newer}, "Pending", 0, 0)));
    EXPECT_EQ(storedOrder("WO-1").value("closeBatchId").toString(), "WO-1");
    EXPECT_EQ(storedOrder("WO-2").value("status").toString(), "completed");
    EXPECT_EQ(storedOrder("WO-2").value("closeBatchId").toString(), "WO-2") << "the newer round gets its own batch";
}

TEST_F(CheckedWritesTest, AMoveRacingTheTillsBillChangesNothing) {
    WaiterOrder shown = order("WO-1", OrderStatus::served, 2, 1);
    WaiterOrder later = order("WO-2", OrderStatus::placed, 2, 1);
    later.parentOrderId = QStringLiteral("WO-1");
    later.createdAt = shown.createdAt.addSeconds(60);
    // The till billed the seat's rounds after the tablet read them.
    for (WaiterOrder round : {shown, later}) {
        // The loop works on copies, so shown and later keep their open statuses and no bill
        // number. They are the outdated rounds that the move is given below.
        round.status = OrderStatus::billed;
        round.billNumber = QStringLiteral("INV-7");
        put(round);
    }
    EXPECT_FALSE(run(service().moveOrders({shown, later}, 1, 5)));
    // Both rounds are checked, since a move that shifted only one of them would split the seat's
    // bill over two places.
    for (const char *id : {"WO-1", "WO-2"}) {
        EXPECT_EQ(storedOrder(id).value("tableNumber").toLongLong(), 2) << id;
        EXPECT_EQ(storedOrder(id).value("seatNumber").toLongLong(), 1) << id;
        EXPECT_EQ(storedOrder(id).value("status").toString(), "billed") << id;
    }
}

TEST_F(CheckedWritesTest, ACancelIsRefusedForWhatTheCardWouldNoLongerOfferAndTakesItsLaterRounds) {
    put(order("WO-1", OrderStatus::preparing, 3, 1));
    put(order("WO-2", OrderStatus::placed, 3, 1));
    put(order("WO-3", OrderStatus::served, 3, 2));
    WaiterOrder billed = order("WO-4", OrderStatus::ready, 3, 3);
    // The status is still ready, which alone would not show a settled bill; the bill number is
    // what makes the cancel refused, and it is quoted in the refusal.
    billed.billNumber = QStringLiteral("INV-9");
    put(billed);
    put(order("WO-5", OrderStatus::cancelled, 3, 4));
    const struct {
        const char *id;
        const char *refusal;
        const char *status;
    } refused[] = {{"WO-3", "Order already served", "served"},
                   {"WO-4", "Bill INV-9 is already settled — cannot cancel now", "ready"},
                   {"WO-5", "Order already cancelled", "cancelled"}};
    for (const auto &r : refused) {
        // cancelRefusal is handed to the service as the rule to apply: a text from it stops the
        // write and comes back as the refusal. The empty list means that no later rounds go along.
        const features::waiter::CheckedWrite write =
            run(service().cancelWithRounds(r.id, {}, "Asha", "Customer left", cancelRefusal));
        EXPECT_FALSE(write.ok) << r.id;
        // The expected text holds a dash outside ASCII, so it is decoded as UTF-8 before the
        // comparison.
        EXPECT_EQ(write.refusal, QString::fromUtf8(r.refusal)) << r.id;
        EXPECT_EQ(storedOrder(r.id).value("status").toString(), r.status) << r.id;
    }
    // A cooking order is still the card's to cancel, and its later round goes with it.
    EXPECT_TRUE(run(service().cancelWithRounds("WO-1", {"WO-2"}, "Asha", "Customer left", cancelRefusal)).ok);
    // WO-2 was only named as a later round, and the one call cancels it together with WO-1.
    for (const char *id : {"WO-1", "WO-2"}) EXPECT_EQ(storedOrder(id).value("status").toString(), "cancelled") << id;
}

}  // namespace
