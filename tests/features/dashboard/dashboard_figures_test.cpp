/*
 * Checks which stored bills fall in a day window, how bills add up into the dashboard's figures,
 * and when the chosen day moves on past midnight. The window test saves bills through the
 * repository into local boxes and reads them back by range; the figures test hands bills straight
 * to the computation without storage. The fixture fixes zone and clock first, so the local dates
 * in the tests mean the same instants on any machine.
 */
#include "features/dashboard/dashboard_figures.h"
#include "features/dashboard/dashboard_providers.h"

#include "core/database/repositories/bill_repository.h"
#include "core/utils/clock.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using namespace features::dashboard;
using testing_support::runTask;

namespace {

BillPtr bill(const QString &id, const DateTime &at, double total, const QString &method = QStringLiteral("Cash"),
             const QString &type = QStringLiteral("Dining")) {
    // The id doubles as the bill number, so a test names a bill once and can compare ids in the
    // result.
    auto b = std::make_shared<Bill>();
    b->id = id;
    b->billNumber = id;
    b->dateTime = at;
    b->total = total;
    b->paymentMethod = method;
    b->orderType = type;
    return b;
}

QStringList idsOf(const Bills &bills) {
    QStringList ids;
    for (const auto &b : bills) ids << b->id;
    return ids;
}

class DashboardFiguresTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the zone must be in force before the next line turns
    // local noon into microseconds.
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    ScopedManualClock clock{DateTime::local(2026, 3, 10, 12, 0).microsecondsSinceEpoch()};
    testing_support::LocalBoxes boxes;
    void store(const BillPtr &b) { runTask(BillRepository().save(b)); }
};

