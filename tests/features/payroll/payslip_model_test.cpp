/*
 * Checks the payslip worked out from a staff member, a date range, attendance marks and payments,
 * both as the fields of a slip and as plain statement text. Small builders make the input, the
 * model turns it into text with the region's currency, and the tests compare that text exactly.
 * Two sums run side by side: the range totals count the marks and payments dated inside the range,
 * while the position also takes in those outside it.
 */
#include "core/region/region_config.h"
#include "features/payroll/payslip_model.h"

#include <gtest/gtest.h>

namespace {

using namespace features::payroll;

// A monthly salary of 30,000 is worth 1,000 for a present day and 500 for a half day in these
// tests; with type daily the amount is itself the day's pay.
StaffMember ravi(double salary = 30000, const QString &type = "monthly") {
    StaffMember m;
    m.id = "s1";
    m.name = "Ravi";
    m.designation = "Chef";
    m.mobile = "9876543210";
    m.salaryAmount = salary;
    m.salaryType = type;
    return m;
}

PayrollRepository::AttendancePtr mark(int month, int day, const QString &status) {
    auto r = std::make_shared<AttendanceRecord>();
    r->staffId = "s1";
    r->date = DateTime::local(2025, month, day);
    // The id is built from the date, so the date has to be set first.
    r->id = AttendanceRecord::idFor("s1", r->date);
    r->status = status;
    return r;
}

PayrollRepository::PaymentPtr paid(const DateTime &at, double amount, const QString &type = "salary",
                                   const QString &note = "") {
    auto p = std::make_shared<SalaryPayment>();
    // Time and type together make the id, so two payments at the same moment need different types
    // to be told apart.
    p->id = at.toIso8601String() + type;
    p->staffId = "s1";
    p->amount = amount;
    p->dateTime = at;
    p->type = type;
    p->note = note;
    return p;
}

// Monday 2 to Thursday 5 June 2025: three present days, a half day, one salary of 2,000.
PayslipInput juneWeek() {
    // The mark of 30 May lies before the range: it adds nothing to the range totals but does count
    // in the position.
    return PayslipInput{ravi(),
                        {QDate(2025, 6, 2), QDate(2025, 6, 5)},
                        {mark(6, 2, "present"), mark(6, 3, "half"), mark(6, 4, "present"), mark(6, 5, "present"),
                         mark(5, 30, "present")},
                        {paid(DateTime::local(2025, 6, 4, 18, 30), 2000, "salary", "June")}};
}

TEST(Payslip, ARangeOfMarksAndAPaymentInIndia) {
    const Payslip slip = payslipOf(juneWeek(), RegionConfig::india());
    EXPECT_EQ(slip.roleLine, "Chef  ·  ₹30,000 / monthly");
    EXPECT_EQ(slip.rangeLine, "2 Jun – 5 Jun 2025  ·  3.5 days present");
    ASSERT_EQ(slip.days.size(), 4u);
    EXPECT_EQ(slip.days[0].date, "2 Jun (Mon)");
    EXPECT_EQ(slip.days[0].badge, "PRESENT");
    EXPECT_EQ(slip.days[0].amountText, "₹1,000");
    EXPECT_EQ(slip.days[1].badge, "HALF DAY");
    EXPECT_EQ(slip.days[1].amountText, "₹500");
    ASSERT_EQ(slip.days[2].payments.size(), 1u);
    EXPECT_EQ(slip.days[2].payments[0].label, "Salary paid");
    EXPECT_EQ(slip.days[2].payments[0].amount, "-₹2,000");
    // Three days at 1,000 and a half day at 500 earn 3,500; less the 2,000 paid, 1,500 is left,
    // and the pay button asks for the same sum.
    EXPECT_EQ(slip.totalsLine, "Earned ₹3,500  \u2212  Paid ₹2,000");
    EXPECT_EQ(slip.totalsRight, "To pay ₹1,500");
    EXPECT_EQ(slip.payButton, "PAY ₹1,500 FOR THIS PERIOD");
    // All time: 4.5 days (the May mark too) at 1,000, less the 2,000 paid.
    EXPECT_EQ(slip.positionLabel, "PENDING");
    EXPECT_EQ(slip.positionAmount, "₹2,500");
    EXPECT_EQ(slip.positionLine, "Earned ₹4,500  \u2212  Paid ₹2,000  ·  4.5 days present");
}

TEST(Payslip, TheStatementLinesExactly) {
    // The statement writes amounts without digit grouping, ₹1000 where the slip has ₹1,000, and
    // puts a payment on an indented line beneath its day.
    EXPECT_EQ(statementText(juneWeek(), RegionConfig::india()),
              "🧾 Salary statement — Ravi\n"
              "2 Jun – 5 Jun 2025\n"
              "----------------\n"
              "2 Jun (Mon) — Present — ₹1000\n"
              "3 Jun (Tue) — Half day — ₹500\n"
              "4 Jun (Wed) — Present — ₹1000\n"
              "   Salary paid: -₹2000\n"
              "5 Jun (Thu) — Present — ₹1000\n"
              "----------------\n"
              "Earned: ₹3500\n"
              "Paid: ₹2000\n"
              "Balance to pay: ₹1500\n"
              "- Zerbano POS");

    // The UAE's symbol keeps its blank; amounts are whole, halves away from zero; an absent
    // day and a day without a mark read 0; an overpaid range is settled.
    PayslipInput in{ravi(135, "daily"),
                    {QDate(2025, 6, 6), QDate(2025, 6, 8)},
                    {mark(6, 6, "half"), mark(6, 7, "absent")},
                    {paid(DateTime::local(2025, 6, 8, 9), 100, "advance")}};
    // Half of 135 is 67.5, written as 68. With 100 paid against it the balance is below zero, and
    // the closing line reads settled without naming the excess.
    EXPECT_EQ(statementText(in, RegionConfig::uae()),
              "🧾 Salary statement — Ravi\n"
              "6 Jun – 8 Jun 2025\n"
              "----------------\n"
              "6 Jun (Fri) — Half day — AED 68\n"
              "7 Jun (Sat) — Absent — AED 0\n"
              "8 Jun (Sun) — Not marked — AED 0\n"
              "   Advance given: -AED 100\n"
              "----------------\n"
              "Earned: AED 68\n"
              "Paid: AED 100\n"
              "Settled ✅\n"
              "- Zerbano POS");
}

TEST(Payslip, TheRangeBalanceThresholds) {
    // One present day at 1,000 is set against each payment. A remainder of 0.004 counts as
    // settled, while 0.006 too much already rounds to a hundredth and shows as extra. The pay
    // button exists only in the case with 500 still due.
    struct Case {
        double paidAmount;
        QString right;
        bool payButton;
    } cases[] = {
        {999.996, "Settled", false},         // 0.004 still due
        {1000.006, "Extra AED 0.01", false},  // 0.006 paid ahead
        {1000, "Settled", false},
        {500, "To pay AED 500.00", true},
    };
    for (const Case &c : cases) {
        PayslipInput in{ravi(1000, "daily"),
                        {QDate(2025, 6, 2), QDate(2025, 6, 2)},
                        {mark(6, 2, "present")},
                        {paid(DateTime::local(2025, 6, 2, 20), c.paidAmount)}};
        const Payslip slip = payslipOf(in, RegionConfig::uae());
        EXPECT_EQ(slip.totalsRight, c.right) << c.paidAmount;
        EXPECT_EQ(slip.payButton.has_value(), c.payButton) << c.paidAmount;
    }
}

TEST(Payslip, PaymentsCountByTheirDayWithinTheRange) {
    // The amounts are different powers of ten, so the sum tells which payments were counted: 10 +
    // 100 + 10,000 from 2 and 8 June, without the 1 from a second before the range and the 1,000
    // from the midnight after it.
    PayslipInput in{ravi(),
                    {QDate(2025, 6, 2), QDate(2025, 6, 8)},
                    {},
                    {paid(DateTime::local(2025, 6, 1, 23, 59, 59), 1), paid(DateTime::local(2025, 6, 2), 10),
                     paid(DateTime::local(2025, 6, 8, 23, 59), 100), paid(DateTime::local(2025, 6, 9), 1000),
                     paid(DateTime::local(2025, 6, 8, 8), 10000, "advance")}};
    const Payslip slip = payslipOf(in, RegionConfig::india());
    EXPECT_EQ(slip.rangePaid, 10110);
    ASSERT_EQ(slip.days.size(), 7u);
    EXPECT_EQ(slip.days.front().payments.size(), 1u);
    ASSERT_EQ(slip.days.back().payments.size(), 2u);  // newest first
    EXPECT_EQ(slip.days.back().payments[0].amount, "-₹100");
    EXPECT_EQ(slip.days.back().payments[1].label, "Advance given");
    // No salary: nothing is earned and no day is counted, whatever the marks.
    in.member.salaryAmount = 0;
    // The mark falls on the second day of the range, so it is the salary of 0 that keeps that
    // day's amount and the day count at 0.
    in.marks = {mark(6, 3, "present")};
    const Payslip unpaid = payslipOf(in, RegionConfig::india());
    EXPECT_EQ(unpaid.rangeLine, "2 Jun – 8 Jun 2025  ·  0 days present");
    EXPECT_EQ(unpaid.days[1].amountText, "₹0");
    EXPECT_EQ(unpaid.roleLine, "Chef  ·  No salary set");
}

TEST(Payslip, TheHistoryShowsTheBalanceAfterEachPaymentNewestFirst) {
    // The balance after a payment takes the marks up to and including that payment's day, less
    // what was paid by then. The payment at 9:00 on 2 June already has that day's 1,000 to set
    // against it, and the mark of 6 June enters neither line.
    PayslipInput in{ravi(),
                    {QDate(2025, 6, 2), QDate(2025, 6, 8)},
                    {mark(6, 2, "present"), mark(6, 3, "present"), mark(6, 4, "present"), mark(6, 6, "present")},
                    {paid(DateTime::local(2025, 6, 4, 19), 2000, "salary", "Week one"),
                     paid(DateTime::local(2025, 6, 2, 9), 500, "advance", "Rent")}};
    const Payslip slip = payslipOf(in, RegionConfig::india());
    ASSERT_EQ(slip.history.size(), 2u);
    EXPECT_EQ(slip.history[0].title, "Salary  ·  4 Jun 2025");
    EXPECT_EQ(slip.history[0].detail, "Balance ₹500 after · Week one");  // 3,000 − 2,500
    EXPECT_EQ(slip.history[1].title, "Advance  ·  2 Jun 2025");
    EXPECT_EQ(slip.history[1].detail, "Balance ₹500 after · Rent");  // 1,000 − 500
    // Added last but dated latest, so it leads the history. By 5 June 3,000 is earned and 4,500
    // paid, which is 1,500 ahead; the position also counts the mark of 6 June, so it is only 500
    // ahead.
    in.payments.push_back(paid(DateTime::local(2025, 6, 5, 9), 2000, "advance", "Ignored"));
    const Payslip ahead = payslipOf(in, RegionConfig::india());
    EXPECT_EQ(ahead.history[0].detail, "Advance ₹1,500 after");  // no note below 0
    EXPECT_EQ(ahead.positionLabel, "ADVANCE OUTSTANDING");
    EXPECT_EQ(ahead.positionAmount, "₹500");
    // History entries come from payments, so without payments the list is empty.
    EXPECT_TRUE(payslipOf({ravi(), {QDate(2025, 6, 2), QDate(2025, 6, 2)}, {}, {}}, RegionConfig::india())
                    .history.empty());
}

}  // namespace
