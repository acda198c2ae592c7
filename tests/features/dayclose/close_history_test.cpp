/*
 * Checks how the cash session service reads back closed shifts and filed days, and how a day's
 * report is put together from them. Each test writes documents straight into the engine, some of
 * them deliberately unreadable, then runs one of the service's load calls and compares the rows.
 * Refused queries must give an empty list and a log line instead of an error. The last test passes
 * the loaded shifts on to the report.
 */
#include "features/dayclose/close_history.h"
#include "cash_world.h"
#include "features/dayclose/session_figures.h"
#include "support/local_boxes.h"

using namespace cash_testing;
using namespace features::dayclose;

namespace {

class CloseHistoryTest : public CashWorld {
protected:
    // A larger hoursAgo gives an older shift, so tests control the sort order through it alone.
    CashSession closedShift(const QString &id, int hoursAgo, const QString &status = "closed") {
        CashSession s = shift(id);
        s.openedAt = DateTime::now().addSeconds(-int64_t(hoursAgo) * 3600);
        s.status = status;
        s.totalSales = 100;
        return s;
    }
    // The date text is set apart from closedAt, so two closes can share one date and differ only
    // in their closing hour.
    DayClose day(const QString &date, int closedHour, QStringList ids) {
        DayClose d;
        d.date = date;
        d.shiftIds = ids;
        d.shiftCount = ids.size();
        d.openedAt = DateTime::local(2026, 3, 10, 9, 0);
        d.closedAt = DateTime::local(2026, 3, 14, closedHour, 0);
        return d;
    }
    testing_support::LocalBoxes boxes;  // the report figures read the device's bills
};

TEST_F(CloseHistoryTest, ZHistoryKeepsTheClosedShiftsAmongTheSixtyLatest) {
    // Every twelfth shift is open: s0, s12, s24, s36 and s48 fall within the 60 latest, which
    // leaves 60 - 5 = 55 rows. The open ones use up places in the 60 and are not replaced by older
    // closed shifts.
    for (int i = 0; i < 65; ++i)
        put(kSessions + QString("s%1").arg(i),
            closedShift(QString("s%1").arg(i), i, i % 12 == 0 ? "open" : "closed").toMap());
    put(kSessions + "broken", {{"openingFloat", "lots"}});
    const std::vector<CashSession> rows = run(cashSessions().loadZHistory());
    // The 60 latest are s0..s59 (the unreadable one sorts by its missing openedAt): 5 open among them.
    ASSERT_EQ(rows.size(), 55u);
    // s0 is the newest but open, so the list starts at s1.
    EXPECT_EQ(rows.front().sessionId, "s1");
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_TRUE(rows[i - 1].openedAt.isAfter(rows[i].openedAt));
}

TEST_F(CloseHistoryTest, DayClosesNewestDateFirstAndTheLaterCloseOfOneDateFirst) {
    put(kDayCloses + "a", day("2026-03-13", 22, {"x"}).toMap());
    put(kDayCloses + "b", day("2026-03-14", 18, {"y"}).toMap());
    // Stored after "b" with the same date but closed at 23:00 instead of 18:00, so it must come
    // first.
    put(kDayCloses + "c", day("2026-03-14", 23, {"z"}).toMap());
    put(kDayCloses + "bad", {{"shiftCount", "many"}});
    const std::vector<DayClose> rows = run(cashSessions().loadDayCloseHistory());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].shiftIds, QStringList{"z"});
    EXPECT_EQ(rows[1].shiftIds, QStringList{"y"});
    EXPECT_EQ(rows[2].shiftIds, QStringList{"x"});
}

TEST_F(CloseHistoryTest, AFailedQueryLogsAndListsNothing) {
    put(kDayCloses + "a", day("2026-03-13", 22, {"x"}).toMap());
    put(kSessions + "s1", closedShift("s1", 1).toMap());
    refuseReadsOf("day_closes");
    EXPECT_TRUE(run(cashSessions().loadDayCloseHistory()).empty());
    EXPECT_TRUE(log.contains("[DayCloseHistory] load failed: "));
    refuseReadsOf("cash_sessions");
    EXPECT_TRUE(run(cashSessions().loadZHistory()).empty());
    EXPECT_TRUE(log.contains("[ZHistory] load failed: "));
}

TEST_F(CloseHistoryTest, ADaysShiftsAreReadTogetherAndTheMissingOnesLeftOut) {
    CashSession a = closedShift("a", 5);
    a.tillExpenses = 40;
    a.tillSpend = 40;
    put(kSessions + "a", a.toMap());
    put(kSessions + "broken", {{"openingFloat", "lots"}});
    // Three ids are asked for and one shift comes back: "missing" has no document and "broken"
    // holds text where a number belongs. Neither may fail the whole read.
    const std::vector<CashSession> shifts = run(cashSessions().loadShifts({"a", "missing", "broken"}));
    ASSERT_EQ(shifts.size(), 1u);
    EXPECT_EQ(shifts[0].sessionId, "a");
    EXPECT_TRUE(run(cashSessions().loadShifts({})).empty());

    // The day's report takes its till figures from the shifts read, and spans 24 hours from its date.
    DayClose d = day("2026-03-14", 23, {"a", "missing"});
    d.billCount = 7;
    d.codSales = 12;
    const ZReportInputs in = dayReport(d, shifts, {});
    EXPECT_TRUE(in.isDayReport);
    // The count comes from the day, which names two shifts, although one could be read.
    EXPECT_EQ(in.shiftCount, 2);
    EXPECT_EQ(in.session.billCount, 7);
    EXPECT_EQ(in.session.codSales, 12);
    EXPECT_EQ(in.session.sessionId, "day-2026-03-14");
    // Till expenses were set on shift "a" and not on the day, so 40 shows that the shifts were
    // used.
    EXPECT_EQ(in.session.tillExpenses, 40);
}

}  // namespace
