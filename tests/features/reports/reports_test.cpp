/*
 * Checks how a report period becomes a date range, and how that range and the shift filter decide
 * which stored bills the report providers return. The first test calls rangeOf directly with fixed
 * times. The others store bills or move a manual clock, change the period and shift through their
 * notifiers, and read the dependent providers again from the same container. Each step therefore
 * builds on the filter state left by the step before it.
 */
#include "features/reports/reports_providers.h"

#include "core/database/repositories/bill_repository.h"
#include "core/utils/clock.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using namespace features::reports;
using testing_support::runTask;

namespace {

DateTime day(int y, int m, int d) {
    return DateTime::local(y, m, d);
}

TEST(ReportPeriodTest, RangesOfThePeriods) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    // Weeks start on Monday, so Sunday 31 May reaches back to the 25th. Month steps keep the day
    // number and let it overflow: three months before 31 May is 31 February, which becomes 3
    // March, or 2 March in a leap year. A custom range with its ends reversed is put in order and
    // loses its times of day; without a range it falls back to today.
    struct Case {
        const char *name;
        ReportPeriod period;
        std::optional<DateRange> custom;
        DateTime now;
        DateRange range;
    } cases[] = {
        {"today",
         ReportPeriod::today,
         std::nullopt,
         DateTime::local(2026, 5, 31, 15),
         {day(2026, 5, 31), day(2026, 5, 31)}},
        {"yesterday",
         ReportPeriod::yesterday,
         std::nullopt,
         DateTime::local(2026, 3, 1, 9),
         {day(2026, 2, 28), day(2026, 2, 28)}},
        {"week on a Sunday",
         ReportPeriod::week,
         std::nullopt,
         DateTime::local(2026, 5, 31, 9),
         {day(2026, 5, 25), day(2026, 5, 31)}},
        {"week on a Monday",
         ReportPeriod::week,
         std::nullopt,
         DateTime::local(2026, 6, 1, 9),
         {day(2026, 6, 1), day(2026, 6, 1)}},
        {"month",
         ReportPeriod::month,
         std::nullopt,
         DateTime::local(2026, 5, 31, 9),
         {day(2026, 5, 1), day(2026, 5, 31)}},
        {"3 months from 31 May",
         ReportPeriod::threeMonths,
         std::nullopt,
         DateTime::local(2026, 5, 31, 9),
         {day(2026, 3, 3), day(2026, 5, 31)}},
        {"3 months in a leap year",
         ReportPeriod::threeMonths,
         std::nullopt,
         DateTime::local(2028, 5, 31, 9),
         {day(2028, 3, 2), day(2028, 5, 31)}},
        {"6 months from 15 January",
         ReportPeriod::sixMonths,
         std::nullopt,
         DateTime::local(2026, 1, 15, 9),
         {day(2025, 7, 15), day(2026, 1, 15)}},
        {"custom swapped",
         ReportPeriod::custom,
         DateRange{DateTime::local(2026, 5, 9, 13), DateTime::local(2026, 5, 2, 8)},
         DateTime::local(2026, 5, 31, 9),
         {day(2026, 5, 2), day(2026, 5, 9)}},
        {"custom without a range",
         ReportPeriod::custom,
         std::nullopt,
         DateTime::local(2026, 5, 31, 9),
         {day(2026, 5, 31), day(2026, 5, 31)}},
    };
    for (const auto &c : cases) EXPECT_EQ(rangeOf(c.period, c.custom, c.now), c.range) << c.name;
}

class ReportBillsTest : public ::testing::Test {
protected:
    // Comes before the clock because members are built in this order and the clock's start is a
    // local time.
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    ScopedManualClock clock{DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()};
    testing_support::LocalBoxes boxes;

    // Each bill is worth 100, so expected totals are the number of bills times 100. It is saved
    // before returning, so a later read can find it.
    std::shared_ptr<Bill> store(const QString &id, const DateTime &at, std::optional<QString> session = std::nullopt,
                                bool voided = false) {
        auto b = std::make_shared<Bill>();
        b->id = id;
        b->billNumber = id;
        b->dateTime = at;
        b->total = 100;
        b->paymentMethod = QStringLiteral("Card");
        b->orderType = QStringLiteral("Dining");
        b->sessionId = session;
        b->isCancelled = voided;
        runTask(BillRepository().save(b));
        return b;
    }
    // Keeps the order of the input, so the comparisons check sorting as well as membership.
    static QStringList idsOf(const BillRepository::Bills &bills) {
        QStringList ids;
        for (const auto &b : bills) ids << b->id;
        return ids;
    }
};

