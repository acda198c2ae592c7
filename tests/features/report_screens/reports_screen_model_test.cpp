/*
 * Checks the plain functions behind the Reports screen, with no widget built: which sections are
 * offered, how periods, shifts and the business day are worded, and how shares round. The tests
 * pass in flags, settings or sessions and compare the text, keys or dates that come back. Those
 * that turn a DateTime into wording or day bounds first hold a ZoneScope, so the expected clock
 * times do not depend on the machine's zone. Two small helpers reduce sections to their keys and
 * build cash sessions.
 */
#include "features/report_screens/reports_screen_model.h"

#include "models/restaurant_settings.h"
#include "support/engine_world.h"

#include <gtest/gtest.h>

using namespace features::report_screens;

namespace {

// Keeps the order of the sections, so comparing the result checks their sequence as well as which
// ones are there.
QStringList keysOf(const std::vector<ReportSection> &sections) {
    QStringList keys;
    for (const auto &s : sections) keys << s.key;
    return keys;
}

TEST(ReportsScreenModelTest, SectionsFollowCounterBillingAndTheOnlineRule) {
    const QStringList all{"summary",  "sales",  "items",       "category", "payment", "vat",
                          "purchases", "credit", "pnl",        "delivery", "online",  "tillcounter",
                          "counter",   "stock",  "voids",      "staff",    "audit",   "bills"};
    // The first flag is counter billing, the second the online rule. Each one off removes a single
    // key, "tillcounter" or "online", and leaves the order of the others as it was.
    EXPECT_EQ(keysOf(catsFor(true, true)), all);
    QStringList noCounters = all;
    noCounters.removeAll("tillcounter");
    EXPECT_EQ(keysOf(catsFor(false, true)), noCounters);
    QStringList plain = noCounters;
    plain.removeAll("online");
    EXPECT_EQ(keysOf(catsFor(false, false)), plain);
    // The same "counter" section is found at both indexes. Without "online" it is entry 11, and
    // without "tillcounter" as well it moves up to 10. Its label depends on counter billing:
    // "Kitchen Station" when on, "Counter Wise" when off.
    EXPECT_EQ(catsFor(true, false)[11].label, "Kitchen Station");
    EXPECT_EQ(catsFor(false, false)[10].label, "Counter Wise");
}

TEST(ReportsScreenModelTest, OnlineRuleAndCounterBillingFromTheSettings) {
    const struct {
        const char *name;
        QString country;
        QStringList channels;
        bool online;
    } cases[] = {
        {"India, no partners", "IN", {"dineIn", "takeaway"}, false},
        {"India with Swiggy only (not a partner of the list)", "IN", {"swiggy"}, false},
        {"India with Talabat", "IN", {"talabat"}, true},
        {"UAE without channels", "AE", {}, true},
    };
    for (const auto &c : cases) {
        RestaurantSettings s;
        s.country = c.country;
        s.enabledChannels = c.channels;
        EXPECT_EQ(onlineRuleHolds(s), c.online) << c.name;
    }
    RestaurantSettings s;
    // One billing counter is the same as none; the setting takes effect from 2.
    for (const auto &[counters, on] : {std::pair{0, false}, {1, false}, {2, true}, {9, true}}) {
        s.billingCounters = counters;
        EXPECT_EQ(counterBillingOn(s), on) << counters;
    }
}

TEST(ReportsScreenModelTest, AVanishedSectionGivesWayToSummary) {
    EXPECT_EQ(shownSectionKey(catsFor(false, false), "tillcounter"), "summary");
    EXPECT_EQ(shownSectionKey(catsFor(false, false), "online"), "summary");
    EXPECT_EQ(shownSectionKey(catsFor(true, true), "tillcounter"), "tillcounter");
}

TEST(ReportsScreenModelTest, PeriodLabelsAndTheExportsPeriodText) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    EXPECT_EQ(periodLabel(ReportPeriod::threeMonths, std::nullopt), "3 Months");
    EXPECT_EQ(periodLabel(ReportPeriod::custom, std::nullopt), "Custom");
    // The range is used only when the period is custom: below, the same range passed with today
    // still reads "Today".
    const DateRange december{DateTime::local(2026, 12, 1), DateTime::local(2026, 12, 5)};
    EXPECT_EQ(periodLabel(ReportPeriod::custom, december), QStringLiteral("1 Dec – 5 Dec"));
    EXPECT_EQ(periodLabel(ReportPeriod::today, december), "Today");
    // When both ends are the same day, the date is written once instead of as a range.
    EXPECT_EQ(exportPeriodText("Today", DateTime::local(2026, 3, 5), DateTime::local(2026, 3, 5)),
              QStringLiteral("Today  (5 Mar 2026)"));
    EXPECT_EQ(exportPeriodText("This Week", DateTime::local(2026, 3, 2), DateTime::local(2026, 3, 5)),
              QStringLiteral("This Week  (2 Mar 2026 – 5 Mar 2026)"));
}

