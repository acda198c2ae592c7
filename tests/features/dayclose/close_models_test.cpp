// The figures and texts of the shift close, the end of day and the unbilled kitchen orders.
#include "core/region/region_config.h"
#include "core/utils/clock.h"
#include "features/dayclose/end_of_day_model.h"
#include "features/dayclose/shift_close_model.h"
#include "features/dayclose/unbilled_orders_model.h"

#include <gtest/gtest.h>

using namespace features::dayclose;

namespace {

// These references are bound at namespace scope and used by tests further down that format money
// for each region.
const RegionConfig &india = RegionConfig::india();
const RegionConfig &uae = RegionConfig::uae();

// The first shift opened 10 hours ago; a day before that is 34 hours ago, so the fixed bound of 49
// hours reaches further back. The second opened 3 days ago; a day earlier is 4 days, which goes
// beyond 49 hours and wins.
TEST(ShiftClose, BillsSinceTheEarlierOfTheTwoBounds) {
    const DateTime now = DateTime::local(2026, 3, 14, 21, 0);
    EXPECT_EQ(closeBillsSince(now.addSeconds(-10 * 3600), now), now.addSeconds(-49 * 3600));
    EXPECT_EQ(closeBillsSince(now.addSeconds(-3 * 86400), now), now.addSeconds(-4 * 86400));
}

// The name is trimmed before it is judged, so a name of one space counts as empty and the role
// takes over. With no role, or no session at all, the text falls back to "admin".
TEST(ShiftClose, ClosedByNameRoleOrAdmin) {
    AuthSession s;
    s.name = "  Meera ";
    s.role = "cashier";
    EXPECT_EQ(closedByOf(s), "Meera");
    s.name = " ";
    EXPECT_EQ(closedByOf(s), "cashier");
    s.role.clear();
    EXPECT_EQ(closedByOf(s), "admin");
    EXPECT_EQ(closedByOf(std::nullopt), "admin");
}

// The stored voucher figure of 9 differs on purpose from the 40 in the fresh sales below, so a
// test can tell which of the two a copy kept. The spend of 30 at the count is the baseline for the
// till change test.
CashSession openShift() {
    CashSession s;
    s.sessionId = "s1";
    s.openingFloat = 100;
    s.shiftNumber = 2;
    s.cashRefunds = 20;
    s.paidIn = {CashMovement{50, "change", DateTime::now()}};
    s.countedAt = DateTime::local(2026, 3, 14, 20, 0);
    s.tillSpendAtCount = 30;
    s.customSales = {{"Voucher", 9}};
    return s;
}

TEST(ShiftClose, TheClosedCopyFreezesTheFigures) {
    SessionSales sales;
    sales.cashSales = 350;
    sales.cardSales = 200;
    sales.customSales = {{"Voucher", 40}};
    sales.billCount = 12;
    sales.voidCount = 1;
    TillSpend till;
    till.spend = 30;
    // Spend and expenses are both 30, but the expected cash takes off 30 once: 450, not 420.
    till.expenses = 30;
    // expected = 100 + 350 + 50 - 0 - 20 - 30 = 450
    struct Case {
        double count;
        std::optional<double> closingFloat;
        // The variance is the count less 450, so 470 gives 20. The float left in the drawer can't
        // exceed the count: 600 with 500 counted becomes 500. With no float given, the opening 100
        // is used, again capped, so a count of 50 freezes 50.
        double variance, frozenFloat;
    } cases[] = {{470, 200, 20, 200}, {430, std::nullopt, -20, 100}, {500, 600, 50, 500}, {50, std::nullopt, -400, 50}};
    for (const auto &c : cases) {
        const CashSession closed = closedCopy(openShift(), {sales, till, c.count, c.closingFloat, "Meera",
                                                            "  short paper ", DateTime::local(2026, 3, 14, 21, 0)});
        EXPECT_EQ(closed.status, "closed");
        EXPECT_DOUBLE_EQ(closed.expectedCash, 450);
        EXPECT_DOUBLE_EQ(closed.variance, c.variance) << c.count;
        EXPECT_DOUBLE_EQ(closed.closingFloat, c.frozenFloat) << c.count;
        // Cash 350, card 200 and the fresh voucher sales of 40 make 590.
        EXPECT_DOUBLE_EQ(closed.totalSales, 590);
        EXPECT_EQ(closed.customSales, sales.customSales);
        EXPECT_EQ(closed.note, "short paper");
        EXPECT_EQ(closed.countedAt, openShift().countedAt) << "the lock stays as it was";
        EXPECT_EQ(closed.closedBy, "Meera");
    }
    // An X report is taken in mid-shift, so the copy stays open while its expected cash is worked
    // out to the same 450 as for a close.
    const CashSession x = xReportCopy(openShift(), sales, till);
    EXPECT_EQ(x.customSales, openShift().customSales) << "the X report keeps the stored custom sales";
    EXPECT_EQ(x.status, "open");
    EXPECT_DOUBLE_EQ(x.expectedCash, 450);
}

TEST(ShiftClose, TillChangeSinceTheCount) {
    const CashSession s = openShift();
    // The spend at the count was 30, so 30.005 is within rounding, while 80 is a real change of
    // 50.
    EXPECT_FALSE(tillChangedSinceCount(s, 30.005));
    EXPECT_TRUE(tillChangedSinceCount(s, 80));
    // The text starts with exactly 48 characters up to the trailing space. The amount is shown
    // without its minus sign.
    EXPECT_EQ(tillChangedText(-50, india).left(48), "Money paid out of the till changed by ₹50 AFTER ");
    // Without a count time there is nothing to compare with, so even a spend of 80 is no change.
    CashSession uncounted = s;
    uncounted.countedAt.reset();
    EXPECT_FALSE(tillChangedSinceCount(uncounted, 80));
}

class EndOfDayTest : public ::testing::Test {
protected:
    // Holds the clock at 21:00 on 14 March, so that "today" and the day counts below don't depend
    // on when the tests run.
    ScopedManualClock clock{DateTime::local(2026, 3, 14, 21, 0).microsecondsSinceEpoch()};
    CashSession closed(const QString &id, const DateTime &openedAt, double variance) {
        CashSession s;
        s.sessionId = id;
        s.status = "closed";
        s.openedAt = openedAt;
        s.closedAt = openedAt.addSeconds(3600);
        s.totalSales = 500;
        s.cashSales = 500;
        s.variance = variance;
        return s;
    }
};

// Variances of 5 and -5 cancel out to a balanced zero, shown with a plus sign. A single -12 is a
// shortfall, and the region decides the currency format and whether a UPI row appears at zero.
TEST_F(EndOfDayTest, CardRowsAndVariance) {
    const DateTime today = DateTime::local(2026, 3, 14, 9, 0);
    EndOfDayCard card = endOfDayCardOf({closed("a", today, 5), closed("b", today, -5)}, DateTime::now(), india);
    EXPECT_EQ(card.line, "Consolidate today’s 2 shifts into one final report.");
    EXPECT_EQ(card.varianceText, "+₹0");
    EXPECT_EQ(card.tone, VarianceTone::balanced);
    ASSERT_GE(card.rows.size(), 4u);
    EXPECT_EQ(card.rows[0].label, "Total sales");
    EXPECT_EQ(card.rows[3].label, "UPI") << "India shows UPI at 0";
    card = endOfDayCardOf({closed("a", today, -12)}, DateTime::now(), uae);
    EXPECT_EQ(card.line, "Consolidate today’s 1 shift into one final report.");
    EXPECT_EQ(card.varianceText, "-AED 12.00");
    EXPECT_EQ(card.tone, VarianceTone::shortfall);
    EXPECT_EQ(card.rows.size(), 3u) << "no UPI, credit, partner, custom or tax rows";
}

TEST_F(EndOfDayTest, DaysAndDateKey) {
    const std::vector<CashSession> yesterday = {closed("a", DateTime::local(2026, 3, 13, 22, 0), 0)};
    // From 22:00 on the 13th to 21:00 on the 14th is 23 hours, yet it counts as 1: calendar dates
    // are compared, not elapsed time. Opening at 00:05 on the same date gives 0.
    EXPECT_EQ(daysSinceFirst(yesterday, DateTime::now()), 1);
    EXPECT_EQ(daysSinceFirst({closed("a", DateTime::local(2026, 3, 14, 0, 5), 0)}, DateTime::now()), 0);
    EXPECT_EQ(businessDateKey(yesterday, DateTime::now()), "2026-03-13");
    // With no shifts to take a date from, the key falls back to the current date.
    EXPECT_EQ(businessDateKey({}, DateTime::now()), "2026-03-14");
    // The text counts both ends, so a difference of 1 reads as 2 calendar days.
    EXPECT_TRUE(multiDayText(yesterday, 1)
                    .startsWith("1 shift have not been filed yet, starting 13 Mar — 2 calendar days.\n\nClosing now "
                                "files them ALL as ONE End-of-Day report, dated 13 Mar."));
    EXPECT_EQ(multiDayButton(1), "Close 1 shifts");
}

// One counter and several need different wording in both the noun and the verb, so each text is
// checked in both forms.
TEST(EndOfDayTexts, CountersNamedOneOrMany) {
    EXPECT_EQ(openCountersText({"2"}),
              "Counter 2 has a shift still running. Close it on that till first — End of "
              "Day files every counter into one report.");
    EXPECT_EQ(openCountersText({"2", "3"}),
              "Counter 2, Counter 3 have a shift still running. Close them on those "
              "tills first — End of Day files every counter into one report.");
    EXPECT_EQ(stuckLocksTitle({"2"}), "A counter lock is stuck");
    EXPECT_EQ(stuckLocksTitle({"2", "4"}), "Counter locks are stuck");
    EXPECT_TRUE(stuckLocksText({"2", "4"}).startsWith("Counter 2, Counter 4 are still marked"));
    EXPECT_TRUE(stuckLocksText({"2"}).contains("update the app on that till"));
}

// A difference of 0.004 in the total is rounding and gives no notice. One bill fewer, 39 against
// 40, is reported as voided or removed; an equal count with another total still gives a notice,
// but without that claim.
TEST(EndOfDayTexts, DriftNotice) {
    DayClose day;
    day.shiftCount = 3;
    day.billCount = 40;
    day.totalSales = 12000;
    EXPECT_TRUE(driftNoticeText(day, {40, 12000.004}, india).isEmpty());
    EXPECT_EQ(driftNoticeText(day, {39, 11500}, india),
              "Bills changed after this day was closed. 1 bill(s) voided or removed since — these shifts now total "
              "₹11,500 (39 bills) against the ₹12,000 (40) frozen at close. Reports shows the live figure; the close "
              "keeps what the drawer was counted against.");
    EXPECT_FALSE(driftNoticeText(day, {40, 12100}, india).contains("voided")) << "same count, other total";
    const DayClosedCard card = dayClosedCardOf(day, {40, 12000}, india);
    // No closer was set on the day, so the line shows a dash in place of the name.
    EXPECT_EQ(card.line, "3 shifts · closed by — · open a shift to start a new day");
    EXPECT_TRUE(card.drift.isEmpty());
}

// Starts with no bill number, parent order or rider, so a test adds just the field that should
// change the outcome.
WaiterOrder order(const QString &id, const QString &type) {
    WaiterOrder o;
    o.id = id;
    o.orderType = type;
    o.status = OrderStatus::preparing;
    o.waiterName = "Ravi";
    return o;
}

TEST(UnbilledOrders, Labels) {
    WaiterOrder d = order("d", "Delivery");
    d.channel = "talabat";
    EXPECT_EQ(kotKindLabel(d), "Delivery · Talabat");
    d.channel.reset();
    // The channel has to be cleared first, because the test wants to see the pickup wording and
    // the same order object is reused.
    d.isPickup = true;
    EXPECT_EQ(kotKindLabel(d), "Delivery · pickup");
    WaiterOrder p = order("p", "Parcel");
    EXPECT_EQ(kotKindLabel(p), "Parcel");
    p.tableNumber = 4;
    EXPECT_EQ(kotKindLabel(p), "Parcel · at table");
    EXPECT_EQ(kotKindLabel(order("x", "Dining")), "Dining");

    // The reference is stored with spaces and must come out trimmed. As the reference and customer
    // are removed in turn, the label falls back to whoever placed the order.
    d.aggregatorRef = " TB-1 ";
    d.customerName = "Layla";
    EXPECT_EQ(kotWhereLabel(d), "TB-1 · Layla");
    d.customerName.reset();
    EXPECT_EQ(kotWhereLabel(d), "TB-1");
    d.aggregatorRef.reset();
    EXPECT_EQ(kotWhereLabel(d), d.placedByShort());

    EXPECT_EQ(unbilledTitle(1), "1 kitchen order with no bill");
    EXPECT_EQ(unbilledTitle(6), "6 kitchen orders with no bill");
    // One and three rows fit 27 plus 53 a row: 80 and 186. Six rows would need 345, so the height
    // stops at 320.
    EXPECT_EQ(unbilledListHeight(1), 80);
    EXPECT_EQ(unbilledListHeight(3), 186);
    EXPECT_EQ(unbilledListHeight(6), 320);
    EXPECT_EQ(orderStatusLabel(OrderStatus::awaitingAcceptance), "New Order");
}

// The customer "ravi" and the waiter "Ravi" differ only in case, so the label shows the name once.
// The table label is different text, so there the waiter is added.
TEST(UnbilledOrders, WhereLabelOnceWhenItEqualsThePlacer) {
    WaiterOrder parcel = order("p", "Parcel");
    parcel.customerName = "ravi";  // the counter parcel's where label is its customer
    EXPECT_EQ(kotWhereLabel(parcel), "ravi");
    WaiterOrder dine = order("d", "Dining");
    dine.tableNumber = 4;
    EXPECT_EQ(kotWhereLabel(dine), "Table 4 · Ravi");
}

TEST(UnbilledOrders, ListAndFinishPlan) {
    WaiterOrder first = order("first", "Dining");
    first.createdAt = DateTime::local(2026, 3, 14, 19, 0);
    WaiterOrderItem item;
    item.price = 100;
    item.quantity = 2;
    first.items = {item};
    WaiterOrder round2 = order("r2", "Dining");
    round2.parentOrderId = "first";
    round2.items = {item};
    WaiterOrder round3 = order("r3", "Dining");
    // The spaces around the parent id must not stop this round from being matched to its first
    // order.
    round3.parentOrderId = " first ";
    round3.items = {item};
    WaiterOrder billed = order("billed", "Dining");
    billed.billNumber = "W-1";
    WaiterOrder named = order("named", "Dining");
    WaiterOrder rider = order("rider", "Delivery");
    rider.assignedDeliveryBoyId = "rb1";
    rider.createdAt = DateTime::local(2026, 3, 14, 18, 0);
    WaiterOrder out = order("out", "Delivery");
    out.status = OrderStatus::outForDelivery;

    const std::vector<WaiterOrder> active = {first, round2, round3, billed, named, rider, out};
    // Two of the seven remain. The later rounds, the billed order, the one whose id is in the
    // given set and the one out for delivery are all left out; the rider's order from 18:00 sorts
    // before the one from 19:00.
    const std::vector<WaiterOrder> listed = unbilledFrom(active, {"named"});
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, "rider") << "oldest first";
    EXPECT_EQ(listed[1].id, "first");

