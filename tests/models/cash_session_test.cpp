/*
 * Checks a shift record's map form, its tolerance of odd stored values, its cash arithmetic and
 * its partial copy. The filled shift from closedShift feeds the round trip and copy tests, while
 * the reader tests pass small hand-made maps to fromMap. Where a missing or unusable opening time
 * falls back to the present, a manual clock must be in place before fromMap runs, so that the
 * expected value is exact. The arithmetic tests set just the fields they need and leave the rest
 * at their defaults.
 */
#include "models/cash_session.h"

#include "cloud/value/timestamp.h"
#include "core/utils/clock.h"
#include "models/map_read.h"

#include <gtest/gtest.h>

namespace {

// Wraps the time in the variant type that toMap uses for openedAt, so the reader is given the same
// form as a written record.
QVariant stamp(const DateTime &d) {
    return QVariant::fromValue(cloud::Timestamp::fromDateTime(d));
}

// Nearly every field gets a value unlike its default, so a field dropped by toMap, fromMap or
// copyWith makes the comparison fail. The 120 ms in openedAt would expose a form that kept whole
// seconds.
CashSession closedShift() {
    CashSession s;
    s.sessionId = "3f1c";
    s.status = "closed";
    s.cashierId = "staff-1";
    s.cashierName = "Front";
    s.openedBy = "uid-1";
    s.openedAt = DateTime::local(2025, 3, 1, 9, 0, 0, 120);
    s.openingFloat = 200;
    s.shiftNumber = 2;
    s.counterId = "3";
    s.appVersion = "2.5.38";
    s.cashierRole = "cashier";
    s.cashSales = 1520.5;
    s.cardSales = 800;
    s.upiSales = 300.25;
    s.codSales = 40;
    s.creditSales = 60;
    s.aggregatorSales = {{"talabat", 120}, {"noon", 35.5}};
    s.customSales = {{"Voucher", 50}};
    s.discounts = 25;
    s.cashRefunds = 10;
    s.totalSales = 2855.25;
    s.vatCollected = 135.96;
    s.billCount = 42;
    s.voidCount = 1;
    s.tips = 30;
    s.cardTips = 10;
    s.paidIn = {{50, "Change", DateTime::local(2025, 3, 1, 10)}};
    s.paidOut = {{8, "Milk", DateTime::local(2025, 3, 1, 11)}, {2, "Ice", DateTime::local(2025, 3, 1, 12)}};
    s.expectedCash = 1700;
    s.countedCash = 1695;
    s.variance = -5;
    s.closingFloat = 200;
    s.closedAt = DateTime::local(2025, 3, 1, 17, 30);
    s.closedBy = "Front";
    s.note = "ok";
    s.countedAt = DateTime::local(2025, 3, 1, 17, 20);
    s.tillSpend = 55;
    s.tillExpenses = 40;
    s.tillPurchases = 20;
    s.tillCreditIn = 5;
    s.tillCreditOut = 0;
    s.tillSpendAtCount = 55;
    return s;
}

TEST(CashSession, MapRoundTripKeepsEveryField) {
    const CashSession s = closedShift();
    const QVariantMap map = s.toMap();
    QStringList keys = CashSession::mapKeys();
    // The count is pinned, so adding or removing a stored key means changing this number too. The
    // sort below is needed because QVariantMap hands out its keys in ascending order.
    EXPECT_EQ(keys.size(), 42);
    keys.sort();
    EXPECT_EQ(map.keys(), keys);
    EXPECT_EQ(map.value("openedAt").metaType(), QMetaType::fromType<cloud::Timestamp>());
    EXPECT_EQ(map.value("shiftNumber").typeId(), QMetaType::LongLong);
    EXPECT_EQ(map.value("paidOut").toList().size(), 2);
    EXPECT_EQ(CashSession::fromMap(map), s);

    // An unset time is still written, as a null under its key, and reads back as unset. The key
    // set therefore stays the same for open and closed shifts.
    CashSession open = s;
    open.closedAt.reset();
    open.countedAt.reset();
    const QVariantMap openMap = open.toMap();
    EXPECT_TRUE(openMap.contains("closedAt"));
    EXPECT_TRUE(openMap.value("closedAt").isNull());
    EXPECT_TRUE(openMap.value("countedAt").isNull());
    EXPECT_EQ(CashSession::fromMap(openMap), open);
}

TEST(CashSession, SparseDocumentReadsAsAnOpenShiftOpenedNow) {
    const DateTime now = DateTime::local(2025, 3, 2, 8, 15);
    // The clock takes microseconds and must outlive the fromMap call, which uses it for the
    // missing openedAt.
    ScopedManualClock clock(now.microsecondsSinceEpoch());
    const CashSession s = CashSession::fromMap({{"sessionId", "abc"}});
    EXPECT_EQ(s.sessionId, "abc");
    EXPECT_EQ(s.status, "open");
    EXPECT_EQ(s.openedAt, now);
    EXPECT_EQ(s.effectiveCounterId(), "1");
    EXPECT_EQ(s.cashSales, 0);
    EXPECT_TRUE(s.paidIn.empty());
    EXPECT_FALSE(s.closedAt);
    EXPECT_FALSE(s.countedAt);
}

TEST(CashSession, ReaderTakesTimesInThreeFormsAndNothingElse) {
    const DateTime now = DateTime::local(2025, 3, 2, 8, 15);
    ScopedManualClock clock(now.microsecondsSinceEpoch());
    const DateTime when = DateTime::local(2025, 3, 1, 9, 30, 0, 250);
    struct Case {
        const char *what;
        QVariant stored;
        DateTime expected;
    };
    // Numbers count as epoch milliseconds only when whole: a double ending in .5 is refused, while
    // the same figure without the fraction is taken. Text is refused even though it spells the
    // same moment as the others.
    const Case cases[] = {
        {"cloud timestamp", stamp(when), when},
        {"date-time value", QVariant::fromValue(when), when},
        {"epoch milliseconds", QVariant(qlonglong(when.millisecondsSinceEpoch())), when},
        {"ISO text", QVariant("2025-03-01T09:30:00.250"), now},
        {"flag", QVariant(true), now},
        {"fractional milliseconds", QVariant(double(when.millisecondsSinceEpoch()) + 0.5), now},
        {"whole milliseconds held as a double", QVariant(double(when.millisecondsSinceEpoch())), when},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CashSession::fromMap({{"openedAt", c.stored}}).openedAt, c.expected) << c.what;
        const auto closed = CashSession::fromMap({{"closedAt", c.stored}}).closedAt;
        // An expected value of now marks a refused form. For openedAt that means the clock's time,
        // but the optional closedAt stays empty, which value_or turns into a default DateTime for
        // the comparison. This works because when and now differ.
        EXPECT_EQ(closed.value_or(DateTime()), c.expected == now ? DateTime() : c.expected) << c.what;
    }
}

