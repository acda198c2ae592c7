/*
 * Tests the writes that the waiter order service makes to stored orders: status, billing, item
 * flags, closing and moving seats, and ticket claims. Orders are put straight into the engine, the
 * service of the device in use makes the write, and the check reads the stored document. run()
 * serves for a single write; start() leaves it under way, so that two devices can overlap or the
 * clock can move before the result is read. Offline the outcome differs by write: some are queued,
 * marking all lines served is not.
 */
#include "order_world.h"

using namespace order_testing;
using features::waiter::ItemFlag;
using features::waiter::KotClaim;

namespace {

class WritesTest : public OrderWorld {
protected:
    WaiterOrderItem line(const QString &id, const QString &name) {
        WaiterOrderItem l;
        l.menuItemId = id;
        l.name = name;
        l.price = 100;
        return l;
    }
    QVariantList storedLines(const QString &id) { return storedOrder(id).value("items").toList(); }
};

// These writes update an existing order and must not create one, or a document with just a status
// or a bill number would appear among the orders. A claim answers refused where the others answer
// false.
TEST_F(WritesTest, AWriteToAMissingOrderFailsAndMakesNoSkeleton) {
    EXPECT_FALSE(run(service().updateStatus("gone", OrderStatus::ready)));
    EXPECT_FALSE(run(service().setRush("gone", true)));
    EXPECT_FALSE(run(service().markBilled("gone", "W1", 100)));
    EXPECT_FALSE(run(service().cancelOrder("gone", "Asha", "void")));
    EXPECT_EQ(run(service().claimKotPrinted("gone", "dev-1")), KotClaim::refused);
    EXPECT_FALSE(stored(kOrders + "/gone"));
    EXPECT_TRUE(log.contains("markBilled failed for gone: not-found"));
    EXPECT_TRUE(log.contains("cancelOrder failed for gone: not-found"));
}

TEST_F(WritesTest, StatusAndBillingStampsWithLocalTime) {
    put(order("o1"));
    clock->advance(1500);
    // Moving the clock first sets this time apart from the order's own. The clock then stands
    // still, so the later cancel is stamped with the same text.
    const QString now = DateTime::now().toIso8601String();
    EXPECT_TRUE(run(service().markParcelPaid("o1", "P-7", 240.5)));
    QVariantMap doc = storedOrder("o1");
    EXPECT_EQ(doc.value("status"), QVariant("placed")) << "no release: the status stays";
    EXPECT_EQ(doc.value("billNumber"), QVariant("P-7"));
    EXPECT_EQ(doc.value("billedAt"), QVariant(now));
    EXPECT_EQ(doc.value("updatedAt"), QVariant(now));
    EXPECT_FALSE(now.endsWith('Z'));

    EXPECT_TRUE(run(service().markParcelPaid("o1", "P-7", 240.5, OrderStatus::placed)));
    EXPECT_TRUE(run(service().cancelOrder("o1", "Asha", "Customer left")));
    doc = storedOrder("o1");
    EXPECT_EQ(doc.value("status"), QVariant("cancelled"));
    EXPECT_EQ(doc.value("cancelReason"), QVariant("Customer left"));
    EXPECT_EQ(doc.value("cancelledBy"), QVariant("Asha"));
    EXPECT_EQ(doc.value("cancelledAt"), QVariant(now));

    // A missing note is stored as an explicit null, so the key is there; the given lines replace
    // the old ones.
    EXPECT_TRUE(run(service().updateItems("o1", {line("m2", "Naan")}, std::nullopt)));
    doc = storedOrder("o1");
    EXPECT_TRUE(doc.contains("note"));
    EXPECT_TRUE(doc.value("note").isNull());
    EXPECT_EQ(storedLines("o1").size(), 1);
}

TEST_F(WritesTest, KitchenTapsNeitherUndoAnotherDevicesFlagNorDropANewLine) {
    WaiterOrder o = order("o1");
    o.items = {line("m1", "Dal"), line("m2", "Naan")};
    put(o);
    // Two kitchen screens tap different lines from the same stale view.
    use(till);
    // Neither tap has finished when the other starts. A device that wrote back its own view of all
    // lines would wipe the other's flag.
    auto a = start(service().setItemFlag("o1", 0, features::waiter::lineKey(o.items[0]), ItemFlag::done, true));
    use(tablet);
    auto b = start(service().setItemFlag("o1", 1, features::waiter::lineKey(o.items[1]), ItemFlag::served, true));
    settle();
    EXPECT_TRUE(a->has_value() && a->value().ok());
    EXPECT_TRUE(b->has_value() && b->value().ok());
    QVariantList lines = storedLines("o1");
    EXPECT_TRUE(lines[0].toMap().value("isDone").toBool());
    EXPECT_TRUE(lines[1].toMap().value("isServed").toBool());

    // The till adds a line; a kitchen that still shows two lines copies its flags over.
    WaiterOrder added = o;
    added.items = {line("m1", "Dal"), line("m2", "Naan"), line("m3", "Lassi")};
    use(till);
    ASSERT_TRUE(run(service().updateItems("o1", added.items, std::nullopt)));
    std::vector<WaiterOrderItem> stale = o.items;
    stale[1].isDone = true;
    // The stale list has two lines, the stored one three. Just the flags are taken over, so Lassi
    // stays.
    EXPECT_TRUE(run(service().updateItemFlags("o1", stale)));
    lines = storedLines("o1");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].toMap().value("isDone").toBool());
    EXPECT_EQ(lines[2].toMap().value("name"), QVariant("Lassi"));

    // A line that is no longer where the tap saw it is refused.
    EXPECT_FALSE(
        run(service().setItemFlag("o1", 1, features::waiter::lineKey(line("m9", "Tea")), ItemFlag::done, true)));
    // Index 7 is past the three stored lines. The position must exist and hold the line with the
    // given key before a flag is set.
    EXPECT_FALSE(run(service().setItemFlag("o1", 7, features::waiter::lineKey(o.items[0]), ItemFlag::done, true)));

    EXPECT_TRUE(run(service().markAllItemsServed("o1")));
    for (const QVariant &l : storedLines("o1")) EXPECT_TRUE(l.toMap().value("isServed").toBool());
}

