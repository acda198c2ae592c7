/*
 * Checks how closed shifts are added up into one day record and how that record is stored,
 * repaired and shown. fromClosedSessions sums the shifts, withTillFrom fills in till figures that
 * a day lacks, and toSyntheticSession turns a day back into a single shift. The last test covers
 * the labels and money-out figures of the Z report. The day tests share a fixture with a fixed
 * clock, as closing times and missing dates are taken from it.
 */
#include "models/day_close.h"

#include "cloud/value/timestamp.h"
#include "core/utils/clock.h"
#include "models/map_read.h"

#include <gtest/gtest.h>

namespace {

CashSession shift(const QString &id, const DateTime &openedAt, double openingFloat) {
    CashSession s;
    s.sessionId = id;
    s.status = "closed";
    s.openedAt = openedAt;
    s.openingFloat = openingFloat;
    return s;
}

// Members are built in the order they are declared, so now must stay above clock, which is set
// from it.
class DayCloseTest : public ::testing::Test {
protected:
    const DateTime now = DateTime::local(2025, 3, 1, 23, 10);
    ScopedManualClock clock{now.microsecondsSinceEpoch()};
};

TEST_F(DayCloseTest, EmptyDayHasNoShiftsAndIsOpenedAndClosedNow) {
    const DayClose d = DayClose::fromClosedSessions({}, "Owner", "2025-03-01");
    EXPECT_EQ(d.shiftCount, 0);
    EXPECT_TRUE(d.shiftIds.isEmpty());
    EXPECT_EQ(d.totalSales, 0);
    EXPECT_TRUE(d.aggregatorSales.isEmpty());
    EXPECT_TRUE(d.customSales.isEmpty());
    EXPECT_EQ(d.openedAt, now);
    EXPECT_EQ(d.closedAt, now);
    EXPECT_EQ(d.note, "");
}

TEST_F(DayCloseTest, SumsShiftsInTheGivenOrder) {
    // The first shift opens later than the second, so the earliest opening time can be told apart
    // from the first one listed.
    CashSession a = shift("s1", DateTime::local(2025, 3, 1, 9), 200);
    a.aggregatorSales = {{"talabat", 50}};
    a.customSales = {{"Voucher", 5}};
    a.cashSales = 100.1;
    a.billCount = 3;
    a.paidIn = {{10, "x", {}}, {5, "y", {}}};
    a.tillExpenses = 40;
    a.variance = -2;
    CashSession b = shift("s2", DateTime::local(2025, 3, 1, 8), 150);
    b.aggregatorSales = {{"noon", 20}, {"talabat", 30}};
    b.cashSales = 0.2;
    b.billCount = 4;
    b.voidCount = 1;
    b.paidOut = {{7, "z", {}}};
    b.variance = 1.5;

    const DayClose d = DayClose::fromClosedSessions({a, b}, "Owner", "2025-03-01", "quiet day");
    EXPECT_EQ(d.shiftCount, 2);
    EXPECT_EQ(d.shiftIds, QStringList({"s1", "s2"}));
    using Entries = std::vector<std::pair<QString, double>>;
    // Comparing the entries themselves makes the order count: talabat is met first and totals 50 +
    // 30 = 80, then noon follows with 20.
    EXPECT_EQ(d.aggregatorSales.entries, (Entries{{"talabat", 80}, {"noon", 20}}));  // first-met order
    EXPECT_EQ(d.customSales, (KeyedAmounts<double>{{"Voucher", 5}}));
    EXPECT_EQ(d.openingFloat, 350);
    EXPECT_EQ(d.openedAt, DateTime::local(2025, 3, 1, 8));  // the earliest, not the first
    // Binary fractions do not add up exactly, so this sum is compared with a small allowance. The
    // other sums use values that binary holds exactly.
    EXPECT_DOUBLE_EQ(d.cashSales, 100.1 + 0.2);
    EXPECT_EQ(d.billCount, 7);
    EXPECT_EQ(d.voidCount, 1);
    // A day keeps totals instead of single movements, so the 10 and the 5 paid in become 15.
    EXPECT_EQ(d.paidInTotal, 15);
    EXPECT_EQ(d.paidOutTotal, 7);
    EXPECT_EQ(d.tillExpenses, 40);
    EXPECT_EQ(d.variance, -0.5);
    EXPECT_EQ(d.closedBy, "Owner");
    EXPECT_EQ(d.note, "quiet day");
    EXPECT_EQ(d.closedAt, now);
}

TEST_F(DayCloseTest, MapRoundTripAndReaderRules) {
    CashSession a = shift("s1", DateTime::local(2025, 3, 1, 9), 200);
    a.aggregatorSales = {{"talabat", 50}};
    a.totalSales = 999.5;
    a.tillSpend = 12;
    const DayClose d = DayClose::fromClosedSessions({a}, "Owner", "2025-03-01");
    const QVariantMap map = d.toMap();
    QStringList keys = DayClose::mapKeys();
    // As with the shift record, a change to the stored keys has to be matched here.
    EXPECT_EQ(keys.size(), 34);
    keys.sort();
    EXPECT_EQ(map.keys(), keys);
    EXPECT_EQ(map.value("closedAt").metaType(), QMetaType::fromType<cloud::Timestamp>());
    EXPECT_EQ(DayClose::fromMap(map), d);

    // The number given as date becomes text, 2.7 shifts are cut to 2, and shift ids that are not a
    // list read as none. Text in a money field or a flag in a count still throws.
    const DayClose loose = DayClose::fromMap({{"openedAt", "2025-03-01T08:00:00.000"},
                                              {"closedAt", qlonglong(1000)},
                                              {"shiftIds", "s1"},
                                              {"shiftCount", 2.7},
                                              {"date", 20250301}});
    EXPECT_EQ(loose.openedAt, now);  // text is no time for these records
    EXPECT_EQ(loose.closedAt, DateTime::fromMillisecondsSinceEpoch(1000));
    EXPECT_TRUE(loose.shiftIds.isEmpty());
    EXPECT_EQ(loose.shiftCount, 2);
    EXPECT_EQ(loose.date, "20250301");
    EXPECT_EQ(DayClose::fromMap({{"shiftIds", QVariantList{"a", 7}}}).shiftIds, QStringList({"a", "7"}));
    EXPECT_THROW(DayClose::fromMap({{"cashSales", "12"}}), MapReadError);
    EXPECT_THROW(DayClose::fromMap({{"billCount", true}}), MapReadError);
}

TEST_F(DayCloseTest, OldDayClosesTakeTheirTillFiguresFromTheShifts) {
    CashSession quiet = shift("s1", now, 0);
    CashSession spent = shift("s2", now, 0);
    spent.tillExpenses = 40;
    spent.tillSpend = 45;
    spent.tillCreditIn = 5;
    spent.tillPurchases = 10;

    const DayClose none;
    // If the shifts have no till figures either, the day comes back unchanged.
    EXPECT_EQ(none.withTillFrom({quiet}), none);

    // The filled spend agrees with its parts: 40 expenses + 10 purchases - 5 credit received = 45.
    const DayClose filled = none.withTillFrom({quiet, spent});
    EXPECT_EQ(filled.tillExpenses, 40);
    EXPECT_EQ(filled.tillSpend, 45);
    EXPECT_EQ(filled.tillCreditIn, 5);
    EXPECT_EQ(filled.tillPurchases, 10);
    EXPECT_EQ(filled.tillCreditOut, 0);

    DayClose tiny;
    tiny.tillSpend = -0.004;  // counts as no till figures
    EXPECT_EQ(tiny.withTillFrom({spent}).tillExpenses, 40);
    CashSession crumbs = shift("s3", now, 0);
    crumbs.tillExpenses = 0.004;
    // Amounts below half a hundredth count as nothing on the shift side too. The day is then
    // returned as it was, with its -0.004 still in place.
    EXPECT_EQ(tiny.withTillFrom({crumbs}), tiny);

    DayClose recorded;
    // One real till figure is enough to treat the day as recorded. Nothing is filled in then, so
    // expenses stay 0 although the shift has 40, and recorded figures are not mixed with summed
    // ones.
    recorded.tillCreditOut = 3;
    EXPECT_EQ(recorded.withTillFrom({spent}), recorded);
}

TEST_F(DayCloseTest, SyntheticShiftStandsForTheWholeDay) {
    DayClose d;
    d.date = "2025-03-01";
    d.openedAt = DateTime::local(2025, 3, 1, 8);
    d.closedAt = DateTime::local(2025, 3, 1, 23);
    d.openingFloat = 350;
    d.cashSales = 1000;
    d.aggregatorSales = {{"noon", 20}};
    d.billCount = 9;
    // A zero total must give no movement, whereas the 25 paid out becomes one movement dated at
    // the day's closing.
    d.paidInTotal = 0;
    d.paidOutTotal = 25;
    d.expectedCash = 1300;
    d.tillPurchases = 12;
    d.closedBy = "Owner";

    const CashSession s = d.toSyntheticSession();
    EXPECT_EQ(s.sessionId, "day-2025-03-01");
    EXPECT_EQ(s.status, "closed");
    EXPECT_EQ(s.cashierName, "All shifts");
    EXPECT_EQ(s.cashierId, "");
    EXPECT_EQ(s.shiftNumber, 0);
    EXPECT_EQ(s.effectiveCounterId(), "1");
    EXPECT_EQ(s.openedAt, d.openedAt);
    EXPECT_EQ(s.openingFloat, 350);
    EXPECT_EQ(s.cashSales, 1000);
    EXPECT_EQ(s.aggregatorSales, d.aggregatorSales);
    EXPECT_EQ(s.billCount, 9);
    EXPECT_TRUE(s.paidIn.empty());
    ASSERT_EQ(s.paidOut.size(), 1u);
    EXPECT_EQ(s.paidOut[0], (CashMovement{25, "Shifts", d.closedAt}));
    EXPECT_EQ(s.totalPaidOut(), 25);
    EXPECT_EQ(s.expectedCash, 1300);
    EXPECT_EQ(s.tillPurchases, 12);
    EXPECT_EQ(s.closedAt, d.closedAt);
    EXPECT_EQ(s.closedBy, "Owner");
    // A day holds no single count time, so the count fields stay at their empty values.
    EXPECT_FALSE(s.countedAt);
    EXPECT_EQ(s.tillSpendAtCount, 0);
}

TEST(ZReport, ShiftLabelsAndMoneyOut) {
    ZShiftRow row;
    row.shiftNumber = 2;
    row.cashierName = "Front";
    row.counterTag = "3";
    // The counter tag and the dot after it appear only when a tag is set. Without one the label
    // starts at the shift number.
    EXPECT_EQ(row.shiftLabel(), QString::fromUtf8("C3\u00B7S2 Front"));
    row.counterTag = "";
    EXPECT_EQ(row.shiftLabel(), "S2 Front");

    // A day without bills shows dashes for the bill numbers and an average of 0, so nothing needs
    // to divide by a zero count.
    ZReportData empty;
    EXPECT_EQ(empty.firstBillNumber, "-");
    EXPECT_EQ(empty.lastBillNumber, "-");
    EXPECT_EQ(empty.averageBill, 0);
    EXPECT_FALSE(empty.hasMoneyOut());
    ZReportData spent;
    spent.purchaseCount = 1;
    spent.purchaseCash = 30;
    spent.expenseCash = 12.5;
    EXPECT_TRUE(spent.hasMoneyOut());
    // Cash spent joins purchases and expenses, 30 + 12.5 = 42.5.
    EXPECT_EQ(spent.cashSpent(), 42.5);
}

}  // namespace
