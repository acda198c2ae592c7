/*
 * Tests the plain functions behind the tablet's orders, history, notifications and printer texts,
 * with no widgets. Orders are built with ages counted back from one fixed instant, turned into
 * cards, filtered lists or notifications, and compared with the expected kinds and wording. The
 * functions that depend on time take that instant as an argument, so a limit can be tried one
 * second to either side.
 */
#include "features/waiter_tablet/shell/notifications_model.h"
#include "features/waiter_tablet/shell/orders_model.h"
#include "features/waiter_tablet/shell/profile_model.h"

#include "core/utils/clock.h"

#include <gtest/gtest.h>

using namespace features::waiter_tablet;

namespace {

// Eight in the evening, local time, so midnight lies 20 hours back and an order placed minutes ago
// is still today's.
const DateTime kNow = DateTime::local(2026, 3, 5, 20, 0, 0);

// Created and updated ages are set apart because the notification rules use one or the other; a
// negative age puts the time ahead of kNow. The seat is 0 to exercise its display as 1, and the
// quantity of 3 is what "3 items" is counted from.
WaiterOrder order(const QString &id, OrderStatus status, int64_t secondsAgo = 0, int64_t updatedSecondsAgo = 0) {
    WaiterOrder o;
    o.id = id;
    o.status = status;
    o.tableNumber = 4;
    o.seatNumber = 0;
    o.waiterId = "w1";
    o.createdAt = kNow.addSeconds(-secondsAgo);
    o.updatedAt = kNow.addSeconds(-updatedSecondsAgo);
    WaiterOrderItem line;
    line.menuItemId = "t";
    line.name = "Tea";
    line.quantity = 3;
    o.items = {line};
    return o;
}

}  // namespace

TEST(WaiterOrdersTab, StatusesFiltersAndCards) {
    // Six stored statuses fold into four shown ones: placed joins pending, and outForDelivery
    // joins ready.
    struct Case {
        OrderStatus status;
        WaiterOrderStatus shown;
    } cases[] = {{OrderStatus::placed, WaiterOrderStatus::pending},
                 {OrderStatus::pending, WaiterOrderStatus::pending},
                 {OrderStatus::preparing, WaiterOrderStatus::cooking},
                 {OrderStatus::ready, WaiterOrderStatus::ready},
                 {OrderStatus::outForDelivery, WaiterOrderStatus::ready},
                 {OrderStatus::served, WaiterOrderStatus::served}};
    for (const Case &c : cases) EXPECT_EQ(waiterStatusOf(c.status), c.shown) << OrderStatusExt::name(c.status).toStdString();

    WaiterOrder parcel = order("WO-9", OrderStatus::ready);
    parcel.orderType = "Parcel";
    // Blanks alone count as no name, so the card falls back to "Waiter".
    parcel.waiterName = "   ";
    const std::vector<ActiveOrder> all{activeOrderOf(order("WO-1", OrderStatus::placed)),
                                       activeOrderOf(order("WO-2", OrderStatus::served)), activeOrderOf(parcel)};
    EXPECT_EQ(all[0].seatNumber, 1) << "seat 0 shows as 1";
    EXPECT_EQ(all[2].waiterName, "Waiter");
    EXPECT_EQ(orderCardTitle(all[2]), "Parcel Order");
    EXPECT_EQ(orderCardTitle(all[0]), "Table 04 Seat 1");
    // Just the parcel: the served order has a shown status of its own and does not count as ready.
    EXPECT_EQ(filterOrders(all, OrderFilter::ready).size(), 1u);
    EXPECT_EQ(filterOrders(all, OrderFilter::cooking).size(), 0u);
    EXPECT_EQ(filterOrders(all, OrderFilter::all).size(), 3u) << "served orders show under All only";
    const auto counts = orderCounts(all);
    EXPECT_EQ(counts.value(OrderFilter::all), 3);
    EXPECT_EQ(counts.value(OrderFilter::pending), 1);
    EXPECT_EQ(cancelQuestion(all[2]), "Cancel Parcel · #WO-9?");
    // The number is of later rounds, not of orders in total: none gives no warning, and one takes
    // the singular.
    EXPECT_EQ(cancelWarning(0), std::nullopt);
    EXPECT_EQ(cancelWarning(1), std::optional<QString>("This also cancels 1 later round of this order."));
    EXPECT_EQ(cancelWarning(2), std::optional<QString>("This also cancels 2 later rounds of this order."));
    WaiterOrder later = order("WO-3", OrderStatus::placed), gone = order("WO-4", OrderStatus::cancelled);
    later.parentOrderId = "WO-1";
    gone.parentOrderId = "WO-1";
    // Both rounds name WO-1 as their parent, but the cancelled one is left out.
    EXPECT_EQ(laterRoundsOf("WO-1", {later, gone}).size(), 1u);
    WaiterOrder voice = order("WO-5", OrderStatus::placed);
    // Voice-only takes both conditions set here: no item lines, and a recording to play.
    voice.items.clear();
    voice.voiceRecordingUrl = "http://127.0.0.1/v.m4a";
    EXPECT_TRUE(activeOrderOf(voice).isVoiceOnly());
    WaiterOrder billed = order("WO-6", OrderStatus::ready);
    // A bill number made of blanks counts as none.
    billed.billNumber = " ";
    EXPECT_FALSE(activeOrderOf(billed).isBilled());
}