// Unlike closing a seat or claiming a ticket, this write is not queued: it fails, and nothing
// arrives once the link is back.
TEST_F(WritesTest, MarkingAllServedOfflineChangesNothing) {
    put(order("o1"));
    till.link->setOnline(false);
    EXPECT_FALSE(run(service().markAllItemsServed("o1")));
    till.link->setOnline(true);
    advance(1000);
    EXPECT_FALSE(storedLines("o1")[0].toMap().value("isServed").toBool());
}

TEST_F(WritesTest, ClosingASeatStampsOneBatchAndLeavesOutWhatWasCancelledOrBilled) {
    WaiterOrder first = order("first");
    first.createdAt = DateTime::now().addSeconds(-300);
    WaiterOrder second = order("second");
    second.createdAt = DateTime::now().addSeconds(-200);
    WaiterOrder third = order("third");
    third.createdAt = DateTime::now().addSeconds(-100);
    // The stored copy has split amounts that the copy passed to closeSeatOrders lacks, as on a
    // device with a stale list.
    WaiterOrder withAmounts = third;
    withAmounts.splitCash = 11;
    withAmounts.splitCard = 22;
    put(first);
    put(second);
    put(withAmounts);
    // Another device cancels the oldest one before the seat is closed from a stale list.
    ASSERT_TRUE(run(service().cancelOrder("first", "Ravi", "wrong table")));

    EXPECT_FALSE(run(service().closeSeatOrders({}, "Cash", 0, 0)));
    // The batch id is the oldest order actually written, whatever the order of the list: first is
    // older but already cancelled, so the id is second.
    EXPECT_TRUE(run(service().closeSeatOrders({third, first, second}, "Card", 70, 30)));
    EXPECT_EQ(storedOrder("first").value("status"), QVariant("cancelled"));
    for (const QString id : {"second", "third"}) {
        const QVariantMap doc = storedOrder(id);
        EXPECT_EQ(doc.value("status"), QVariant("completed")) << id.toStdString();
        EXPECT_EQ(doc.value("closeBatchId"), QVariant("second")) << "the oldest order written";
        EXPECT_EQ(doc.value("paymentMethod"), QVariant("Card"));
    }
    EXPECT_EQ(storedOrder("third").value("splitCash").toDouble(), 11) << "amounts stored earlier stay";
    EXPECT_EQ(storedOrder("second").value("updatedAt"), storedOrder("third").value("updatedAt"));

    put(order("s1"));
    // The third argument is the card part and the fourth the cash part: 70 and 30 are stored as
    // splitCard 70 and splitCash 30.
    EXPECT_TRUE(run(service().closeSeatOrders({order("s1")}, "Split", 70, 30)));
    EXPECT_EQ(storedOrder("s1").value("splitCash").toDouble(), 30);
    EXPECT_EQ(storedOrder("s1").value("splitCard").toDouble(), 70);
}

TEST_F(WritesTest, ClosingOfflineIsQueuedAndCountsAsDone) {
    put(order("s1"));
    use(till);
    auto opened = listenTo(service().streamOrderById("s1"));  // keeps the order in the cache
    settle();
    till.link->setOnline(false);
    auto closed = start(service().closeSeatOrders({order("s1")}, "Cash", 0, 0));
    // The commit gets no answer offline. Within 8 s the call stops waiting and reports success,
    // while the write stays queued until the link returns.
    advance(8000);
    ASSERT_TRUE(closed->has_value());
    EXPECT_TRUE(**closed);
    EXPECT_TRUE(log.contains("closeSeatOrders: commit queued (offline?) — optimistic"));
    till.link->setOnline(true);
    advance(1000);
    EXPECT_EQ(storedOrder("s1").value("status"), QVariant("completed"));
}

