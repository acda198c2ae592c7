/*
 * Checks the functions that turn a list of delivery orders into money figures: totals by payment
 * method, rows per rider, the report for a date range, the value of an order and its receipt bill.
 * They are called directly with orders and settings built here, so no database or provider takes
 * part. Most tests start from one standard delivered order and overwrite just the fields that
 * matter, so a field that is not mentioned still holds the helper's value.
 */
#include "features/delivery/delivery_figures.h"

#include <gtest/gtest.h>

using namespace features::delivery;

namespace {

// Made after main() set the test time zone.
DateTime noon() {
    return DateTime::local(2026, 3, 10, 12, 0);
}

// Created at 11:00 and delivered at 12:00 on 10 March, by rider r1. It has no items, so its value
// comes from the collected amount unless a test adds lines.
WaiterOrder delivered(QString id, std::optional<QString> method, double collected) {
    WaiterOrder o;
    o.id = std::move(id);
    o.orderType = QStringLiteral("Delivery");
    o.status = OrderStatus::delivered;
    o.createdAt = noon().addSeconds(-3600);
    o.deliveredAt = noon();
    o.paymentMethod = std::move(method);
    o.collectedAmount = collected;
    o.assignedDeliveryBoyId = QStringLiteral("r1");
    o.assignedDeliveryBoyName = QStringLiteral("Ravi");
    return o;
}

WaiterOrderItem line(double price, int64_t qty) {
    WaiterOrderItem item;
    item.name = QStringLiteral("Biryani");
    item.price = price;
    item.quantity = qty;
    return item;
}

// At 5 percent, an item of 100 carries 2.5 + 2.5 of tax and totals 105; the report and receipt
// tests rely on this.
RestaurantSettings india() {
    RestaurantSettings s;
    s.country = QStringLiteral("IN");
    s.gstPercentage = 5;
    return s;
}

}  // namespace

TEST(DeliverySummaryTest, EachMethodLandsInCashCardOrNeither) {
    struct Case {
        const char *what;
        std::optional<QString> method;
        std::optional<QString> channel;
        double splitCash, splitCard;
        double cash, card;
    };
    // Cash and card need not add up to the 50 collected. A split uses its own parts, so 0 and 30
    // leave 20 in neither column, and partner orders count in neither. The channel matches despite
    // the spaces around it, and an unrecognised one is treated as the restaurant's own.
    // "settlement" alone stays cash: the word marks a partner payment only with something in front
    // of it.
    const std::vector<Case> cases = {
        {"cash", QStringLiteral("Cash"), {}, 0, 0, 50, 0},
        {"card any case", QStringLiteral("CARD"), {}, 0, 0, 0, 50},
        {"split by parts, not collected", QStringLiteral("Split"), {}, 20, 30, 20, 30},
        {"split without cash", QStringLiteral("Split"), {}, 0, 30, 0, 30},
        {"no method is cash", std::nullopt, {}, 0, 0, 50, 0},
        {"UPI is cash", QStringLiteral("UPI"), {}, 0, 0, 50, 0},
        {"partner settlement", QStringLiteral("TalabatSettlement"), {}, 0, 0, 0, 0},
        {"ten-letter settlement is cash", QStringLiteral("settlement"), {}, 0, 0, 50, 0},
        {"partner order", QStringLiteral("Card"), QStringLiteral(" talabat "), 0, 0, 0, 0},
        {"unknown channel is ours", QStringLiteral("Card"), QStringLiteral("website"), 0, 0, 0, 50},
    };
    for (const Case &c : cases) {
        WaiterOrder o = delivered(QStringLiteral("o"), c.method, 50);
        o.channel = c.channel;
        o.splitCash = c.splitCash;
        o.splitCard = c.splitCard;
        // Kept different from the collected 50, so a mix-up of the two totals would show.
        o.deliveryCharge = 7;
        const DeliverySummary s = summarizeDeliveries({o});
        EXPECT_EQ(s.count, 1) << c.what;
        EXPECT_DOUBLE_EQ(s.collected, 50) << c.what;
        EXPECT_DOUBLE_EQ(s.deliveryCharges, 7) << c.what;
        EXPECT_DOUBLE_EQ(s.cash, c.cash) << c.what;
        EXPECT_DOUBLE_EQ(s.card, c.card) << c.what;
    }
}

