/*
 * Checks the sales of the business day since its last close and the count of bills that belong to
 * no shift. The first tests use plain values: hours open, the two badges, and when a window
 * exists. The provider tests save bills in local boxes with the clock at 20:00 and the close at
 * 06:00, then read the results through a container; a bill saved after a read is followed by
 * invalidating reportBillsProvider.
 */
#include "features/reports/business_day.h"
#include "features/reports/reports_providers.h"

#include "core/database/repositories/bill_repository.h"
#include "core/utils/clock.h"
#include "features/dayclose/cash_session_providers.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using namespace features::reports;
using testing_support::runTask;

namespace {

// Hours are whole and rounded down: 9:00 to 22:59 gives 13. 36 is not yet overdue, 37 is. Spanning
// midnight goes by date, not by length.
TEST(BusinessDaySalesTest, BadgesFollowHoursOpenAndTheDate) {
    testing_support::ZoneScope zone("Asia/Kolkata");
    struct Case {
        const char *name;
        DateTime from;
        DateTime to;
        int64_t hours;
        bool overdue;
        bool spansMidnight;
    } cases[] = {
        {"same evening", DateTime::local(2026, 3, 10, 9), DateTime::local(2026, 3, 10, 22, 59), 13, false, false},
        {"past midnight", DateTime::local(2026, 3, 10, 9), DateTime::local(2026, 3, 11, 1, 30), 16, false, true},
        {"36 hours exactly", DateTime::local(2026, 3, 10, 9), DateTime::local(2026, 3, 11, 21), 36, false, true},
        {"37 hours", DateTime::local(2026, 3, 10, 9), DateTime::local(2026, 3, 11, 22), 37, true, true},
        {"a part hour is dropped", DateTime::local(2026, 3, 10, 9), DateTime::local(2026, 3, 10, 9, 59, 59), 0, false, false},
    };
    for (const auto &c : cases) {
        const BusinessDaySales sales{c.from, c.to};
        EXPECT_EQ(sales.hoursOpen(), c.hours) << c.name;
        EXPECT_EQ(sales.overdue(), c.overdue) << c.name;
        EXPECT_EQ(sales.spansMidnight(), c.spansMidnight) << c.name;
    }
}

// A close equal to now gives no window, so a window's start lies before its end.
TEST(BusinessDaySalesTest, NoWindowWithoutACloseOrForACloseNotYetPast) {
    const DateTime now = DateTime::local(2026, 3, 10, 12);
    EXPECT_FALSE(businessDayWindowOf(std::nullopt, now));
    EXPECT_FALSE(businessDayWindowOf(now, now));
    EXPECT_FALSE(businessDayWindowOf(now.addSeconds(60), now));
    EXPECT_EQ(businessDayWindowOf(now.addSeconds(-60), now), (BusinessDayWindow{now.addSeconds(-60), now}));
}

class BusinessDayProvidersTest : public ::testing::Test {
protected:
    // Members are built in order of declaration. The clock and the close turn local times into
    // instants, so the zone must come first.
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    ScopedManualClock clock{DateTime::local(2026, 3, 10, 20).microsecondsSinceEpoch()};
    testing_support::LocalBoxes boxes;
    DateTime close = DateTime::local(2026, 3, 10, 6);

    // The split pair is cash then card, and need not add up to the total.
    void store(const QString &id, const DateTime &at, const QString &method, double total,
               std::optional<QString> session = std::nullopt, bool voided = false,
               std::pair<double, double> split = {}) {
        auto b = std::make_shared<Bill>();
        b->id = id;
        b->billNumber = id;
        b->dateTime = at;
        b->total = total;
        b->paymentMethod = method;
        b->orderType = QStringLiteral("Dining");
        b->sessionId = std::move(session);
        b->isCancelled = voided;
        b->splitCash = split.first;
        b->splitCard = split.second;
        runTask(BillRepository().save(b));
    }
    std::unique_ptr<state::ProviderContainer> container() {
        return std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            features::dayclose::businessDayStartProvider.overrideWithValue(
                state::AsyncValue<std::optional<DateTime>>::data(close))});
    }
};

TEST_F(BusinessDayProvidersTest, SalesSinceTheCloseSplitIntoCashCardAndOtherWhateverTheScope) {
    // Exactly at the close and left out of the 5 bills, while the one a second later counts.
    store("atClose", close, "Cash", 999);
    store("cash", close.addSeconds(1), "Cash", 100, "s1");
    store("card", DateTime::local(2026, 3, 10, 9), "Card", 200, "s2");
    store("split", DateTime::local(2026, 3, 10, 10), "Split", 300, "s1", false, {120, 150});
    store("upi", DateTime::local(2026, 3, 10, 11), "UPI", 40);
    store("payLater", DateTime::local(2026, 3, 10, 12), "Pending", 60);
    store("voided", DateTime::local(2026, 3, 10, 13), "Cash", 500, "s1", true);
    store("beforeClose", close.addSeconds(-60), "Card", 700);
    auto c = container();
    // A shift filter on s2 would leave just the 200 card bill; the day's figures must stay the
    // same with it set.
    for (const auto scope : {std::optional<ReportShiftFilter>(), std::optional(ReportShiftFilter{"s2", "Day 2"})}) {
        c->notifier(reportShiftProvider).setState(scope);
        const auto sales = c->read(businessDaySalesProvider);
        ASSERT_TRUE(sales);
        EXPECT_EQ(sales->billCount, 5);
        EXPECT_DOUBLE_EQ(sales->totalSales, 700);
        // Cash is 100 + 120 and card 200 + 150. The split covers 270 of its 300, and the missing
        // 30 joins 40 + 60 in other, so the three add up to 700.
        EXPECT_DOUBLE_EQ(sales->cash, 220);
        EXPECT_DOUBLE_EQ(sales->card, 350);
        EXPECT_DOUBLE_EQ(sales->other, 130);  // UPI, pay later and the split's remainder
        EXPECT_EQ(sales->from, close);
    }
}

TEST_F(BusinessDayProvidersTest, UnassignedBillsAreTheDaysLiveBillsWithoutAShift) {
    store("none", DateTime::local(2026, 3, 10, 9), "Cash", 10);
    // An empty session id counts as no shift, the same as none at all.
    store("empty", DateTime::local(2026, 3, 10, 10), "Cash", 10, QString());
    store("shift", DateTime::local(2026, 3, 10, 11), "Cash", 10, "s1");
    store("voided", DateTime::local(2026, 3, 10, 12), "Cash", 10, std::nullopt, true);
    store("yesterday", DateTime::local(2026, 3, 9, 21), "Cash", 10);
    // Half a second before 9 March begins, yet counted for yesterday: that period reaches into the
    // last second of the day before.
    store("lastSecond", DateTime::local(2026, 3, 8, 23, 59, 59).addMilliseconds(500), "Cash", 10);
    auto c = container();
    EXPECT_EQ(c->read(unassignedBillCountProvider), 2);
    c->notifier(reportPeriodProvider).setState(ReportPeriod::yesterday);
    EXPECT_EQ(c->read(unassignedBillCountProvider), 2) << "yesterday's bill and the one of its last second before";
    // The two bills of earlier days stay out although the period is now a week.
    c->notifier(reportPeriodProvider).setState(ReportPeriod::week);
    EXPECT_EQ(c->read(unassignedBillCountProvider), 2) << "every other period counts today";
    store("later", DateTime::local(2026, 3, 10, 19), "Cash", 10);
    c->invalidate(reportBillsProvider);
    EXPECT_EQ(c->read(unassignedBillCountProvider), 3) << "a new bill reaches the count";
}

}  // namespace