TEST(CashSession, ReaderToleranceAndStrictness) {
    // Numbers are accepted for text fields, fractions are cut from whole-number fields, and a
    // container of the wrong kind reads as empty. A null amount drops its entry, so noon is absent
    // rather than zero.
    const CashSession s = CashSession::fromMap({
        {"shiftNumber", 3.9},
        {"counterId", 2},
        {"cashierName", 12.5},
        {"cashSales", 100},
        {"aggregatorSales", QVariantMap{{"talabat", 120}, {"noon", QVariant::fromValue(nullptr)}}},
        {"customSales", "not a map"},
        {"paidIn", QVariantList{QVariantMap{{"amount", 10}, {"reason", "Change"}}, 5,
                                QVariantMap{{"amount", 2.5}, {"at", qlonglong(1000)}}}},
        {"paidOut", "not a list"},
    });
    EXPECT_EQ(s.shiftNumber, 3);
    EXPECT_EQ(s.counterId, "2");
    EXPECT_EQ(s.cashierName, "12.5");
    EXPECT_EQ(s.cashSales, 100.0);
    EXPECT_EQ(s.aggregatorSales, (KeyedAmounts<double>{{"talabat", 120.0}}));
    EXPECT_TRUE(s.customSales.isEmpty());
    // Three items went in, and the bare 5 is skipped because it is not a map.
    ASSERT_EQ(s.paidIn.size(), 2u);
    EXPECT_EQ(s.paidIn[0].at, DateTime::fromMillisecondsSinceEpoch(0));  // no time: the epoch
    EXPECT_EQ(s.paidIn[1].at, DateTime::fromMillisecondsSinceEpoch(1000));
    EXPECT_TRUE(s.paidOut.empty());
    EXPECT_EQ(s.totalPaidIn(), 12.5);

    // Text is not converted for a numeric field, even when it spells a number. The same holds
    // inside nested maps and lists, where one bad amount makes the whole read throw.
    for (const QVariantMap &bad : {QVariantMap{{"billCount", "12"}}, QVariantMap{{"cashSales", "100"}},
                                   QVariantMap{{"aggregatorSales", QVariantMap{{"noon", "5"}}}},
                                   QVariantMap{{"paidIn", QVariantList{QVariantMap{{"amount", "5"}}}}}})
        EXPECT_THROW(CashSession::fromMap(bad), MapReadError) << bad.firstKey().toStdString();
}