// Nine orders make four rows: four for the rider, one each for pickup, own delivery and
// unassigned, and two that are left out.
TEST(DeliveryBoysTodayTest, HandlersCashToVerifyAndOrder) {
    WaiterOrder a = delivered(QStringLiteral("a"), QStringLiteral("Cash"), 100);
    WaiterOrder b = delivered(QStringLiteral("b"), QStringLiteral("Cash"), 40);
    b.collectionVerified = true;
    WaiterOrder c = delivered(QStringLiteral("c"), QStringLiteral("Card"), 60);
    WaiterOrder split = delivered(QStringLiteral("s"), QStringLiteral("Split"), 30);
    split.splitCard = 30;  // no cash part: not counted
    WaiterOrder pickup = delivered(QStringLiteral("p"), QStringLiteral("Cash"), 500);
    // The order still carries rider r1 from the helper, so the pickup flag must win over the
    // assigned rider. The same holds for selfHandled below.
    pickup.isPickup = true;
    WaiterOrder own = delivered(QStringLiteral("self"), QStringLiteral("Cash"), 10);
    own.selfHandled = true;
    WaiterOrder nobody = delivered(QStringLiteral("n"), QStringLiteral("Cash"), 5);
    nobody.assignedDeliveryBoyId.reset();
    // A name of blanks counts as no name, so the row falls back to "Unassigned".
    nobody.assignedDeliveryBoyName = QStringLiteral("  ");
    WaiterOrder yesterday = delivered(QStringLiteral("y"), QStringLiteral("Cash"), 999);
    yesterday.deliveredAt = noon().addDays(-1);
    WaiterOrder open = delivered(QStringLiteral("open"), QStringLiteral("Cash"), 999);
    // The delivery time stays set and lies within today, so it is the status alone that keeps this
    // order out.
    open.status = OrderStatus::outForDelivery;

    const auto rows = deliveryBoysToday({a, b, c, split, pickup, own, nobody, yesterday, open},
                                        [](const DateTime &at) { return !at.isBefore(noon().startOfDay()); });
    ASSERT_EQ(rows.size(), 4u);
    // Rows are checked by position, so their order matters; their collected totals run 500, 230,
    // 10 and 5.
    EXPECT_EQ(rows[0].key, QStringLiteral("pickup"));
    EXPECT_EQ(rows[0].name, QStringLiteral("Pickup orders"));
    // The 500 was paid in cash, yet a pickup leaves no rider's cash to verify. The cashier's own
    // delivery is treated alike.
    EXPECT_DOUBLE_EQ(rows[0].cashToVerify, 0);
    EXPECT_EQ(rows[1].key, QStringLiteral("r1"));
    EXPECT_EQ(rows[1].name, QStringLiteral("Ravi"));
    // The count takes in all four orders, while the cash to verify is the 100 of "a" alone: "b" is
    // already verified, "c" was paid by card and the split has no cash part.
    EXPECT_EQ(rows[1].summary.count, 4);
    EXPECT_DOUBLE_EQ(rows[1].cashToVerify, 100);
    EXPECT_EQ(rows[1].cashOrders, 1);
    EXPECT_EQ(rows[2].key, QStringLiteral("self"));
    EXPECT_EQ(rows[2].name, QStringLiteral("Cashier own delivery"));
    EXPECT_DOUBLE_EQ(rows[2].cashToVerify, 0);
    EXPECT_EQ(rows[3].key, QStringLiteral("unassigned"));
    EXPECT_EQ(rows[3].name, QStringLiteral("Unassigned"));
}

// Both orders have rider id r1 but different names, so grouping must go by id. Within the row the
// 12:00 delivery precedes the 11:50 one, although the input is the other way round, and the name
// comes from the 11:50 order.
TEST(DeliveryBoysTodayTest, NewestDeliveryFirstAndTheOldestNamesTheGroup) {
    WaiterOrder older = delivered(QStringLiteral("old"), QStringLiteral("Cash"), 1);
    older.deliveredAt = noon().addSeconds(-600);
    older.assignedDeliveryBoyName = QStringLiteral("Ravi K");
    WaiterOrder newer = delivered(QStringLiteral("new"), QStringLiteral("Cash"), 1);
    const auto rows = deliveryBoysToday({older, newer}, [](const DateTime &) { return true; });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].orders.front().id, QStringLiteral("new"));
    EXPECT_EQ(rows[0].name, QStringLiteral("Ravi K"));
}

TEST(DeliveryReportTest, RangeEdgesPartnersAndPlacedOrders) {
    const RestaurantSettings settings = india();
    WaiterOrder lastMinute = delivered(QStringLiteral("late"), QStringLiteral("Cash"), 100);
    lastMinute.createdAt = DateTime::local(2026, 3, 10, 23, 0);
    lastMinute.deliveredAt = DateTime::local(2026, 3, 10, 23, 59);
    // Created at 23:30 inside the range but delivered at midnight after it, so it counts among the
    // orders placed and not among the collections.
    WaiterOrder nextDay = delivered(QStringLiteral("next"), QStringLiteral("Card"), 70);
    nextDay.createdAt = DateTime::local(2026, 3, 10, 23, 30);
    nextDay.deliveredAt = DateTime::local(2026, 3, 11, 0, 0);
    WaiterOrder partner = delivered(QStringLiteral("partner"), QStringLiteral("Cash"), 300);
    partner.channel = QStringLiteral("talabat");
    WaiterOrder waiting = delivered(QStringLiteral("wait"), std::nullopt, 0);
    waiting.status = OrderStatus::awaitingAcceptance;
    waiting.deliveredAt.reset();
    waiting.items = {line(100, 1)};
    // Copied from the waiting order, so the two differ only in id and status. Whatever separates
    // them in the report is due to the status.
    WaiterOrder placed = waiting;
    placed.id = QStringLiteral("placed");
    placed.status = OrderStatus::placed;

    // Both dates are 10 March: the end date covers its whole day, so this is a range of one day
    // and not an empty one.
    const DeliveryReport r = deliveryReport({lastMinute, nextDay, partner, waiting, placed}, settings,
                                            DateTime::local(2026, 3, 10), DateTime::local(2026, 3, 10));
    EXPECT_EQ(r.collected.count, 1);  // 23:59 is in, 00:00 next day is out
    EXPECT_DOUBLE_EQ(r.collected.cash, 100);
    EXPECT_EQ(r.ordersCount, 3);  // late, next (created in range) and placed; no partner, no waiting
    EXPECT_DOUBLE_EQ(r.ordersCash, 100);
    EXPECT_DOUBLE_EQ(r.ordersCard, 70);
    // The first two orders count at what was collected. The placed one has collected nothing and
    // counts at its bill total, 100 plus 5 percent. That 105 has no payment method and is in
    // neither the cash 100 nor the card 70.
    EXPECT_DOUBLE_EQ(r.ordersValue, 100 + 70 + 105);
    EXPECT_DOUBLE_EQ(r.ordersTax, 5.0);  // the placed order's 2.5 + 2.5 on 100
    ASSERT_EQ(r.perBoy.size(), 1u);
    EXPECT_EQ(r.perBoy[0].name, QStringLiteral("Ravi"));
}