TEST(ReportsScreenModelTest, CustomRangeFloorIsSixMonthsBackTheCalendarWay) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    EXPECT_EQ(customRangeFloor(DateTime::local(2026, 3, 16, 10)), QDate(2025, 9, 16));
    // 31 Aug less six months is 31 Feb, which runs over into March: February 2026 has 28 days, so
    // it lands on 3 Mar, and leap year 2028 gives 2 Mar. QDate::addMonths would stop at the last
    // day of February instead.
    EXPECT_EQ(customRangeFloor(DateTime::local(2026, 8, 31, 10)), QDate(2026, 3, 3));
    EXPECT_EQ(customRangeFloor(DateTime::local(2028, 8, 31, 10)), QDate(2028, 3, 2));
}

// The status follows from the closing time, so an open shift is made by passing no closing time.
CashSession shift(const QString &id, const DateTime &opened, std::optional<DateTime> closed, int64_t number,
                  const QString &counter, const QString &cashier) {
    CashSession s;
    s.sessionId = id;
    s.openedAt = opened;
    s.closedAt = closed;
    s.status = closed ? QStringLiteral("closed") : QStringLiteral("open");
    s.shiftNumber = number;
    s.counterId = counter;
    s.cashierName = cashier;
    return s;
}

TEST(ReportsScreenModelTest, ShiftChipLabels) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const DateTime at = DateTime::local(2026, 3, 10, 21, 5);
    // A label is built from parts that may drop out. The "C2" prefix appears only for a counter
    // other than 1, and the cashier is cut to the first word after trimming, so "  Ravi  Kumar "
    // gives "Ravi". With number 0 the opening time, 21:05 as "9:05 PM", replaces the whole label.
    const struct {
        const char *name;
        CashSession shift;
        QString word;
        QString label;
    } cases[] = {
        {"counter 1, numbered", shift("a", at, {}, 2, "1", "Anita Sharma"), "Day", "Day 2 · Anita"},
        {"blank counter is counter 1", shift("b", at, {}, 1, "", ""), "Shift", "Shift 1"},
        {"another counter", shift("c", at, {}, 3, "2", "  Ravi  Kumar "), "Shift", "C2 · Shift 3 · Ravi"},
        {"no number: opening time", shift("d", at, {}, 0, "1", ""), "Day", "9:05 PM"},
    };
    for (const auto &c : cases) EXPECT_EQ(shiftChipLabel(c.shift, c.word), c.label) << c.name;
}

TEST(ReportsScreenModelTest, ShiftsOfTheDayOverlapItEarliestFirst) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    const DateTime now = DateTime::local(2026, 3, 10, 15);
    // Listed out of order on purpose. "overnight" is still open, so it overlaps both days;
    // "closedYesterday" ended at 23:00 on the 9th and is missing from the 10th.
    const std::vector<CashSession> shifts{
        shift("lateOpen", DateTime::local(2026, 3, 10, 9), {}, 2, "1", ""),
        shift("overnight", DateTime::local(2026, 3, 9, 22), {}, 1, "1", ""),
        shift("closedYesterday", DateTime::local(2026, 3, 9, 10), DateTime::local(2026, 3, 9, 23), 1, "2", ""),
    };
    auto ids = [](const std::vector<CashSession> &list) {
        QStringList out;
        for (const auto &s : list) out << s.sessionId;
        return out;
    };
    EXPECT_EQ(ids(shiftsOfDay(shifts, shiftBarDay(ReportPeriod::today, now), now)), QStringList({"overnight", "lateOpen"}));
    EXPECT_EQ(ids(shiftsOfDay(shifts, shiftBarDay(ReportPeriod::yesterday, now), now)),
              QStringList({"closedYesterday", "overnight"}));
}