TEST(WaiterHistoryTab, StrictDateBoundsAndACaseBlindUntrimmedSearch) {
    const DateTime midnight = kNow.startOfDay();
    // The id is taken from the time, so orders at different times have different ids.
    auto at = [](const DateTime &t, int64_t table, const QString &item) {
        HistoryOrder h;
        h.orderId = QStringLiteral("%1").arg(t.microsecondsSinceEpoch());
        h.tableNumber = table;
        h.updatedAt = t;
        h.lines = {{1, item, std::nullopt}};
        return h;
    };
    // Four times: 20:00 today, today's midnight, 23:00 yesterday and ten days back. The table
    // numbers and item names are chosen for the searches below.
    const std::vector<HistoryOrder> orders{at(kNow, 5, "Masala Dosa"), at(midnight, 15, "Tea"),
                                           at(midnight.addSeconds(-3600), 50, "Ice Cream"),
                                           at(midnight.addDays(-10), 7, "Vada 5 pcs")};
    EXPECT_EQ(filterHistory(orders, HistoryDateFilter::today, "", kNow).size(), 1u)
        << "an order at midnight is in neither today nor yesterday";
    EXPECT_EQ(filterHistory(orders, HistoryDateFilter::yesterday, "", kNow).size(), 1u);
    // The midnight order, missing from both single days, does count here; the one from ten days
    // back does not.
    EXPECT_EQ(filterHistory(orders, HistoryDateFilter::week, "", kNow).size(), 3u);
    EXPECT_EQ(filterHistory(orders, HistoryDateFilter::month, "5", kNow).size(), 4u) << "tables 5, 15, 50 and an item";
    EXPECT_EQ(filterHistory(orders, HistoryDateFilter::month, "DOSA", kNow).size(), 1u);
    // Three item names contain a space; "Tea" does not. A trimmed search would be empty and match
    // all four.
    EXPECT_EQ(filterHistory(orders, HistoryDateFilter::month, " ", kNow).size(), 3u) << "one space is searched as typed";
}

TEST(WaiterNotifications, ClassifiedByAgeAndSortedByKind) {
    ScopedManualClock clock(kNow.microsecondsSinceEpoch());
    // The pairs at 119 and 120 seconds, and at 1199 and 1200, pin the limits to the second. A new
    // order is judged by its creation time, a long wait by its last update: the preparing orders
    // were both created an hour ago, yet only the one updated 1200 seconds ago is reported.
    struct Case {
        const char *name;
        WaiterOrder order;
        std::optional<NotificationKind> kind;
    } cases[] = {
        {"new at 1:59", order("a", OrderStatus::placed, 119), NotificationKind::newOrder},
        {"not new at 2:00", order("b", OrderStatus::placed, 120), std::nullopt},
        {"ahead of the clock", order("c", OrderStatus::pending, -300), NotificationKind::newOrder},
        {"cooking 19:59", order("d", OrderStatus::preparing, 3600, 1199), std::nullopt},
        {"cooking 20:00", order("e", OrderStatus::preparing, 3600, 1200), NotificationKind::longWait},
        {"ready however old", order("f", OrderStatus::ready, 9000, 9000), NotificationKind::ready},
        {"served", order("g", OrderStatus::served), std::nullopt},
        {"awaiting payment", order("h", OrderStatus::awaitingPayment), std::nullopt},
    };
    for (const Case &c : cases) {
        const auto n = classifyOrder(c.order, kNow);
        EXPECT_EQ(n ? std::optional<NotificationKind>(n->kind) : std::nullopt, c.kind) << c.name;
    }
    // Given in the wrong order on purpose: the result should be r2 (ready, updated 60 seconds
    // ago), r1 (ready, 600 seconds), then n.
    const std::vector<WaiterOrder> orders{order("n", OrderStatus::placed, 10), order("r1", OrderStatus::ready, 0, 600),
                                          order("r2", OrderStatus::ready, 0, 60)};
    // Without a staff member no order is filtered out by waiter.
    auto list = waiterNotifications(orders, std::nullopt, kNow);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].kind, NotificationKind::ready);
    EXPECT_TRUE(list[0].time.isAfter(list[1].time)) << "the more recent ready first";
    EXPECT_EQ(list[2].kind, NotificationKind::newOrder);
    EXPECT_EQ(list[0].seatNumber, 1);
    // The count adds up quantities: one line of three teas gives 3.
    EXPECT_EQ(notificationLine(list[2], kNow), "3 items · Just now");
    StaffMember other;
    // The orders all carry waiter id "w1", so for "w2" the list is empty.
    other.id = "w2";
    EXPECT_TRUE(waiterNotifications(orders, other, kNow).empty()) << "another waiter's orders do not count";
    // The badge has room for one digit, so larger counts are capped.
    EXPECT_EQ(badgeText(12), "9+");
    EXPECT_EQ(badgeText(3), "3");
}

TEST(WaiterProfile, PrinterStatusTexts) {
    PrinterState s;
    // A default PrinterState, with nothing set, already reads as not connected.
    EXPECT_EQ(printerStatusInfo(s).title, "No Printer Connected");
    s.status = PrinterConnectionStatus::connected;
    s.deviceAddress = "192.168.1.50:9100";
    EXPECT_EQ(printerStatusInfo(s).title, "Connected");
    EXPECT_EQ(printerStatusInfo(s).subtitle, std::optional<QString>("192.168.1.50:9100"));
    EXPECT_EQ(printerActionLabel(PrinterConnectionStatus::printing), "PLEASE WAIT…");
    EXPECT_EQ(printerActionLabel(PrinterConnectionStatus::error), "CONNECT PRINTER");
}
