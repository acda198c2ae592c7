// The cart following its kitchen orders: lists fed by hand, time on the manual clock.
#include "features/cashier/order/cart_fixture.h"

#include "features/cashier/order/kitchen_reconcile.h"
#include "features/cashier/order/listener_memory.h"
#include "features/waiter/live/live_order_providers.h"

namespace {

using namespace cart_testing;
using Orders = std::vector<WaiterOrder>;

// Stands in for the signed-in session and starts empty, so no role applies until a test calls
// signIn.
inline const auto testSessionProvider = state::StateProvider<std::optional<AuthSession>>(
    QStringLiteral("testSession"), [](state::Ref &) { return std::optional<AuthSession>(); });

// Held by shared pointer, because the fixture and the provider override both use the same emitter.
struct Feeds {
    state::StreamEmitter<Orders> active;
};

// Replaces the two inputs of the reconciliation, the active order list and the session, so that a
// test decides when either one changes.
std::vector<state::Override> overridesFor(const std::shared_ptr<Feeds> &feeds) {
    return {features::waiter::activeOrdersStreamProvider.overrideWith(
                [feeds](state::Ref &) { return feeds->active.stream(); }),
            listenerSessionProvider.overrideWith([](state::Ref &ref) { return ref.watch(testSessionProvider); })};
}

class KitchenReconcileTest : public CartTest {
protected:
    KitchenReconcileTest() : KitchenReconcileTest(std::make_shared<Feeds>()) {}
    // The base class is built before the feeds member, so overridesFor can still use f here and
    // the move takes place afterwards.
    explicit KitchenReconcileTest(std::shared_ptr<Feeds> f) : CartTest(overridesFor(f)), feeds(std::move(f)) {
        // Reading the provider once starts the reconciliation, so it is already listening when the
        // first list is delivered.
        container.read(cashierOrderReconcileProvider);
    }
    // The reconciliation's memory in this till's container.
    ListenerMemory &memory() { return *container.read(listenerMemoryProvider); }

    void signIn(const QString &role) {
        AuthSession session;
        // The uid must match the restaurants/u1 path under which the stamping tests store their
        // orders.
        session.uid = QStringLiteral("u1");
        session.role = role;
        setSide(testSessionProvider, std::optional<AuthSession>(session));
    }
    // One delivery of the active list, as the cloud's listener would bring it.
    void list(const Orders &orders) {
        feeds->active.add(orders);
        // Lets the pending work finish, so a test can check the cart right after the call.
        settle();
    }
    // Quantity per menu item over the cart's lines.
    QMap<QString, int64_t> cartUnits() {
        QMap<QString, int64_t> units;
        // Multiplies by the set count, because flattened lines keep it apart from the quantity.
        for (const BillItem &l : order().allFlattenedItems()) units[l.menuItemId] += l.quantity * l.parcelQty;
        return units;
    }
    // The cart linked to `orders` as after a send.
    void linkTo(const Orders &orders) { cart().reconcileFromWaiterOrders(orders); }

    static WaiterOrder round(const QString &id, std::vector<WaiterOrderItem> items, const QString &parent = {}) {
        WaiterOrder o = kitchenOrder(id, std::move(items));
        // The parent stays unset for a first round instead of becoming an empty id.
        if (!parent.isEmpty()) o.parentOrderId = parent;
        return o;
    }