TEST(CashSession, CounterAndExpectedCash) {
    // The counter id is trimmed, and a blank one falls back to "1".
    for (auto [stored, effective] : {std::pair{"   ", "1"}, std::pair{"2 ", "2"}, std::pair{"", "1"}}) {
        CashSession s;
        s.counterId = stored;
        EXPECT_EQ(s.effectiveCounterId(), effective);
    }
    CashSession s;
    s.openingFloat = 50;
    s.cashSales = 999;  // the stored figure is not used; the caller passes the live one
    s.tillSpend = 999;
    s.paidIn = {{10, "a", {}}, {5, "b", {}}};
    s.paidOut = {{8, "c", {}}};
    // 50 float + 100 live cash sales + 15 paid in - 8 paid out - 20 live till spend = 137. Refunds
    // of 7 then bring it to 130.
    EXPECT_EQ(s.expectedCashNow(100, 20), 137);
    s.cashRefunds = 7;
    EXPECT_EQ(s.expectedCashNow(100, 20), 130);
}

TEST(CashSession, DrawerLinesShowPartsAndTheUnexplainedRest) {
    // Credit out comes before credit in among the parameters, so take care when adding a row.
    auto lines = [](double spend, double expenses, double purchases, double creditOut, double creditIn) {
        CashSession s;
        s.tillSpend = spend;
        s.tillExpenses = expenses;
        s.tillPurchases = purchases;
        s.tillCreditOut = creditOut;
        s.tillCreditIn = creditIn;
        return s.tillDrawerLines();
    };
    using L = std::vector<DrawerLine>;
    // The parts explain the spend in full: 20 - 5 = 15, so no remainder line follows. The 0.004
    // purchase is too small to get a line.
    EXPECT_EQ(lines(15, 20, 0.004, 0, 5), (L{{20, "- Expenses (till)"}, {5, "+ Credit received"}}));
    EXPECT_EQ(lines(-30, 0, 0, 0, 0), (L{{30, "+ Received into till"}}));
    EXPECT_EQ(lines(45, 0, 0, 0, 0), (L{{45, "- Paid from till"}}));
    EXPECT_EQ(lines(75, 40, 20, 15, 0),
              (L{{40, "- Expenses (till)"}, {20, "- Purchases (till)"}, {15, "- Credit paid"}}));
    // The parts add up to 60 of 70, and the remaining 10 gets its own line. With no parts at all,
    // the whole spend is the remainder, and its sign picks "Paid from till" or "Received into
    // till".
    EXPECT_EQ(lines(70, 40, 20, 0, 0),
              (L{{40, "- Expenses (till)"}, {20, "- Purchases (till)"}, {10, "- Paid from till"}}));
    EXPECT_EQ(lines(0, -12, 0, 0, 0), (L{{12, "- Expenses (till)"}, {12, "- Paid from till"}}));
    EXPECT_TRUE(lines(0, 0, 0, 0, 0).empty());
}

TEST(CashSession, CopyReplacesCloseFiguresOnly) {
    // Just the status changes here, so the copy still holds the count time and refunds that are
    // compared further down.
    const CashSession open = closedShift().copyWith({.status = QString("open")});
    EXPECT_EQ(open.status, "open");
    const CashSession closed = open.copyWith({.status = QString("closed"),
                                              .cashSales = 10.0,
                                              .closedAt = DateTime::local(2025, 3, 1, 18),
                                              .tillCreditOut = 3.0});
    EXPECT_EQ(closed.cashSales, 10);
    EXPECT_EQ(closed.closedAt, DateTime::local(2025, 3, 1, 18));
    EXPECT_EQ(closed.tillCreditOut, 3);
    EXPECT_EQ(closed.paidIn, open.paidIn);
    EXPECT_EQ(closed.countedAt, open.countedAt);
    EXPECT_EQ(closed.cashRefunds, open.cashRefunds);
    // An empty set of changes must give an equal copy, since a field left out means keep the old
    // value.
    EXPECT_EQ(open.copyWith({}), open);
}

}  // namespace
