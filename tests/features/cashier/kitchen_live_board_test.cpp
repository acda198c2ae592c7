// The kitchen live sheet's model: the board's columns, the Orders view's lists and chips, the
// card flags and texts, and the cancel records.
#include "features/cashier/kitchen_live/kitchen_live_model.h"

#include "tests/features/cashier/order/order_records.h"

#include <gtest/gtest.h>

using namespace features::cashier;

namespace {

// The id doubles as the order number, so searches and messages can be checked against it. The
// minute is an offset from 10:00 on 14 March 2026 and may be negative: -3000 means 50 hours
// earlier.
WaiterOrder order(const QString &id, OrderStatus status, int minute, bool rush = false,
                  const QString &type = QStringLiteral("Dining")) {
    WaiterOrder o;
    o.id = id;
    o.orderNumber = id;
    o.status = status;
    o.createdAt = DateTime::local(2026, 3, 14, 10, minute);
    o.isRush = rush;
    o.orderType = type;
    return o;
}

WaiterOrderItem line(const QString &name, int64_t quantity, double price, std::optional<QString> variation = {}) {
    WaiterOrderItem i = cashier_testing::kitchenLine(name, quantity, price);
    i.variationName = std::move(variation);
    return i;
}

// Reduces a list to its ids in order, so one comparison checks both membership and sorting.
QStringList ids(const Orders &orders) {
    QStringList out;
    for (const auto &o : orders) out << o.id;
    return out;
}

}  // namespace

TEST(KitchenLiveBoard, ColumnsFollowStatusRushFirstThenOldestAndTheGatesSince) {
    // Placed and pending orders share the fresh column. Rush orders come first by age, minute 10
    // before 30, and then the others at minutes 0, 1 and 5. Served and out-for-delivery orders get
    // no column, and the order at minute -3000 lies before the gate's 9:00 start, which leaves 5 +
    // 1 + 1 = 7 of the ten.
    const Orders active = {
        order("late-rush", OrderStatus::placed, 30, true), order("early", OrderStatus::placed, 5),
        order("pending", OrderStatus::pending, 1),         order("rush-old", OrderStatus::placed, 10, true),
        order("cook", OrderStatus::preparing, 2),          order("ready", OrderStatus::ready, 3),
        order("served", OrderStatus::served, 4),           order("out", OrderStatus::outForDelivery, 4),
        order("before-gate", OrderStatus::placed, 0),      order("ancient", OrderStatus::placed, -3000)};
    const KitchenGate gate{true, DateTime::local(2026, 3, 14, 9, 0)};
    BoardColumns columns = boardColumns(active, gate);
    EXPECT_EQ(ids(columns.fresh), (QStringList{"rush-old", "late-rush", "before-gate", "pending", "early"}));
    EXPECT_EQ(ids(columns.cooking), QStringList{"cook"});
    EXPECT_EQ(ids(columns.ready), QStringList{"ready"});
    EXPECT_EQ(columns.orderCount(), 7);

    // Moving the start to 10:02 removes the orders at minutes 0 and 1 from the fresh column; being
    // rush or not plays no part in that.
    const KitchenGate later{true, DateTime::local(2026, 3, 14, 10, 2)};
    EXPECT_EQ(ids(boardColumns(active, later).fresh), (QStringList{"rush-old", "late-rush", "early"}));
    EXPECT_TRUE(boardColumns(active, KitchenGate{false, std::nullopt}).empty());
}

TEST(KitchenLiveBoard, TheCacheRecomputesOnlyForANewListOrGate) {
    const Orders active = {order("a", OrderStatus::placed, 1)};
    const KitchenGate on{true, std::nullopt};
    BoardCache cache;
    cache.columnsFor(active, 1, on);
    cache.columnsFor(active, 1, on);
    EXPECT_EQ(cache.computed(), 1) << "a repaint does not sort again";
    // The orders are the same and just the number changes, yet the columns are computed again. The
    // number marks a new list, so a caller that changes the orders has to pass a new one.
    cache.columnsFor(active, 2, on);
    EXPECT_EQ(cache.computed(), 2);
    // The gate is still on here; a different start time alone is enough to make the cached columns
    // stale.
    cache.columnsFor(active, 2, KitchenGate{true, DateTime::local(2026, 1, 1)});
    EXPECT_EQ(cache.computed(), 3);
}

