/*
 * Drives the sending of a cart to the kitchen and checks the stored orders, the printed tickets,
 * the messages and the state left in the cart. A send writes only what the kitchen has not had
 * yet, links the new order to the cart and records the sent quantities, and the next send works
 * out its difference from those records. First rounds, later rounds and parcels are covered, as
 * are double taps, stalled writes, printer trouble and a closed screen. The guard and the
 * in-flight counter are checked after several endings, since a leftover would block later sends.
 */
#include "features/cashier/billing/flow_fixture.h"

#include "features/cashier/billing/flows/billing_guard.h"
#include "features/cashier/billing/flows/send_kot_flow.h"
#include "features/cashier/order/listener_memory.h"
#include "features/cashier/order/send_in_flight.h"

using namespace flow_testing;

namespace {

class SendKotTest : public FlowWorld {
protected:
    void sendKotNow() { flow(sendKot(&container, screen.messenger())); }
    // Decodes the stored documents with no promise about their order, which is why the tests pick
    // out a later round by its id and not by its position.
    std::vector<WaiterOrder> ordersStored() {
        std::vector<WaiterOrder> all;
        for (const auto &map : storedOrders()) all.push_back(WaiterOrder::fromMap(map));
        return all;
    }
};

TEST_F(SendKotTest, ADiningSeatsFirstAndLaterRoundsShareTheRootsNumber) {
    fill({line("dal", 2, 120)}, "Dining", 4, 2);
    sendKotNow();
    auto orders = ordersStored();
    ASSERT_EQ(orders.size(), 1u);
    const WaiterOrder first = orders[0];
    EXPECT_EQ(first.waiterId, "cashier");
    EXPECT_EQ(first.waiterName, "Asha");
    EXPECT_EQ(first.tableNumber, 4);
    EXPECT_EQ(first.seatNumber, 2);
    EXPECT_FALSE(first.parentOrderId);
    EXPECT_FALSE(first.isRunningOrder);
    EXPECT_TRUE(screen.said("2 item(s) sent to kitchen · #0001")) << screen.texts().join("\n").toStdString();
    EXPECT_EQ(side(orderSideProvider).linkedWaiterOrders, QStringList{first.id});
    // The key leaves the quantity out: one built from a line of 1 finds the count of 2 that was
    // sent.
    EXPECT_EQ(side(orderSideProvider).kitchenSent.value(lineKeyOf(line("dal", 1, 120))), 2);
    ASSERT_EQ(printer.kots.size(), 1u);
    EXPECT_EQ(printer.kots[0].orderNumber, std::optional<QString>("0001"));
    // The claim marks this order's ticket as taken care of, so it is not printed a second time.
    EXPECT_TRUE(kot_claims::kotAlreadyClaimed(first.id));

    // Back on the seat (its kitchen order loads into the cart), one more dal and a new line:
    // only those go, as a later round under #0001.
    clock->advance(5);
    // The cart now holds the 2 dal already sent plus 1 dal and 1 roti, 4 in all. Taking off the 2
    // on record leaves 1 dal and 1 roti for the new round.
    fill({line("dal", 1, 120), line("roti", 1, 20)}, "Dining", 4, 2);
    ASSERT_EQ(side(orderSideProvider).linkedWaiterOrders, QStringList{first.id});
    ASSERT_EQ(order().itemCount(), 4);
    sendKotNow();
    orders = ordersStored();
    ASSERT_EQ(orders.size(), 2u);
    const WaiterOrder later = orders[0].id == first.id ? orders[1] : orders[0];
    EXPECT_EQ(later.parentOrderId, std::optional<QString>(first.id));
    EXPECT_EQ(later.orderNumber, std::optional<QString>("0001"));
    EXPECT_TRUE(later.isRunningOrder);
    ASSERT_EQ(later.items.size(), 2u);
    EXPECT_EQ(later.items[0].quantity, 1);
    EXPECT_EQ(later.items[1].quantity, 1);
    EXPECT_TRUE(screen.said("2 item(s) sent to kitchen · #0001"));
    // Both in-flight marks must be cleared on the way out: the count in the listener memory and
    // the flag the screen reads.
    EXPECT_EQ(container.read(listenerMemoryProvider)->sendsInFlight, 0);
    EXPECT_FALSE(side(cashierSendInFlightProvider));
}

TEST_F(SendKotTest, ARootWhoseNumberHasNotArrivedMakesARunningFirstRound) {
    numbers.reset();  // the server numbers nothing yet
    fill({line("dal", 1, 120)}, "Dining", 4, 1);
    sendKotNow();
    const auto first = ordersStored().at(0);
    clock->advance(5);
    fill({line("dal", 2, 120)}, "Dining", 4, 1);
    // The side state is set by hand to a cart whose first order went out with one dal. The link
    // alone gives no number to share, so the next round gets neither parent nor number but is
    // still flagged as running.
    setSide(&OrderSide::linkedWaiterOrders, QStringList{first.id});
    setSide(&OrderSide::kitchenSent, KitchenSent{{lineKeyOf(line("dal", 1, 120)), 1}});
    sendKotNow();
    const auto orders = ordersStored();
    ASSERT_EQ(orders.size(), 2u);
    const WaiterOrder later = orders[0].id == first.id ? orders[1] : orders[0];
    EXPECT_FALSE(later.parentOrderId);
    EXPECT_FALSE(later.orderNumber);
    EXPECT_TRUE(later.isRunningOrder);
}

TEST_F(SendKotTest, TwoFastTapsWriteOneDocumentAndEveryExitGivesTheGuardBack) {
    fill({line("dal", 1, 120)}, "Dining", 4, 1);
    // Neither send is awaited, so the second one starts while the first still holds the guard. The
    // count of 1 below shows that the second never got as far as sending.
    auto first = begin(sendKot(&container, screen.messenger()));
    auto second = begin(sendKot(&container, screen.messenger()));
    EXPECT_TRUE(side(cashierSendInFlightProvider));
    EXPECT_EQ(container.read(listenerMemoryProvider)->sendsInFlight, 1);
    // Time has to pass for the first send to finish; both tasks must end, including the one that
    // was turned away.
    advance(3000);
    ASSERT_TRUE(*first && *second);
    EXPECT_EQ(ordersStored().size(), 1u);
    EXPECT_EQ(container.read(listenerMemoryProvider)->sendsInFlight, 0);
    EXPECT_FALSE(side(billingGuardProvider)->inFlight());
}

TEST_F(SendKotTest, ASeatlessDiningCartOnlySaysSo) {
    fill({line("dal", 1, 120)}, "Dining");
    sendKotNow();
    EXPECT_TRUE(screen.said("Please select a table and seat for dining"));
    EXPECT_TRUE(ordersStored().empty());
    // The guard is taken before the seat is checked, or at least must be free after it, so that
    // the cashier can pick a seat and send again.
    EXPECT_FALSE(side(billingGuardProvider)->inFlight());
}

TEST_F(SendKotTest, ASendPastNineSecondsIsAdoptedByTheNextSendInsteadOfCookedTwice) {
    fill({line("dal", 2, 120)}, "Dining", 4, 1);
    // Holds back the next kitchen write, so the send gives up waiting while the write itself is
    // still on its way and can land later.
    stallNextKitchenWrite();
    sendKotNow();
    EXPECT_TRUE(
        screen.said("Send is taking long — check Kitchen · live before sending again (it may have gone through)"));
    EXPECT_TRUE(side(orderSideProvider).linkedWaiterOrders.isEmpty()) << "nothing counts as sent on a time-out";
    EXPECT_EQ(container.read(listenerMemoryProvider)->sendsInFlight, 0);

    unstall();
    ASSERT_EQ(ordersStored().size(), 1u) << "the stalled write landed";
    // The cart has not changed since the time-out. This send recognises the landed order as its
    // own, links it and records the 2 dal as sent, without writing a second document.
    sendKotNow();
    EXPECT_EQ(ordersStored().size(), 1u) << "the landed attempt is taken as sent";
    EXPECT_EQ(side(orderSideProvider).linkedWaiterOrders.size(), 1);
    EXPECT_EQ(side(orderSideProvider).kitchenSent.value(lineKeyOf(line("dal", 1, 120))), 2);
    EXPECT_EQ(screen.texts().last(), QStringLiteral("2 item(s) sent to kitchen · #%1")
                                         .arg(WaiterOrder::fromMap(storedOrders()[0]).displayOrderNumber()));
}

TEST_F(SendKotTest, AParcelFiresWholeIntoPendingBillsWithItsTicketAndPreBill) {
    editSettings([](RestaurantSettings &s) { s.parcelPreBill = true; });
    // The cart has one set with 1 dal and a second set with 1 dal packed 2 times, so the kitchen
    // gets two lines, of 1 and 2.
    fill({line("dal", 1, 120)}, "Parcel", 0, 0, {ParcelSet{{line("dal", 1, 120)}, 2}});
    setSide(&OrderSide::parcelInfo, std::optional<ParcelInfo>(ParcelInfo{QStringLiteral("Meera"), QString()}));
    sendKotNow();
    const auto orders = ordersStored();
    ASSERT_EQ(orders.size(), 1u);
    ASSERT_EQ(orders[0].items.size(), 2u) << "a first fire keeps the sets' lines apart";
    EXPECT_EQ(orders[0].items[0].quantity, 1);
    EXPECT_EQ(orders[0].items[1].quantity, 2);
    EXPECT_EQ(orders[0].customerName, std::optional<QString>("Meera"));
    ASSERT_EQ(screen.overlays.size(), 1u);
    EXPECT_EQ(screen.overlays[0].title, "0001");
    EXPECT_EQ(screen.overlays[0].message, "KOT printing… · added to PENDING BILLS");
    // A fired parcel leaves the cart at once, because from here on it is found among the pending
    // bills.
    EXPECT_TRUE(order().isEmpty());
    ASSERT_EQ(printer.bills.size(), 1u);
    EXPECT_TRUE(printer.bills[0].second.preBill);
    EXPECT_EQ(printer.bills[0].second.parcelToken, std::optional<QString>("0001"));
}

TEST_F(SendKotTest, AFiredParcelsLaterRoundMergesByKeyAndANothingNewSendSaysSo) {
    // Stores the first round directly, with a known id and number, so the test can begin at the
    // later round without firing one first.
    put(kOrders + "/WO-1", [] {
        WaiterOrder o;
        o.id = "WO-1";
        o.orderType = "Parcel";
        o.waiterId = "cashier";
        o.status = OrderStatus::placed;
        o.orderNumber = "0007";
        o.createdAt = DateTime::now();
        return o.toMap();
    }());
    // One set of 1 dal and one of 1 dal taken twice make 3 dal for the kitchen.
    const auto twoSets = [this] { fill({line("dal", 1, 120)}, "Parcel", 0, 0, {ParcelSet{{line("dal", 1, 120)}, 2}}); };
    twoSets();
    // This tells the flow that the cart belongs to the fired parcel WO-1, so the send becomes a
    // later round of it and takes its number 0007.
    setSide(&OrderSide::kotFired, std::optional<KotFired>(KotFired{"WO-1", "0007"}));
    sendKotNow();
    auto orders = ordersStored();
    ASSERT_EQ(orders.size(), 2u);
    const WaiterOrder later = orders[0].id == "WO-1" ? orders[1] : orders[0];
    ASSERT_EQ(later.items.size(), 1u);
    // Unlike a first fire, a later round adds up equal keys over the sets, 1 + 2 = 3 on a single
    // line.
    EXPECT_EQ(later.items[0].quantity, 3);
    EXPECT_EQ(later.parentOrderId, std::optional<QString>("WO-1"));
    EXPECT_EQ(later.orderNumber, std::optional<QString>("0007"));
    ASSERT_EQ(screen.overlays.size(), 1u);
    EXPECT_EQ(screen.overlays[0].title, "#0007");
    EXPECT_EQ(screen.overlays[0].message, "3 added item(s) sent · in PENDING BILLS");

    twoSets();
    setSide(&OrderSide::kotFired, std::optional<KotFired>(KotFired{"WO-1", "0007"}));
    // The record now says 3 dal were sent and the cart holds 3, so nothing is left over and no
    // document is written.
    setSide(&OrderSide::kitchenSent, KitchenSent{{lineKeyOf(line("dal", 1, 120)), 3}});
    sendKotNow();
    EXPECT_TRUE(screen.said("No new items to send"));
    EXPECT_EQ(ordersStored().size(), 2u);
}

// One printer answer and what has to follow from it: whether the claim stays, and the text, tone
// and duration of the message. Keeping the claim avoids a second ticket when paper may have come
// out; giving it back lets the ticket be printed again.
struct TicketCase {
    const char *name;
    utils::Result<KotPrint> answer;
    bool claimKept;
    QString message;
    SnackBarMessage::Tone tone;
    int64_t durationMs;
};

TEST_F(SendKotTest, AnUncertainTicketKeepsItsClaimAndAFailedOneGivesItBack) {
    // The order of the cases matters, because each one sends a new order: the first message names
    // 0001 and the second 0002.
    const TicketCase cases[] = {
        {"uncertain", KotPrint::maybeOnPaper, true,
         "Printer stopped responding on #0001 — check whether the ticket came out, and reprint it from Kitchen · "
         "live if not.",
         SnackBarMessage::Tone::error, 8000},
        {"failed", utils::Failure{QStringLiteral("KOT did not print — check the printer."), QStringLiteral("refused")},
         false, "KOT print failed (0002) — reprinting when the printer is back.", SnackBarMessage::Tone::error, 4000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, a message from the case before could be found and pass for this one.
        screen.messages.clear();
        printer.kotAnswer = c.answer;
        fill({line("dal", 1, 120)});
        clock->advance(5);
        sendKotNow();
        settle();
        ASSERT_FALSE(printer.kots.empty());
        // The newest ticket belongs to the send just made, since the list grows over both cases.
        const QString id = printer.kots.back().id;
        EXPECT_EQ(kot_claims::kotAlreadyClaimed(id), c.claimKept);
        auto found = std::find_if(screen.messages.begin(), screen.messages.end(),
                                  [&](const SnackBarMessage &m) { return m.text == c.message; });
        ASSERT_NE(found, screen.messages.end()) << screen.texts().join("\n").toStdString();
        EXPECT_EQ(found->tone, c.tone);
        EXPECT_EQ(found->durationMs, c.durationMs);
    }
}

TEST_F(SendKotTest, AClosedScreenGetsNoMessagesButTheSendStillLands) {
    fill({line("dal", 1, 120)}, "Dining", 4, 1);
    // Only the messages depend on the screen being shown; writing the order and linking it to the
    // cart must go on without it.
    screen.shown = false;
    sendKotNow();
    EXPECT_TRUE(screen.messages.empty());
    EXPECT_EQ(ordersStored().size(), 1u);
    EXPECT_EQ(side(orderSideProvider).linkedWaiterOrders.size(), 1);
}

}  // namespace