TEST(DeliveryOrderValueTest, CollectedAboveZeroElseTheBillTotal) {
    RestaurantSettings uae;
    uae.country = QStringLiteral("AE");
    uae.gstPercentage = 5;
    uae.vatInclusive = false;
    // For careem this entry takes precedence over vatInclusive = false, which still applies to an
    // order without a channel.
    uae.channelVatMode = {QStringLiteral("careem:1")};
    WaiterOrder o = delivered(QStringLiteral("o"), QStringLiteral("Cash"), 0);
    o.items = {line(40, 2), line(20, 1)};
    o.deliveryCharge = 10;
    // Items of 40 x 2 + 20 make 100, the charge brings it to 110, and 5 percent on that gives
    // 115.5.
    EXPECT_DOUBLE_EQ(deliveryOrderValue(o, uae), 115.5);  // VAT added on top, on the charge too
    o.channel = QStringLiteral("careem");
    EXPECT_DOUBLE_EQ(deliveryOrderValue(o, uae), 110);  // the partner's prices include VAT
    o.collectedAmount = 42;
    EXPECT_DOUBLE_EQ(deliveryOrderValue(o, uae), 42);
}

TEST(DeliveryReceiptBillTest, PaymentMethodCustomerAndStaff) {
    const RestaurantSettings settings = india();
    WaiterOrder o = delivered(QStringLiteral("WO-1"), std::nullopt, 0);
    o.orderNumber = QStringLiteral("42");
    o.items = {line(100, 2)};
    o.customerName = QStringLiteral("  Asha ");
    o.waiterId = QStringLiteral("web_customer");
    o.waiterName = QStringLiteral("Online");
    // With no payment method and no partner channel, the receipt says COD. The customer's name is
    // trimmed, and an order entered under "web_customer" names no staff, although waiterName is
    // filled.
    Bill bill = deliveryReceiptBill(o, settings);
    EXPECT_EQ(bill.paymentMethod, QStringLiteral("COD"));
    EXPECT_EQ(bill.billNumber, o.displayOrderNumber());
    EXPECT_EQ(bill.customerName, QStringLiteral("Asha"));
    EXPECT_FALSE(bill.staffName.has_value());
    EXPECT_DOUBLE_EQ(bill.total, 210);
    ASSERT_EQ(bill.items.size(), 1u);
    // The line's quantity is 2, so parcelQty is not a copy of it.
    EXPECT_EQ(bill.items[0].parcelQty, 1);

    o.channel = QStringLiteral("talabat");
    o.channelOrderId = QStringLiteral("T-9");
    o.waiterId = QStringLiteral("cashier");
    o.waiterName = QStringLiteral("Meera");
    // The order still has no payment method; the partner channel now decides it, and the partner's
    // own order number becomes the bill's reference.
    bill = deliveryReceiptBill(o, settings);
    EXPECT_EQ(bill.paymentMethod, QStringLiteral("TalabatSettlement"));
    EXPECT_EQ(bill.aggregatorRef, QStringLiteral("T-9"));
    EXPECT_EQ(bill.staffName, QStringLiteral("Meera"));
}

TEST(DeliveredOnTest, CalendarDayNotTheBusinessDay) {
    WaiterOrder late = delivered(QStringLiteral("late"), QStringLiteral("Cash"), 1);
    late.deliveredAt = DateTime::local(2026, 3, 9, 23, 50);
    WaiterOrder today = delivered(QStringLiteral("today"), QStringLiteral("Cash"), 1);
    // Any moment of the day will do as the argument: noon selects the whole of the 10th, so a
    // delivery at 23:50 on the 9th is out though it is barely twelve hours earlier.
    const Orders kept = deliveredOn({late, today}, noon());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].id, QStringLiteral("today"));
}
