/*
 * Checks the figures behind the shift close and the Z report against small sets of bills with
 * hand-worked totals. The tests save bills and expenses in the device's boxes; the functions then
 * read them back by session or by time, while purchases and account movements are passed in as
 * arguments. A manual clock holds the time at 21:00 on 14 March 2026, so offsets from now land on
 * known times.
 */
#include "features/dayclose/session_figures.h"

#include "core/utils/clock.h"
#include "models/bill.h"
#include "models/expense.h"
#include "models/money_account.h"
#include "models/purchase_bill.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using namespace features::dayclose;

namespace {

// A few bills of two shifts and some without a shift, in the device's boxes.
class FiguresTest : public ::testing::Test {
protected:
    FiguresTest() {}

    // An empty session becomes no session at all, which is how the tests make a bill that belongs
    // to no shift.
    Bill bill(const QString &id, const QString &session, const QString &method, double total) {
        Bill b;
        b.id = id;
        b.billNumber = id;
        b.dateTime = DateTime::now().addSeconds(-3600);
        b.orderType = "Dining";
        b.sessionId = session.isEmpty() ? std::nullopt : std::optional<QString>(session);
        b.paymentMethod = method;
        b.subtotal = total;
        b.total = total;
        return b;
    }
    void store(const Bill &b) { testing_support::runTask(DatabaseService::billsBox().put(b.id, b)); }
    void store(const Expense &e) { testing_support::runTask(DatabaseService::expensesBox().put(e.id, e)); }