TEST_F(WritesTest, MovingASeatTakesItsOpenLaterRoundsAlong) {
    WaiterOrder root = order("root", OrderStatus::placed, 4, 1);
    WaiterOrder open = order("round2", OrderStatus::ready, 4, 1);
    open.parentOrderId = "root";
    WaiterOrder billed = order("round3", OrderStatus::billed, 4, 1);
    billed.parentOrderId = "root";
    put(root);
    put(open);
    put(billed);
    // The target is seat 2 at table 9, in that order. Only root is passed; round2 goes along
    // through its parent id, and round3 stays at table 4 as it is already billed.
    EXPECT_TRUE(run(service().moveOrders({root}, 2, 9)));
    for (const QString id : {"root", "round2"}) {
        EXPECT_EQ(storedOrder(id).value("tableNumber").toLongLong(), 9) << id.toStdString();
        EXPECT_EQ(storedOrder(id).value("seatNumber").toLongLong(), 2) << id.toStdString();
    }
    EXPECT_EQ(storedOrder("round3").value("tableNumber").toLongLong(), 4);

    const WaiterOrder counter = order("parcel", OrderStatus::placed, 0, 0);
    // None of these can move: one is billed, one has no table and one is completed. With nothing
    // to write the answer is false, and x, which was never stored, is not created.
    EXPECT_FALSE(run(service().moveOrders({billed, counter, order("x", OrderStatus::completed)}, 1, 1)));
    EXPECT_FALSE(stored(kOrders + "/x"));
}

// The tries fall at 0, 2 and 4 s. Order a is there for the first, late from the second on, and
// never is given up after the third. The result lists the ids that could not be marked, so an
// empty list means success.
TEST_F(WritesTest, BillingSeveralOrdersRetriesEachAfterTwoSeconds) {
    put(order("a"));
    auto unmarked = start(service().markBilledAll({"a", "late", "never"}, "W9", 300));
    settle();
    put(order("late"));  // arrives between the first and the second try
    advance(1999);
    EXPECT_FALSE(unmarked->has_value());
    advance(1);
    EXPECT_FALSE(unmarked->has_value()) << "the missing order still has its third try";
    advance(2000);
    ASSERT_TRUE(unmarked->has_value());
    EXPECT_EQ(**unmarked, QStringList({"never"}));
    EXPECT_EQ(storedOrder("late").value("status"), QVariant("billed"));
    EXPECT_EQ(storedOrder("a").value("billNumber"), QVariant("W9"));
}

TEST_F(WritesTest, OneDeviceHoldsTheTicketClaim) {
    put(order("o1"));
    use(till);
    auto a = start(service().claimKotPrinted("o1", "till-1"));
    use(tablet);
    auto b = start(service().claimKotPrinted("o1", "tab-2"));
    settle();
    ASSERT_TRUE(a->has_value() && b->has_value());
    EXPECT_EQ((**a == KotClaim::held) + (**b == KotClaim::held), 1);
    EXPECT_EQ((**a == KotClaim::refused) + (**b == KotClaim::refused), 1);
    const QString holder = **a == KotClaim::held ? "till-1" : "tab-2";
    EXPECT_EQ(storedOrder("o1").value("kotPrintedBy"), QVariant(holder));
    // order() takes the current time, and the clock has not moved since the put, so a fresh order
    // has the stored time.
    EXPECT_EQ(storedOrder("o1").value("updatedAt"), QVariant(order("o1").updatedAt.toIso8601String()))
        << "a claim stamps no time";

    const QString other = holder == "till-1" ? "tab-2" : "till-1";
    EXPECT_EQ(run(service().claimKotPrinted("o1", holder)), KotClaim::held) << "a holder claims again";
    run(service().releaseKotClaim("o1", other));
    EXPECT_EQ(storedOrder("o1").value("kotPrintedBy"), QVariant(holder)) << "only the holder releases";
    // The release removes the field itself, so the refused claim with an empty name can be seen to
    // write nothing.
    run(service().releaseKotClaim("o1", holder));
    EXPECT_FALSE(storedOrder("o1").contains("kotPrintedBy"));
    EXPECT_EQ(run(service().claimKotPrinted("o1", "")), KotClaim::refused);
    EXPECT_FALSE(storedOrder("o1").contains("kotPrintedBy"));
}

TEST_F(WritesTest, AClaimOfflineIsAssumedAndLandsOnReconnect) {
    put(order("o1"));
    till.link->setOnline(false);
    // Offline the server cannot confirm the claim, so the answer is assumed rather than held. The
    // write is queued and stored on reconnect.
    EXPECT_EQ(run(service().claimKotPrinted("o1", "till-1")), KotClaim::assumed);
    till.link->setOnline(true);
    advance(1000);
    EXPECT_EQ(storedOrder("o1").value("kotPrintedBy"), QVariant("till-1"));
}

}  // namespace
