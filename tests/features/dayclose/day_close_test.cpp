/*
 * Checks how closed shifts are gathered and filed as one day-close document, from the static
 * helpers up to whole runs against stored data. The fixture tests put shifts in the store, or
 * open, count and close one through the service, then close the day and compare the answer with
 * what is stored. The day can be filed once its shifts are closed.
 */
#include "cash_world.h"

using namespace cash_testing;

namespace {

class DayCloseTest : public CashWorld {
protected:
    // A shift opened `hoursAgo` and closed, as the cash screen leaves it.
    CashSession closedShift(const QString &id, double hoursAgo, const QString &counter = "1") {
        CashSession s = shift(id, counter);
        s.openedAt = DateTime::now().addSeconds(int64_t(-hoursAgo * 3600));
        put(kSessions + id, closing(s).toMap());
        return s;
    }
};

TEST(ShiftSetTag, HashesTheIdsInCodeUnitOrder) {
    // Pins the exact text, since the tag is part of the day close's document id: another hash
    // would give the same shifts a different id.
    EXPECT_EQ(CashSessionService::shiftSetTag(QStringList{"shift-b", "shift-a"}), "1elukn6");
    // Code-unit order puts "B" before "a", whatever a locale would say, and "10" before "9".
    EXPECT_EQ(CashSessionService::shiftSetTag(QStringList{"a", "B"}),
              CashSessionService::shiftSetTag(QStringList{"B", "a"}));
    EXPECT_EQ(CashSessionService::shiftSetTag(QStringList{"9", "10"}),
              CashSessionService::shiftSetTag(QStringList{"10", "9"}));
    EXPECT_NE(CashSessionService::shiftSetTag(QStringList{"a", "B"}),
              CashSessionService::shiftSetTag(QStringList{"a", "b"}));
}

using testing_support::ZoneScope;

TEST(ShiftWindows, SevenDaysBackToLocalMidnightAndFourteenDayKeys) {
    {
        ZoneScope zone("Asia/Dubai");
        const DateTime now = DateTime::local(2026, 3, 14, 1, 30);
        // 01:30 on the 14th less seven days is 01:30 on the 7th, cut back to midnight; in UTC that
        // is 20:00 on the 6th.
        EXPECT_EQ(CashSessionService::windowStart(now), DateTime::local(2026, 3, 7).toUtc());
        EXPECT_TRUE(CashSessionService::windowStart(now).isUtc());
        EXPECT_TRUE(DateTime::local(2026, 3, 6, 23, 0).isBefore(CashSessionService::windowStart(now)));
        // 21:00 UTC is 01:00 the next day at UTC+4, so the key must come from the local date.
        EXPECT_EQ(CashSessionService::localDateKey(DateTime::utc(2026, 3, 13, 21, 0)), "2026-03-14");
    }
    {
        // Across the spring change: seven times 24 hours back from 00:30 lands on the 22nd at 23:30.
        ZoneScope zone("Europe/London");
        const DateTime now = DateTime::local(2026, 3, 30, 0, 30);
        // The cut to midnight comes after the subtraction and gives the 22nd, where counting back
        // calendar days would give the 23rd.
        EXPECT_EQ(CashSessionService::windowStart(now), DateTime::local(2026, 3, 22).toUtc());
        EXPECT_EQ(CashSessionService::localDateKey(now.addSeconds(-14 * 86'400)), "2026-03-15");
    }
}

TEST_F(DayCloseTest, AShiftOpenedCountedClosedAndFiled) {
    const CashSession open = shift("s1");
    ASSERT_TRUE(run(cashSessions().openSession(open, false)));
    ASSERT_TRUE(run(cashSessions().recordMovement("s1", true, CashMovement{100, "change", DateTime::now()})));
    ASSERT_TRUE(run(cashSessions().recordCountedCash("s1", 1800, 0)));
    EXPECT_EQ(run(cashSessions().nextShiftNumber("1")), 2);
    EXPECT_EQ(run(cashSessions().closeDay(1, "Asha", "")), std::nullopt) << "a shift is still open";
    ASSERT_TRUE(run(cashSessions().closeSession(closing(open))));

    const auto day = run(cashSessions().closeDay(1, "Asha", "all good"));
    ASSERT_TRUE(day.has_value());
    const QString id = "2026-03-14-" + CashSessionService::shiftSetTag(QStringList{"s1"});
    ASSERT_TRUE(stored(kDayCloses + id));
    EXPECT_EQ(stored(kDayCloses + id)->value("shiftIds").toList(), QVariantList({"s1"}));
    EXPECT_EQ(day->closedBy, "Asha");
    EXPECT_EQ(run(cashSessions().nextShiftNumber("1")), 1) << "numbering starts again after the close";
    // The shift filed above is no longer on offer, so a second close has no shifts to take.
    EXPECT_EQ(run(cashSessions().closeDay(1, "Asha", "")), std::nullopt) << "nothing left to file";
    EXPECT_EQ(run(cashSessions().getLastClosingFloat(QString("1"))), std::optional<double>(300));
}

TEST_F(DayCloseTest, TwoTillsClosingTheSameShiftsWriteOneDocument) {
    closedShift("b", 5);
    closedShift("a", 3, "2");
    use(first);
    auto x = start(cashSessions().closeDay(2, "Asha", ""));
    use(second);
    // Both closes are under way before settle() lets them finish.
    auto y = start(cashSessions().closeDay(2, "Ravi", ""));
    settle();
    // The outer optional tells that the call has finished, the inner one that it filed a day.
    ASSERT_TRUE(x->has_value() && y->has_value());
    ASSERT_TRUE(x->value() && y->value());
    EXPECT_EQ(x->value()->shiftIds, y->value()->shiftIds);
    // Both tills derive the same id from the same shifts, so the second write lands on the first
    // one's document.
    EXPECT_EQ(run(first.db.collection("restaurants/u1/day_closes").get()).size(), 1u);
}

TEST_F(DayCloseTest, AnUnreadableDayCloseListFilesNothing) {
    closedShift("a", 3);
    // Without this list the service cannot tell which shifts are already filed, so it offers none
    // instead of filing one twice.
    refuseReadsOf("day_closes");
    EXPECT_TRUE(run(cashSessions().getTodaysClosedSessions(DateTime::now())).empty());
    EXPECT_EQ(run(cashSessions().closeDay(1, "Asha", "")), std::nullopt);
    EXPECT_TRUE(log.contains("[CashSession] getTodaysClosedSessions failed: permission-denied"));
    EXPECT_EQ(run(cashSessions().nextShiftNumber("1")), 2) << "the shift number stays lenient";
}

TEST_F(DayCloseTest, TheWindowReachesBackToLocalMidnightSevenDaysAgo) {
    auto at = [&](const QString &id, const DateTime &openedAt) {
        CashSession s = shift(id);
        s.openedAt = openedAt;
        put(kSessions + id, closing(s).toMap());
    };
    at("outside", DateTime::local(2026, 3, 6, 23, 0));
    // Exactly on the start of the window, which is inclusive; the other shift is an hour too
    // early.
    at("inside", DateTime::local(2026, 3, 7, 0, 0));
    const auto closed = run(cashSessions().getTodaysClosedSessions(DateTime::now()));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].sessionId, "inside");
    EXPECT_EQ(run(cashSessions().nextShiftNumber(" ")), 2);
    const auto day = run(cashSessions().closeDay(1, "Asha", ""));
    ASSERT_TRUE(day);
    EXPECT_EQ(day->date, "2026-03-07") << "the date of the earliest opening, not of the close";
}

TEST_F(DayCloseTest, TheLastClosingFloatIsTheNewestClosedShifts) {
    closedShift("old", 30);
    CashSession zero = shift("zero");
    zero.openedAt = DateTime::now().addSeconds(-3600);
    put(kSessions + "zero", closing(zero, 0).toMap());
    // The newest shift decides even with a float of 0: the answer is empty and does not fall back
    // to the older shift's 300.
    EXPECT_EQ(run(cashSessions().getLastClosingFloat(std::nullopt)), std::nullopt);
    closedShift("c2", 0.5, "2");
    EXPECT_EQ(run(cashSessions().getLastClosingFloat(QString("2"))), std::optional<double>(300));
    EXPECT_EQ(run(cashSessions().getLastClosingFloat(QString("1"))), std::nullopt);
}

}  // namespace