TEST_F(DashboardFiguresTest, TheDayWindowHasOpenAndClosedEnds) {
    const DateTime midnight = DateTime::local(2026, 3, 9);
    // The four times sit beside the window's edges: 8 March 23:59:59.5 and 23:59:59.0, 9 March
    // 23:59:59.999999, and 10 March 00:00. Both ends are exclusive: the window for 9 March takes
    // 23:59:59.5 of the day before but not 23:59:59.0, and leaves out the next midnight.
    store(bill("justBefore", midnight.addMilliseconds(-500), 1));
    store(bill("secondBefore", midnight.addSeconds(-1), 2));
    store(bill("lastMoment", midnight.addSeconds(86'400).addMicroseconds(-1), 4));
    store(bill("nextMidnight", midnight.addSeconds(86'400), 8));
    struct Case {
        const char *name;
        DateTime day;
        std::optional<DateTime> floor;
        // Newest first, so the comparison checks order as well as membership.
        QStringList ids;
    } cases[] = {
        {"calendar day", DateTime::local(2026, 3, 9, 15), std::nullopt, {"lastMoment", "justBefore"}},
        {"the day before", DateTime::local(2026, 3, 8, 15), std::nullopt, {"justBefore", "secondBefore"}},
        {"business day from a close",
         DateTime::local(2026, 3, 10, 12),
         DateTime::local(2026, 3, 9, 23, 59, 59),
         {"nextMidnight", "lastMoment"}},
        {"a close in the future: calendar day (its last second before midnight too)",
         DateTime::local(2026, 3, 10, 12),
         DateTime::local(2026, 3, 11),
         {"nextMidnight", "lastMoment"}},
    };
    for (const auto &c : cases) {
        // Now is the fixture's noon of 10 March. The close at 9 March 23:59:59 lies before it and
        // becomes the floor; the one on 11 March lies after it and is ignored.
        const DayRange range = dayRange(c.day, c.floor, DateTime::now());
        EXPECT_EQ(idsOf(dashboardDataOf(range).allBills), c.ids) << c.name;
    }
    // The later close wins, and a missing one leaves the other.
    EXPECT_EQ(laterDayClose(DateTime::local(2026, 3, 9), DateTime::local(2026, 3, 8)), DateTime::local(2026, 3, 9));
    EXPECT_EQ(laterDayClose(std::nullopt, DateTime::local(2026, 3, 8)), DateTime::local(2026, 3, 8));
}

TEST_F(DashboardFiguresTest, FiguresSplitByTypeAndPaymentAndVoidedBillsCountInNone) {
    const DateTime at = DateTime::local(2026, 3, 10, 10);
    auto split = bill("split", at, 100, "Split");
    split->splitCash = 60;
    split->splitCard = 40;
    auto pickup = bill("pickup", at, 30, "UPI", "Delivery");
    pickup->isPickup = true;
    pickup->channel = QStringLiteral("talabat");
    auto partner = bill("partner", at, 20, "TalabatSettlement", "Delivery");
    partner->channel = QStringLiteral("talabat");
    auto voided = bill("voided", at, 500, "Cash");
    voided->isCancelled = true;
    const Bills live = {split,
                        pickup,
                        partner,
                        bill("pending", at, 10, "Pending", "Parcel"),
                        bill("zeroCustom", at, 0, "Voucher"),
                        bill("custom", at, 50, "Voucher")};
    const DashboardData d = computeDashboardData(live, {voided}, false);
    // 100 + 30 + 20 + 10 + 0 + 50 = 210. The voided 500 stays out, while the zero bill still
    // counts among the six.
    EXPECT_DOUBLE_EQ(d.totalSales, 210);
    EXPECT_EQ(d.billCount, 6);
    EXPECT_DOUBLE_EQ(d.cashTotal, 60);
    // The split bill brings the 60 and counts as a cash bill; the voided cash bill adds to neither
    // figure.
    EXPECT_EQ(d.cashCount, 1);
    EXPECT_DOUBLE_EQ(d.cardTotal, 40);
    EXPECT_EQ(d.upiCount, 1);
    // The pickup flag outranks both the Delivery type and the partner channel.
    EXPECT_EQ(d.pickupCount, 1);
    EXPECT_EQ(d.deliveryCount, 0) << "a partner's delivery is in no order-type figure";
    EXPECT_EQ(d.parcelCount, 1);
    EXPECT_DOUBLE_EQ(d.pendingTotal, 10);
    // Online money follows the payment method, not the channel: the pickup bill's 30 was paid by
    // UPI and is not in it.
    EXPECT_DOUBLE_EQ(d.onlineTotal, 20);
    ASSERT_EQ(d.customMethodTotals.size(), 1u);
    EXPECT_EQ(d.customMethodTotals[0], std::make_pair(QStringLiteral("Voucher"), 50.0));
    EXPECT_EQ(d.voidedBills.size(), 1u);
    // The full list keeps the voided bill beside the six live ones.
    EXPECT_EQ(d.allBills.size(), 7u);
}

TEST_F(DashboardFiguresTest, TheRolloverMovesTodayButNotAChosenPastDay) {
    struct Case {
        DateTime last;
        DateTime now;
        DateTime chosen;
        bool roll;
    } cases[] = {
        {DateTime::local(2026, 3, 9, 23, 59, 30), DateTime::local(2026, 3, 10, 0, 0, 30),
         DateTime::local(2026, 3, 9, 10), true},
        {DateTime::local(2026, 3, 9, 23, 59, 30), DateTime::local(2026, 3, 10, 0, 0, 30),
         DateTime::local(2026, 3, 8, 23), false},
        {DateTime::local(2026, 3, 9, 22, 0), DateTime::local(2026, 3, 9, 22, 1), DateTime::local(2026, 3, 9, 10),
         false},
    };
    // Two conditions must hold together: midnight passed between the two times, and the chosen day
    // is the day that just ended. The second row fails on the choice, the third on midnight.
    for (const auto &c : cases) EXPECT_EQ(shouldRollDay(c.last, c.now, c.chosen), c.roll);

    state::ProviderContainer container;
    // Set back before the date is chosen and the rollover starts, so both begin on 9 March.
    clock->setNowMicros(DateTime::local(2026, 3, 9, 23, 59, 30).microsecondsSinceEpoch());
    container.notifier(selectedDateProvider).setState(DateTime::now());
    auto rollover = container.listen(dashboardDayRolloverProvider,
                                     state::Listener<std::monostate>([](const auto *, const auto &) {}));
    // One tick has to cover the 30 seconds left before midnight, or the date would not move.
    clock->advance(kRolloverTickMs);
    EXPECT_TRUE(sameDay(container.read(selectedDateProvider), DateTime::local(2026, 3, 10)));
}

}  // namespace