TEST_F(ReportBillsTest, TheWindowTakesTheLastSecondBeforeMidnightAndTheShiftScopeNarrowsOnlyRangeReads) {
    // These two lie half a second apart around the edge of today's window. The one at 23:59:59.5
    // counts for today, the one at exactly 23:59:59 does not.
    store("lastSecond", DateTime::local(2026, 3, 9, 23, 59, 59).addMilliseconds(500), "s1");
    store("secondBefore", DateTime::local(2026, 3, 9, 23, 59, 59), "");
    store("today", DateTime::local(2026, 3, 10, 10), "s2");
    store("voided", DateTime::local(2026, 3, 10, 11), "s1", true);
    state::ProviderContainer container;
    ReportBills bills = container.read(reportBillsProvider);
    EXPECT_EQ(idsOf(bills.live()), QStringList({"today", "lastSecond"}));
    EXPECT_EQ(idsOf(bills.voided()), QStringList({"voided"}));
    // The 23:59:59.5 bill shows up here as well as under today, so the windows of neighbouring
    // days overlap in that last second.
    container.notifier(reportPeriodProvider).setState(ReportPeriod::yesterday);
    EXPECT_EQ(idsOf(container.read(reportBillsProvider).live()), QStringList({"lastSecond", "secondBefore"}));

    // The week runs from Monday 9 March, so all four bills are in range and the shift alone
    // decides what remains.
    container.notifier(reportPeriodProvider).setState(ReportPeriod::week);
    container.notifier(reportShiftProvider)
        .setState(ReportShiftFilter{QStringLiteral("s1"), QStringLiteral("Shift 1")});
    EXPECT_EQ(idsOf(container.read(reportBillsProvider).live()), QStringList({"lastSecond"}));
    EXPECT_EQ(idsOf(container.read(reportBillsProvider).voided()), QStringList({"voided"}));
    // Called on the repository directly while the s1 filter is still set. It gives 3, the number
    // of stored bills that are not cancelled, where the filtered list above has one.
    EXPECT_EQ(container.read(reportBillRepoProvider)->getBetween(DateTime::local(2026, 3, 1), DateTime::now()).size(),
              3u)
        << "other reads cover every shift";
    container.notifier(reportShiftProvider).setState(ReportShiftFilter::noShift());
    EXPECT_EQ(idsOf(container.read(reportBillsProvider).live()), QStringList({"secondBefore"}))
        << "an empty shift id is no shift";
    EXPECT_EQ(idsOf(container.read(reportBillHistoryProvider)), QStringList({"secondBefore"}));

    // Null removes the filter, unlike noShift, which selects bills without a shift. The three live
    // bills count again: 300 / 3 = 100 on average, with the cancelled one left out.
    container.notifier(reportShiftProvider).setState(std::nullopt);
    const auto data = container.read(reportDataProvider);
    EXPECT_EQ(data->totalOrders, 3);
    EXPECT_DOUBLE_EQ(data->avgOrderValue, 100);
    EXPECT_EQ(data->dailySales.size(), 2u) << "Monday 9 to Tuesday 10 March";
    EXPECT_TRUE(data->hourlySales.empty());
    // No card brand is set on the stored bills, so all 3 x 100 lands in one entry.
    EXPECT_DOUBLE_EQ(container.read(cardBrandBreakdownProvider).entries.at(0).second, 300);
    EXPECT_EQ(container.read(cardBrandBreakdownProvider).entries.at(0).first, QStringLiteral("Not recorded"));
}

TEST_F(ReportBillsTest, TodayMovesWithinAMinuteOfMidnightAndTheListsStartOver) {
    // Thirty seconds before midnight, so the tick below has to cover at least that much to reach
    // 11 March.
    clock->setNowMicros(DateTime::local(2026, 3, 10, 23, 59, 30).microsecondsSinceEpoch());
    state::ProviderContainer container;
    // The handles are kept in variables so both subscriptions last while the clock moves.
    auto range =
        container.listen(reportDateRangeProvider, state::Listener<DateRange>([](const auto *, const auto &) {}));
    auto shown =
        container.listen(reportBillsShownProvider, state::Listener<int64_t>([](const auto *, const auto &) {}));
    // Differs from the starting 20, so the return to 20 after the date change can be seen.
    container.notifier(reportBillsShownProvider).setState(60);
    clock->advance(kDayTickMs);
    // Lets the container process what the clock advance set off before the values are read.
    container.flush();
    EXPECT_EQ(container.read(reportDateRangeProvider).from, day(2026, 3, 11));
    EXPECT_EQ(container.read(reportBillsShownProvider), 20);
}

}  // namespace