TEST(KitchenLiveOrders, TheFloorSearchAndChipsFilterTheDaysLists) {
    // The three orders contain "ab" in different places: this one in its number, the second in the
    // customer's name and the third in an item's name. A search for it therefore proves that all
    // three fields are searched, whatever the case of the letters.
    WaiterOrder a = order("0AB1", OrderStatus::placed, 5, false, "Parcel");
    WaiterOrder b = order("0002", OrderStatus::placed, 6, false, "Delivery");
    b.customerName = QStringLiteral("Abdul");
    WaiterOrder c = order("0003", OrderStatus::billed, 7);
    c.items = {line("Kebab", 1, 100, QStringLiteral("Large"))};
    WaiterOrder atClose = order("0004", OrderStatus::placed, 0);
    WaiterOrder cancelled = order("0005", OrderStatus::cancelled, 8);
    // The floor is exclusive: atClose was made at 10:00 sharp and drops out, while the order at
    // minute 5 stays. With no floor, as in the check further down, nothing is cut.
    const Orders today = sinceFloor({a, b, c, atClose}, DateTime::local(2026, 3, 14, 10, 0));
    EXPECT_EQ(ids(today), (QStringList{"0AB1", "0002", "0003"})) << "an order made exactly at the close is not listed";
    EXPECT_EQ(sinceFloor({atClose}, std::nullopt).size(), 1u);
    const Orders gone = {cancelled};

    // An unset filter means all of the day's orders, and "Cancelled" switches to the separate list
    // of cancelled ones. The query is trimmed before use, but the empty text quotes it in its
    // typed case. That text depends on query and filter alone, so it is checked even where rows
    // are shown; a query takes precedence over the filter's own wording.
    struct Case {
        std::optional<QString> filter;
        QString query;
        QStringList shown;
        QString empty;
    } cases[] = {
        {std::nullopt, "", {"0AB1", "0002", "0003"}, "No orders"},
        {std::nullopt, " AB ", {"0AB1", "0002", "0003"}, "No orders match \"AB\""},
        {QString("Parcel"), "", {"0AB1"}, "No orders"},
        {QString("Dining"), "ab", {"0003"}, "No orders match \"ab\""},
        {QString("Cancelled"), "", {"0005"}, "No cancelled orders"},
        {QString("Cancelled"), "zz", {}, "No orders match \"zz\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ids(ordersShown(today, gone, c.filter, c.query)), c.shown) << c.query.toStdString();
        EXPECT_EQ(emptyOrdersText(c.query, c.filter), c.empty);
    }
    // The cancelled order is counted under its own chip and not under All, which stays at 3,
    // although its type is Dining.
    QStringList counts;
    for (const auto &chip : typeChips(today, gone)) counts << QStringLiteral("%1 %2").arg(chip.label).arg(chip.count);
    EXPECT_EQ(counts, (QStringList{"All 3", "Dining 1", "Parcel 1", "Delivery 1", "Cancelled 1"}));
    EXPECT_EQ(typeColour("Delivery"), QColor::fromRgb(0x14, 0xB8, 0xA6));
    EXPECT_EQ(typeColour("Cancelled"), QColor::fromRgb(0xFF, 0x44, 0x44));
}

TEST(KitchenLiveCards, FlagsTellBilledAndCancelledApartFromCashOnDelivery) {
    // A bill number normally means billed, with two exceptions: a delivery order without a channel
    // stays open and keeps its actions, and a number made of blanks counts as none. The billed
    // status is enough without any number. Actions are not simply the opposite of billed or
    // cancelled, since an order being prepared has none of the three.
    struct Case {
        QString type;
        OrderStatus status;
        std::optional<QString> bill;
        std::optional<QString> channel;
        bool cancelled;
        bool billed;
        bool actions;
    } cases[] = {
        {"Delivery", OrderStatus::placed, QString("B1"), std::nullopt, false, false, true},
        {"Delivery", OrderStatus::placed, QString("B1"), QString("talabat"), false, true, false},
        {"Parcel", OrderStatus::placed, QString("B2"), std::nullopt, false, true, false},
        {"Parcel", OrderStatus::placed, QString("  "), std::nullopt, false, false, true},
        {"Dining", OrderStatus::billed, std::nullopt, std::nullopt, false, true, false},
        {"Dining", OrderStatus::preparing, std::nullopt, std::nullopt, false, false, false},
        {"Dining", OrderStatus::cancelled, std::nullopt, std::nullopt, true, false, false},
    };
    for (const auto &c : cases) {
        WaiterOrder o = order("x", c.status, 1, false, c.type);
        o.billNumber = c.bill;
        o.channel = c.channel;
        const CardFlags flags = cardFlags(o);
        EXPECT_EQ(flags.cancelled, c.cancelled) << c.type.toStdString();
        EXPECT_EQ(flags.billed, c.billed) << c.type.toStdString() << c.bill.value_or("-").toStdString();
        EXPECT_EQ(flags.actions, c.actions) << c.type.toStdString();
    }
    EXPECT_EQ(OrderStatusExt::label(OrderStatus::awaitingAcceptance), QStringLiteral("New Order"));
    EXPECT_EQ(OrderStatusExt::label(OrderStatus::outForDelivery), QStringLiteral("Out for delivery"));
}

TEST(KitchenLiveCards, CancelTimesReadOnATwelveHourClock) {
    // Covers both places where the hour becomes 12: hour 0 reads 12 AM and hour 12 reads 12 PM.
    // Hours are not padded but minutes are, as in 9:30 and 12:05.
    struct Case {
        int hour;
        int minute;
        QString text;
    } cases[] = {{0, 5, "12:05 AM"}, {9, 30, "9:30 AM"}, {12, 0, "12:00 PM"}, {23, 59, "11:59 PM"}};
    for (const auto &c : cases) EXPECT_EQ(twelveHourTime(DateTime::local(2026, 3, 14, c.hour, c.minute)), c.text);
    WaiterOrder o = order("x", OrderStatus::cancelled, 1);
    // A cancelled order with neither a name nor a time recorded gives an empty text, not a stray
    // separator.
    EXPECT_EQ(cancelMeta(o), QString());
    o.cancelledBy = QStringLiteral("Asha");
    o.cancelledAt = DateTime::local(2026, 3, 14, 15, 7);
    EXPECT_EQ(cancelMeta(o), QStringLiteral("By Asha  ·  3:07 PM"));
}

TEST(KitchenLiveCancel, RoundsWarningsRecordsAndRefusals) {
    WaiterOrder root = order("root", OrderStatus::placed, 1);
    WaiterOrder r1 = order("r1", OrderStatus::preparing, 2);
    r1.parentOrderId = QStringLiteral("root");
    WaiterOrder r2 = order("r2", OrderStatus::placed, 3);
    r2.parentOrderId = QStringLiteral("root");
    WaiterOrder r3 = order("r3", OrderStatus::cancelled, 4);
    r3.parentOrderId = QStringLiteral("root");
    // The root is not one of its own later rounds, and r3 is left out because it is already
    // cancelled. What remains, r1 and r2, is what a cancel would still have to take along.
    EXPECT_EQ(ids(laterRounds({root, r1, r2, r3}, "root")), (QStringList{"r1", "r2"}));
    EXPECT_EQ(laterRoundsWarningFor(2), QStringLiteral("This also cancels 2 later rounds of this order."));
    EXPECT_EQ(laterRoundsWarningFor(1), QStringLiteral("This also cancels 1 later round of this order."));
    // With no later rounds there is no warning at all; the two checks above cover the singular and
    // plural wording.
    EXPECT_FALSE(laterRoundsWarningFor(0));

    // The record adds up the whole order: quantity 2 + 1 = 3 and total 2 × 40 + 1 × 70 = 150. The
    // item name joins the lines as quantity and name.
    root.items = {line("Tea", 2, 40), line("Bun", 1, 70)};
    const OrderCancellation c = cancellationOf(root, "B9", "Asha", "Customer left");
    EXPECT_EQ(c.itemName, QStringLiteral("2x Tea, 1x Bun"));
    EXPECT_EQ(c.quantity, 3);
    EXPECT_DOUBLE_EQ(c.total, 150);
    EXPECT_EQ(c.orderNumber, QStringLiteral("root"));
    // Without lines there is nothing to join, so the record falls back to a fixed text and its
    // item name is never blank.
    root.items.clear();
    EXPECT_EQ(cancellationOf(root, "", "Asha", "x").itemName, QStringLiteral("Order cancelled"));

    // An empty refusal means the order may be cancelled. The refusals come from the stored order:
    // cooking has started, or it already carries a bill number, which blocks even an order that is
    // just placed.
    struct Case {
        OrderStatus status;
        std::optional<QString> bill;
        QString refusal;
    } cases[] = {{OrderStatus::placed, std::nullopt, ""},
                 {OrderStatus::awaitingAcceptance, std::nullopt, ""},
                 {OrderStatus::preparing, std::nullopt, "Cooking already started — cannot cancel now"},
                 {OrderStatus::placed, QString("B7"), "Bill B7 is already settled — cannot cancel now"}};
    for (const auto &c : cases) {
        WaiterOrder stored = order("s", c.status, 1);
        stored.billNumber = c.bill;
        EXPECT_EQ(cancelRefusal(stored), c.refusal);
    }
    // The first flag decides between success and failure; the second adds the slip note to a
    // success. The failure text leaves out the order number.
    EXPECT_EQ(cancelOutcome(true, true, "12"), QStringLiteral("Order #12 cancelled · slip printed"));
    EXPECT_EQ(cancelOutcome(true, false, "12"), QStringLiteral("Order #12 cancelled"));
    EXPECT_EQ(cancelOutcome(false, false, "12"), QStringLiteral("Cancel failed — try again"));
}