    // The later rounds aren't in the list, so the plan needs the active orders as well to find
    // them. Each of the three orders is 2 x 100, which makes 600; the rider's order adds nothing.
    const FinishPlan plan = finishPlanOf(listed, active);
    ASSERT_EQ(plan.toClose.size(), 1u);
    EXPECT_EQ(plan.laterRounds.size(), 2u);
    EXPECT_EQ(plan.withRider.size(), 1u);
    EXPECT_DOUBLE_EQ(plan.worth, 600);
    EXPECT_EQ(finishQuestion(plan, india),
              "3 order(s) worth ₹600 will be marked finished.\n\n(2 of them are later rounds on the same orders.)\n\n"
              "No bill is created, so this money appears in no report and in no day close. Any table they hold will "
              "show free again.\n\n1 delivery order(s) with a rider assigned are NOT touched — their tracking and cash "
              "collection stay live.\n\nIf any of them should be charged for, bill it in Cashier first.");
    // An order with a rider is never closed here, so a list holding just that one leaves nothing
    // to close.
    EXPECT_TRUE(finishPlanOf({rider}, active).toClose.empty());
    EXPECT_EQ(finishedText(3, 3), "3 order(s) closed. Run End of Day again.");
    // When fewer orders were closed than planned, the text gives both numbers and asks for another
    // try.
    EXPECT_EQ(finishedText(1, 3),
              "1 of 3 closed — the rest could not be reached. Check your connection and try again.");
}

}  // namespace