TEST(ReportsScreenModelTest, TheShiftBarIsTheOwnersForTodayOrYesterdayWithSomethingToScope) {
    // Either one shift or one unassigned bill count above zero is enough, but only for "admin" and
    // only for a single-day period.
    const struct {
        QString role;
        ReportPeriod period;
        size_t shifts;
        int64_t unassigned;
        bool shown;
    } cases[] = {
        {"admin", ReportPeriod::today, 1, 0, true},      {"admin", ReportPeriod::yesterday, 0, 3, true},
        {"admin", ReportPeriod::today, 0, 0, false},     {"admin", ReportPeriod::week, 2, 2, false},
        {"manager", ReportPeriod::today, 2, 2, false},   {"cashier", ReportPeriod::today, 2, 2, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shiftBarShown(c.role, c.period, c.shifts, c.unassigned), c.shown) << c.role.toStdString();
    EXPECT_EQ(allShiftsLabel("Shift"), "All shifts");
    EXPECT_EQ(noShiftLabel("Day", 3), "No Day (3)");
    // The flag adds "billing counter" to the list of scoped figures, and the word is put in lower
    // case inside the sentence.
    EXPECT_EQ(scopeNotice("Day 1 · Anita", true, "Day"),
              QStringLiteral("Day 1 · Anita: sales, payments, items, voids, billing counter, purchases and credit book are "
                             "scoped to this day (purchases/credit: till-cash only, matching the Z-report) — profit, VAT "
                             "and expense figures stay full-period."));
    EXPECT_TRUE(scopeNotice("No shift", false, "Shift").startsWith(
        QStringLiteral("No shift: sales, payments, items, voids, purchases and credit book are scoped to this shift")));
}

TEST(ReportsScreenModelTest, BusinessDayCardBadgesAndOther) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    // From 9 Mar 9:00 to 10 Mar 22:00 is 37 hours, which gives the amber badge.
    features::reports::BusinessDaySales sales{DateTime::local(2026, 3, 9, 9), DateTime::local(2026, 3, 10, 22)};
    sales.billCount = 1;
    auto text = businessDayCardText(sales);
    EXPECT_EQ(text.badge, QStringLiteral("37H — NOT CLOSED"));
    EXPECT_TRUE(text.amberBadge);
    EXPECT_EQ(text.bills, "1 bill");
    EXPECT_EQ(text.since, QStringLiteral("Since your last day close · 9 Mar, 9:00 AM"));
    EXPECT_FALSE(text.showOther);
    // Exactly 36 hours is still the plain "PAST MIDNIGHT" badge; an end on the opening day,
    // further down, gives none.
    sales.to = DateTime::local(2026, 3, 10, 21);
    sales.billCount = 2;
    sales.other = 0.01;
    text = businessDayCardText(sales);
    EXPECT_EQ(text.badge, "PAST MIDNIGHT");
    EXPECT_FALSE(text.amberBadge);
    EXPECT_EQ(text.bills, "2 bills");
    EXPECT_TRUE(text.showOther);
    sales.to = DateTime::local(2026, 3, 9, 21);
    EXPECT_EQ(businessDayCardText(sales).badge, "");
}

TEST(ReportsScreenModelTest, SharesRoundHalvesUp) {
    // 1 of 8 is 12.5 and 1 of 40 is 2.5; rounding halves to even would give 12 and 2 where 13 and
    // 3 are wanted. A whole of zero gives 0 rather than a division by zero.
    const struct {
        double part;
        double whole;
        int64_t percent;
    } cases[] = {{1, 8, 13}, {1, 40, 3}, {5, 200, 3}, {1, 3, 33}, {2, 3, 67}, {5, 0, 0}, {0, 10, 0}, {10, 10, 100}};
    for (const auto &c : cases) EXPECT_EQ(sharePercent(c.part, c.whole), c.percent) << c.part << "/" << c.whole;
}

}  // namespace