    std::shared_ptr<Feeds> feeds;
};

using Units = QMap<QString, int64_t>;

// Linking goes straight to the cart, so the listener has not yet seen o2 in a list and must assume
// it is on its way. The first list without o2 starts the hold, and later lists without it do not
// restart it.
TEST_F(KitchenReconcileTest, ALinkedOrderStillLandingHoldsTheCartForTwentySecondsFromTheFirstMiss) {
    const WaiterOrder o1 = round("o1", {kitchenLine("tea", 2)});
    const WaiterOrder o2 = round("o2", {kitchenLine("coffee", 1)});
    linkTo({o1, o2});
    const CurrentOrder before = order();

    list({o1});  // o2 was written a moment ago and is not in the list yet
    EXPECT_EQ(order(), before);
    // One millisecond short of the limit the cart is still held. After the next single step the
    // full hold has passed, and the following list rebuilds the cart without o2.
    advance(kLandingHoldMs - 1);
    list({o1});
    EXPECT_EQ(order(), before) << "still within 20 s of the first list that missed it";
    EXPECT_EQ(side(orderSideProvider).linkedWaiterOrders, (QStringList{"o1", "o2"}));
    EXPECT_TRUE(log.contains("[cashierReconcile] 1 linked id(s) still landing — holding the cart"));

    advance(1);
    list({o1});
    EXPECT_EQ(cartUnits(), (Units{{"tea", 2}}));
    EXPECT_EQ(side(orderSideProvider).linkedWaiterOrders, QStringList{"o1"});
    EXPECT_TRUE(log.contains("[cashierReconcile] linked=2 live=1 adopted=0 — rebuilding cart from the kitchen"));
}

// The wait may run far past the limit without any effect, since its end is noticed on delivery and
// not by a timer. Here the cart keeps the coffee for three hold times and loses it with the next
// list.
TEST_F(KitchenReconcileTest, TheHoldIsOnlyCheckedWhenAListArrives) {
    const WaiterOrder o1 = round("o1", {kitchenLine("tea", 2)});
    const WaiterOrder o2 = round("o2", {kitchenLine("coffee", 1)});
    linkTo({o1, o2});
    list({o1});
    advance(kLandingHoldMs * 3);
    EXPECT_EQ(cartUnits(), (Units{{"tea", 2}, {"coffee", 1}})) << "no timer rebuilds the cart";
    list({o1});
    EXPECT_EQ(cartUnits(), (Units{{"tea", 2}}));
}

TEST_F(KitchenReconcileTest, AnOrderSeenOnceAndThenGoneIsNotHeld) {
    const WaiterOrder o1 = round("o1", {kitchenLine("tea", 2)});
    const WaiterOrder o2 = round("o2", {kitchenLine("coffee", 1)});
    linkTo({o1, o2});
    // This delivery marks both orders as seen. A later absence then means that o2 has gone, not
    // that it is late, so the cart is rebuilt at once.
    list({o1, o2});
    list({o1});  // o2 billed or cancelled on another device
    EXPECT_EQ(cartUnits(), (Units{{"tea", 2}}));
    // The record of sent quantities is rebuilt along with the cart, so the coffee no longer has an
    // entry.
    EXPECT_EQ(side(orderSideProvider).kitchenSent, (KitchenSent{{waiterLineKeyOf(kitchenLine("tea", 2)), 2}}));
}

TEST_F(KitchenReconcileTest, AWaitersLaterRoundIsAdoptedAndAnUnsentLineDropped) {
    const WaiterOrder o1 = round("o1", {kitchenLine("tea", 2)});
    linkTo({o1});
    add(menuItem("cake", "cake", 50));  // added at the counter, not sent
    // The spaces around the parent id show that it is trimmed before being compared with the
    // linked orders. The match makes this round part of the cart.
    const WaiterOrder later = round("o1-2", {kitchenLine("tea", 1), kitchenLine("coffee", 1)}, " o1 ");

    list({o1, later});
    // The cart is rebuilt from the kitchen's orders: 2 + 1 teas and one coffee. The cake is in
    // none of them, so it disappears.
    EXPECT_EQ(cartUnits(), (Units{{"tea", 3}, {"coffee", 1}}));
    EXPECT_EQ(side(orderSideProvider).linkedWaiterOrders, (QStringList{"o1", "o1-2"}));
    EXPECT_EQ(order().parcelSets.front().items.front().quantity, 3) << "merged by key into one line";

    // Another unsent line, with a status change in the kitchen: the quantities differ, so the
    // cart is rebuilt and the line dropped again.
    add(menuItem("cake", "cake", 50));
    WaiterOrder cooking = o1;
    cooking.status = OrderStatus::preparing;
    list({cooking, later});
    EXPECT_EQ(cartUnits(), (Units{{"tea", 3}, {"coffee", 1}}));
}

// The comparison looks at quantities per line and not at status, so an order turning ready causes
// no rebuild and the payment method survives. The soup order has no tie to a linked order and is
// ignored.
TEST_F(KitchenReconcileTest, EqualQuantitiesLeaveTheCartAsItIs) {
    const WaiterOrder o1 = round("o1", {kitchenLine("tea", 2)});
    linkTo({o1});
    cart().setPaymentMethod(QStringLiteral("Card"));
    const CurrentOrder before = order();
    WaiterOrder ready = o1;
    ready.status = OrderStatus::ready;
    list({ready, round("x", {kitchenLine("soup", 1)})});
    EXPECT_EQ(order(), before);
    EXPECT_FALSE(log.contains("rebuilding"));
}

TEST_F(KitchenReconcileTest, AFiredParcelFollowsTheKitchenAndKeepsUnfiredAdditions) {
    const WaiterOrder parcel = round("p1", {kitchenLine("tea", 2)});
    cart().loadFiredParcelForBilling(parcel, {});
    // A set parcel order id would stop the cart from following the kitchen, so it is cleared while
    // the fired parcel stays in place.
    setSide(&OrderSide::parcelOrderId, std::optional<QString>());
    ASSERT_EQ(side(orderSideProvider).kotFired->id, "p1");
    // Two more teas at the counter, not fired: a held parcel's lock is off for the test's edit.
    setSide(&OrderSide::kotFired, std::optional<KotFired>());
    // Raises the cart to 4 teas while the record of what was sent stays at 2, leaving 2 unfired.
    cart().updateQuantity(order().parcelSets.front().items.front(), 4);
    setSide(&OrderSide::kotFired, std::optional<KotFired>(KotFired{"p1", "P-7"}));
    ASSERT_EQ(cartUnits(), (Units{{"tea", 4}}));

    WaiterOrder edited = parcel;
    edited.items = {kitchenLine("tea", 3)};
    list({edited});
    EXPECT_EQ(cartUnits(), (Units{{"tea", 5}})) << "3 in the kitchen + (4 - 2) unfired";
    EXPECT_TRUE(
        log.contains("[cashierReconcile] fired parcel P-7 edited — resyncing cart to the kitchen "
                     "(keeping unfired additions)"));

    // A later round of the fired parcel counts with it.
    list({edited, round("p1-2", {kitchenLine("coffee", 1)}, "p1")});
    // The additions are not counted twice. After the last resync 3 teas are recorded as sent, so
    // the unfired part is 5 - 3 = 2, and 3 + 2 gives 5 again.
    EXPECT_EQ(cartUnits(), (Units{{"tea", 5}, {"coffee", 1}}));

    // Attached so that the clearing below can be seen to remove the customer along with the lines.
    cart().attachLoyaltyCustomer(QStringLiteral("9876543210"));
    // The fired parcel was in earlier lists, so its absence counts as a cancellation. The whole
    // cart is emptied, including the two unfired teas.
    list({round("other", {kitchenLine("soup", 1)})});
    EXPECT_EQ(cartUnits(), Units{});
    EXPECT_FALSE(side(orderSideProvider).kotFired);
    EXPECT_TRUE(side(orderSideProvider).kitchenSent.isEmpty());
    EXPECT_FALSE(order().loyaltyPhone);
    EXPECT_TRUE(log.contains("[cashierReconcile] fired parcel P-7 cancelled — clearing cart"));
}

// Two conditions pause the reconciliation: a send in flight and a held parcel being billed. Either
// would let a list overwrite a cart that is in the middle of something else. Once both are lifted,
// the same list brings the teas from 2 to 5.
TEST_F(KitchenReconcileTest, NothingMovesWhileASendRunsOrAHeldParcelIsBilled) {
    const WaiterOrder o1 = round("o1", {kitchenLine("tea", 2)});
    linkTo({o1});
    const CurrentOrder before = order();
    WaiterOrder more = o1;
    more.items = {kitchenLine("tea", 5)};

    memory().sendsInFlight = 1;
    list({more});
    EXPECT_EQ(order(), before);
    memory().sendsInFlight = 0;

    setSide(&OrderSide::parcelOrderId, std::optional<QString>("held-1"));
    list({more});
    EXPECT_EQ(order(), before);

    setSide(&OrderSide::parcelOrderId, std::optional<QString>());
    list({more});
    EXPECT_EQ(cartUnits(), (Units{{"tea", 5}}));
}

class OrphanStampTest : public KitchenReconcileTest {
protected:
    // Writes the order to the cloud and also returns it, so a test can put it in the delivered
    // list or leave it out.
    WaiterOrder stored(const QString &id, OrderStatus status = OrderStatus::placed,
                       std::optional<QString> billNumber = std::nullopt, const QString &parent = {},
                       const QString &type = QStringLiteral("Dining")) {
        WaiterOrder o = round(id, {kitchenLine("tea", 1)}, parent);
        o.status = status;
        o.billNumber = std::move(billNumber);
        o.orderType = type;
        o.tableNumber = type == QLatin1String("Dining") ? 4 : 0;
        put("restaurants/u1/waiter_orders/" + id, o.toMap());
        return o;
    }
    // Names the base class because the helper above hides its stored method. The document must
    // exist, as the result is dereferenced directly.
    QVariantMap doc(const QString &id) { return *EngineWorld::stored("restaurants/u1/waiter_orders/" + id); }
};

// A later round without a bill number takes over the number of its first round. The dining round
// c1 also becomes billed, while the parcel round c2 keeps its status. A first round without a
// number, such as p3, leaves its later round alone.
TEST_F(OrphanStampTest, AnAdminsTillStampsLaterRoundsWithTheirFirstRoundsNumber) {
    signIn("admin");
    const WaiterOrder billedParent = stored("p1", OrderStatus::billed, QString("ZRBW0009"));
    const WaiterOrder dining = stored("c1", OrderStatus::placed, std::nullopt, "p1");
    // This parent is still placed but already has a number, and the number is what allows its
    // later round to be stamped.
    const WaiterOrder parcelParent = stored("p2", OrderStatus::placed, QString("ZRBW0010"), {}, "Parcel");
    const WaiterOrder parcelChild = stored("c2", OrderStatus::placed, std::nullopt, "p2", "Parcel");
    const WaiterOrder openParent = stored("p3");
    const WaiterOrder waiting = stored("c3", OrderStatus::placed, std::nullopt, "p3");
    // c4's first round is no longer in the active list: read from the cloud.
    stored("p4", OrderStatus::billed, QString("ZRBW0011"));
    const WaiterOrder away = stored("c4", OrderStatus::placed, std::nullopt, "p4");

    // The billed parent stands after its later round, so the stamping cannot depend on the order
    // of the list. The parent p4 is left out, which forces the read from the cloud.
    list({dining, parcelParent, parcelChild, openParent, waiting, away, billedParent});
    settle();
    EXPECT_EQ(doc("c1").value("status"), "billed");
    EXPECT_EQ(doc("c1").value("billNumber"), "ZRBW0009");
    EXPECT_EQ(doc("c1").value("billedTotal").toDouble(), 0.0);
    EXPECT_EQ(doc("c2").value("billNumber"), "ZRBW0010");
    EXPECT_EQ(doc("c2").value("status"), "placed") << "a parcel round keeps its status";
    EXPECT_TRUE(doc("c2").contains("billedAt"));
    EXPECT_FALSE(doc("c3").contains("billNumber")) << "its first round has no number yet";
    EXPECT_EQ(doc("c4").value("billNumber"), "ZRBW0011");
    EXPECT_TRUE(log.contains("[cashierReconcile] re-stamping orphan child c1 with ZRBW0009"));
    // The marks for running stamps must be removed when the writes are done, or a later attempt on
    // the same round would be blocked.
    EXPECT_TRUE(memory().childStampInFlight.isEmpty());
}

TEST_F(OrphanStampTest, OnlyAnAdminStampsAndItDoesSoWithoutACart) {
    const WaiterOrder parent = stored("p1", OrderStatus::billed, QString("ZRBW0009"));
    const WaiterOrder child = stored("c1", OrderStatus::placed, std::nullopt, "p1");
    signIn("cashier");
    list({parent, child});
    EXPECT_FALSE(doc("c1").contains("billNumber"));

    signIn("admin");
    // A held parcel keeps the cart from following the kitchen, yet the stamping still runs, since
    // it works on the orders and not on the cart.
    setSide(&OrderSide::parcelOrderId, std::optional<QString>("held-1"));  // the cart is not followed
    list({parent, child});
    EXPECT_EQ(doc("c1").value("billNumber"), "ZRBW0009");
}

TEST_F(OrphanStampTest, ARoundIsStampedOnceAtATime) {
    signIn("admin");
    const WaiterOrder parent = stored("p1", OrderStatus::billed, QString("ZRBW0009"));
    const WaiterOrder child = stored("c1", OrderStatus::placed, std::nullopt, "p1");
    // While the link is down the first write cannot finish, so c1 stays marked as in flight when
    // the same list arrives again. The mark is what prevents a second write.
    till.link->setOnline(false);  // the write waits for the cloud
    // Uses the feed directly instead of list(), so nothing settles between the two deliveries.
    feeds->active.add({parent, child});
    feeds->active.add({parent, child});
    EXPECT_TRUE(memory().childStampInFlight.contains("c1"));
    // Two deliveries leave one log line, which shows that the second did not start a stamp of its
    // own.
    EXPECT_EQ(log.lines().filter("re-stamping orphan child c1").size(), 1);
    till.link->setOnline(true);
    settle();
    EXPECT_EQ(doc("c1").value("billNumber"), "ZRBW0009");
}

}  // namespace