    ScopedManualClock clock{DateTime::local(2026, 3, 14, 21, 0).microsecondsSinceEpoch()};
    testing_support::LocalBoxes boxes;
};

TEST_F(FiguresTest, SessionSalesSortEachBillIntoItsPaymentKind) {
    struct Case {
        QString method;
        double total;
        double splitCash, splitCard, splitCredit, tip;
        bool cancelled;
    };
    const std::vector<Case> bills = {
        {"Cash", 100, 0, 0, 0, 0, false},
        {"Card", 200, 0, 0, 0, 10, false},
        {"Split", 100, 30, 50, 20, 5, false},
        {"UPI", 40, 0, 0, 0, 0, false},
        {"COD", 60, 0, 0, 0, 0, false},
        {"Credit", 70, 0, 0, 0, 0, false},
        {"TalabatSettlement", 80, 0, 0, 0, 0, false},
        {"SwiggySettlement", 90, 0, 0, 0, 0, false},  // a partner outside the nine
        {"Voucher", 15, 0, 0, 0, 0, false},
        {"Pending", 500, 0, 0, 0, 0, false},
        {"Pending", 999, 0, 0, 0, 0, true},
        {"Cash", 700, 0, 0, 0, 0, true},
    };
    int n = 0;
    for (const auto &c : bills) {
        Bill b = bill(QString("b%1").arg(++n), "s1", c.method, c.total);
        b.splitCash = c.splitCash;
        b.splitCard = c.splitCard;
        b.splitCredit = c.splitCredit;
        b.tipAmount = c.tip;
        // One unit of tax on each of the 12 bills, so vatCollected tells how many were taken into
        // account: 9, without the pending one and the two voided.
        b.cgst = 1;
        b.isCancelled = c.cancelled;
        store(b);
    }
    store(bill("other", "s2", "Cash", 1000));

    const SessionSales s = computeSessionSales("s1");
    // 100 from the cash bill plus the 30 cash part of the split; card is 200 + 50 and credit 70 +
    // 20 in the same way. The voided 700 stays out.
    EXPECT_EQ(s.cashSales, 130);
    EXPECT_EQ(s.cardSales, 250);
    EXPECT_EQ(s.creditSales, 90);
    EXPECT_EQ(s.upiSales, 40);
    EXPECT_EQ(s.codSales, 60);
    EXPECT_EQ(s.aggregatorSales.value("talabat"), 80);
    EXPECT_EQ(s.aggregatorSales.entries.size(), 1u);
    EXPECT_EQ(s.customSales.value("Voucher"), 15);
    EXPECT_EQ(s.billCount, 9);
    EXPECT_EQ(s.voidCount, 2);
    EXPECT_EQ(s.pendingCount, 1);
    EXPECT_EQ(s.pendingTotal, 500);
    // 10 on the card bill and 5 on the split one, whose whole tip goes to card.
    EXPECT_EQ(s.cardTips, 15);
    EXPECT_EQ(s.tips, 15);
    EXPECT_EQ(s.vatCollected, 9);
    EXPECT_EQ(s.totalSales(), 665) << "the unknown partner's bill counts but in no kind";
    EXPECT_EQ(computeSessionSales(""), SessionSales());
    // Here the unknown partner's 90 does count: 665 + 90 = 755 for s1 and 1000 for s2, over 9 + 1
    // bills. The blank id adds nothing.
    EXPECT_EQ(liveSalesForSessions({"s1", "", "s2"}), (LiveSales{10, 1755}));
}

TEST_F(FiguresTest, ZReportFigures) {
    Bill dine = bill("W1", "s1", "Cash", 105);
    dine.vatInclusive = true;
    dine.cgst = 5;
    dine.dateTime = DateTime::now().addSeconds(-7200);
    BillItem tea;
    tea.name = "Tea";
    tea.price = 10;
    tea.quantity = 2;
    tea.parcelQty = 1;
    dine.items = {tea};
    Bill parcel = bill("W2", "s1", "Card", 50);
    parcel.orderType = "Parcel";
    parcel.discountAmount = 5;
    parcel.discountType = "loyalty";
    parcel.items = {tea};
    Bill pickup = bill("W3", "s1", "Cash", 30);
    pickup.orderType = "Delivery";
    pickup.isPickup = true;
    Bill delivery = bill("W4", "s1", "COD", 40);
    delivery.orderType = "Delivery";
    delivery.deliveryCharge = 10;
    Bill partner = bill("W5", "s1", "TalabatSettlement", 60);
    partner.orderType = "Delivery";
    partner.channel = "talabat";
    Bill voided = bill("W6", "s1", "Cash", 99);
    voided.isCancelled = true;
    for (const auto &b : {dine, parcel, pickup, delivery, partner, voided}) store(b);
    for (int i = 0; i < 6; ++i) {
        Bill many = bill(QString("X%1").arg(i), "s2", "Cash", 1);
        BillItem item;
        item.name = QString("Item %1").arg(i);
        item.price = 1;
        item.quantity = 1 + i;
        many.items = {item};
        store(many);
    }

    // The repeated id is counted once and the blank one skipped; otherwise invoiceCount would be
    // 10.
    const ZReportData z = computeZReportData({"s1", "s1", ""}, {}, {});
    EXPECT_EQ(z.invoiceCount, 5);
    EXPECT_EQ(z.dineInCount, 1);
    // The parcel and the delivery order marked as pickup; the partner's order is left to
    // partnerTotals.
    EXPECT_EQ(z.takeawayCount, 2);
    EXPECT_EQ(z.deliveryCount, 1);
    EXPECT_EQ(z.partnerTotals.value("talabat"), 60);
    EXPECT_EQ(z.cancelledCount, 1);
    EXPECT_EQ(z.cancelledTotal, 99);
    EXPECT_EQ(z.firstBillNumber, "W1");
    EXPECT_EQ(z.lastBillNumber, "W2") << "equal times: the bill met first";
    EXPECT_EQ(z.loyaltyCount, 1);
    EXPECT_EQ(z.discountedCount, 1);
    EXPECT_TRUE(z.mixedVatModes);
    // W1 includes 5 of tax, so 105 gives 100; W2 loses its discount of 5 and gives 45.
    EXPECT_DOUBLE_EQ(z.netSales, 100 + 45 + 30 + 40 + 60);
    // The average uses the bill totals before those deductions: 105 + 50 + 30 + 40 + 60 = 285.
    EXPECT_EQ(z.averageBill, 285.0 / 5);
    ASSERT_EQ(z.topItems.size(), 1u);
    // Two bills with two teas each, at 10 apiece; parcelQty adds nothing to quantity.
    EXPECT_EQ(z.topItems[0].qty, 4);
    EXPECT_EQ(z.topItems[0].amount, 40);

    // Six different items were sold, and the list stops at five.
    EXPECT_EQ(computeZReportData({"s2"}, {}, {}).topItems.size(), 5u);
    // With no session to report on, the average is 0 instead of a division by zero.
    const ZReportData none = computeZReportData({""}, {}, {});
    EXPECT_EQ(none.invoiceCount, 0);
    EXPECT_EQ(none.firstBillNumber, "-");
    EXPECT_EQ(none.averageBill, 0);
}

TEST_F(FiguresTest, MoneyOutOfThePeriodAndTheTillSpend) {
    const DateTime from = DateTime::now().addSeconds(-7200);
    const DateTime to = DateTime::now();
    Expense atFrom{"e1", "Milk", 40, "Dairy", "Cash", "", from, "s1"};
    Expense atTo{"e2", "Gas", 70, " ", "cash", "", to, ""};
    store(atFrom);
    store(atTo);
    PurchaseBill credit;
    credit.date = from.addSeconds(60);
    credit.paymentType = " Credit ";
    credit.grandTotal = 300;
    credit.vatTotal = 15;
    const ZReportData out = moneyOut(from, to, {credit});
    EXPECT_EQ(out.expenseCount, 1) << "at `from` inside, at `to` outside";
    EXPECT_EQ(out.expenseCash, 40);
    EXPECT_EQ(out.purchaseCredit, 300);
    EXPECT_EQ(out.purchaseCash, 0);
    EXPECT_EQ(out.purchaseInputVat, 15);
    // A period that ends before it starts gives an empty report.
    EXPECT_EQ(moneyOut(to, from, {credit}), ZReportData());

    AccountMovement in;
    in.amount = 100;
    in.direction = "in";
    in.tillSessionId = "s1";
    // The milk paid in cash from s1 is 40 and 100 came in: 40 - 100 = -60. The gas has no session
    // and is left out.
    EXPECT_EQ(tillSpendForSession("s1", {}, {in}).spend, -60);
}

TEST_F(FiguresTest, BillsOutsideTheCount) {
    Bill before = bill("b1", "s1", "Cash", 10);
    before.dateTime = DateTime::now().addSeconds(-600);
    Bill after = bill("b2", "s1", "Cash", 20);
    after.dateTime = DateTime::now().addSeconds(-60);
    Bill loose = bill("b3", "", "Cash", 5);
    loose.dateTime = DateTime::now().startOfDay();
    Bill yesterday = bill("b4", "", "Cash", 7);
    yesterday.dateTime = DateTime::now().startOfDay().addSeconds(-1);
    for (const auto &b : {before, after, loose, yesterday}) store(b);
    // The count is at 20:55: the bill of 20:50 is covered by it, the one of 20:59 is not.
    EXPECT_EQ(billsAfterCount("s1", DateTime::now().addSeconds(-300)), (BillTally{20, 1}));
    // Midnight itself belongs to today and one second earlier does not; bills with a session are
    // left out.
    EXPECT_EQ(unassignedBillsToday(std::nullopt), (BillTally{5, 1}));
    // A given time replaces midnight as the start, and the 00:00 bill falls before 20:59:30.
    EXPECT_EQ(unassignedBillsToday(DateTime::now().addSeconds(-30)), (BillTally{0, 0}));
}

}  // namespace
