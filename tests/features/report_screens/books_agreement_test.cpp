// The reports agree with the books on one closed fixture day: two counters and shifts, a split
// bill, a pay-later bill, a partner's bill and a void.
#include "features/reports/reports_providers.h"

#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/settings_repository.h"
#include "core/utils/clock.h"
#include "features/dashboard/dashboard_figures.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/session_figures.h"
#include "features/settings/settings_notifier.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using namespace features::reports;
using testing_support::runTask;

namespace {

// The fixture's live bills of 10 March add up to 420 + 310.5 + 600 + 275 + 890 + 150 = 2645.5,
// with the voided 999 outside that sum. The two bills of 11 March come to 200. The tests compare
// two computations over these same stored bills, so a changed amount moves both sides together,
// except where a test states a number outright.
class BooksAgreementTest : public ::testing::Test {
protected:
    // Declared first because members initialise in order, and the local times below must already
    // be read in this zone.
    testing_support::ZoneScope zone{"Asia/Kolkata"};
    // Holds now at 10:00 on 11 March, which makes 10 March the reports' yesterday and puts bills 8
    // and 9 in the past.
    ScopedManualClock clock{DateTime::local(2026, 3, 11, 10).microsecondsSinceEpoch()};
    testing_support::LocalBoxes boxes;
    // The day closed last night at 23:30; yesterday's business day opened at 06:00.
    DateTime dayClose = DateTime::local(2026, 3, 10, 23, 30);
    // Declared last, so it is destroyed before the boxes, clock and zone its providers read from.
    std::unique_ptr<state::ProviderContainer> container;

    BooksAgreementTest() {
        auto settings = std::make_shared<RestaurantSettings>();
        settings->billPrefix = QStringLiteral("INV");
        // Two counters, matching the counter ids on the bills; the counter report is expected to
        // have one row for each.
        settings->billingCounters = 2;
        runTask(SettingsRepository().saveSettings(settings));
        // Tax is 2.5% + 2.5% of the total and is not added to it, so the tax of any set of bills
        // is 5% of their sum. The shift test relies on that rate.
        auto bill = [](QString id, DateTime at, QString method, double total, QString session, QString counter) {
            auto b = std::make_shared<Bill>();
            b->id = id;
            b->billNumber = QStringLiteral("INV-") + id;
            b->dateTime = at;
            b->paymentMethod = method;
            b->total = total;
            b->subtotal = total;
            b->cgst = total * 0.025;
            b->sgst = total * 0.025;
            b->orderType = QStringLiteral("Dining");
            b->sessionId = session;
            b->counterId = counter;
            return b;
        };
        const DateTime day = DateTime::local(2026, 3, 10);
        // Shift s1 runs wholly on counter 1 and s2 wholly on counter 2. A counter's row can
        // therefore be held against one shift's figures.
        std::vector<std::shared_ptr<Bill>> bills{
            bill("1", day.addSeconds(9 * 3600), "Cash", 420, "s1", "1"),
            bill("2", day.addSeconds(10 * 3600), "Card", 310.5, "s1", "1"),
            bill("3", day.addSeconds(11 * 3600), "Split", 600, "s2", "2"),
            bill("4", day.addSeconds(12 * 3600), "Pending", 275, "s2", "2"),
            bill("5", day.addSeconds(13 * 3600), "TalabatSettlement", 890, "s1", "1"),
            bill("6", day.addSeconds(14 * 3600), "UPI", 150, "s2", "2"),
            bill("7", day.addSeconds(15 * 3600), "Cash", 999, "s1", "1"),
            // Today, after the close.
            bill("8", DateTime::local(2026, 3, 11, 8), "Cash", 120, "s3", "1"),
            bill("9", DateTime::local(2026, 3, 11, 9), "Split", 80, "s3", "1"),
        };
        // The three parts must add up to the bill: 250 + 300 + 50 = 600.
        bills[2]->splitCash = 250;
        bills[2]->splitCard = 300;
        bills[2]->splitCredit = 50;
        bills[4]->orderType = QStringLiteral("Delivery");
        bills[4]->channel = QStringLiteral("talabat");
        // The void keeps its total of 999, so a sum that failed to skip it would be visibly off.
        bills[6]->isCancelled = true;
        bills[6]->cancelledAt = day.addSeconds(16 * 3600);
        bills[8]->splitCash = 30;
        bills[8]->splitCard = 50;
        bills[1]->discountAmount = 15;
        // Saved after the adjustments above, so the stored bills carry the splits, the void and
        // the discount.
        for (auto &b : bills) runTask(BillRepository().save(b));
        // The business day's start is pinned to last night's close, so the card does not depend on
        // a stored cash session.
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            features::dayclose::businessDayStartProvider.overrideWithValue(
                state::AsyncValue<std::optional<DateTime>>::data(dayClose))});
    }
};

// Both sides start at the 23:30 close, which leaves bills 8 and 9: cash 120 + 30 = 150 and card
// 50.
TEST_F(BooksAgreementTest, TheBusinessDayCardIsTheDashboardsToday) {
    const DateTime now = DateTime::now();
    const auto dashboard = features::dashboard::dashboardDataOf(features::dashboard::dayRange(now, dayClose, now));
    const auto card = container->read(businessDaySalesProvider);
    ASSERT_TRUE(card);
    EXPECT_DOUBLE_EQ(card->totalSales, dashboard.totalSales);
    EXPECT_EQ(card->billCount, dashboard.billCount);
    EXPECT_DOUBLE_EQ(card->cash, dashboard.cashTotal);
    EXPECT_DOUBLE_EQ(card->card, dashboard.cardTotal);
    // A fixed figure, 120 + 80, so the two sides cannot pass by being wrong in the same way.
    EXPECT_DOUBLE_EQ(card->totalSales, 200);
}

// The dashboard gets no close time here, so the comparison is by calendar date and the 23:30 close
// plays no part.
TEST_F(BooksAgreementTest, APastDaysReportIsThatDatesDashboard) {
    container->notifier(reportPeriodProvider).setState(ReportPeriod::yesterday);
    const DateTime yesterday = DateTime::local(2026, 3, 10, 12);
    const auto dashboard =
        features::dashboard::dashboardDataOf(features::dashboard::dayRange(yesterday, std::nullopt, DateTime::now()));
    const auto data = container->read(reportDataProvider);
    EXPECT_DOUBLE_EQ(data->totalSales, dashboard.totalSales);
    EXPECT_EQ(data->totalOrders, dashboard.billCount);
    EXPECT_DOUBLE_EQ(data->totalTax, dashboard.taxTotal);
    EXPECT_DOUBLE_EQ(data->totalDiscount, dashboard.discountTotal);
    EXPECT_DOUBLE_EQ(data->diningSales, dashboard.diningTotal);
    EXPECT_EQ(container->read(reportBillsProvider).voided().size(), dashboard.voidedBills.size());
}

// The report counts a pay-later bill as a sale while the shift's figures keep it apart, so pending
// is added back before comparing. For s2 that is 600 + 150 = 750 collected plus 275 pending, 1025
// in all.
TEST_F(BooksAgreementTest, AShiftsScopeIsItsZReportWithPayLaterSetApartAndEachCounterRowItsCounters) {
    container->notifier(reportPeriodProvider).setState(ReportPeriod::yesterday);
    for (const QString session : {"s1", "s2"}) {
        container->notifier(reportShiftProvider).setState(ReportShiftFilter{session, session});
        const auto data = container->read(reportDataProvider);
        const auto z = features::dayclose::computeSessionSales(session);
        EXPECT_DOUBLE_EQ(data->totalSales, z.totalSales() + z.pendingTotal) << session.toStdString();
        EXPECT_EQ(data->totalOrders, z.billCount + z.pendingCount) << session.toStdString();
        // The pending bill's tax is rebuilt from the fixture's 5%: 275 gives 13.75 on top of 37.5
        // for s2. The sums are made in different orders, hence a tolerance instead of equality.
        EXPECT_NEAR(data->totalTax, z.vatCollected + z.pendingTotal * 0.05, 1e-9) << session.toStdString();
        EXPECT_EQ(int64_t(container->read(reportBillsProvider).voided().size()), z.voidCount) << session.toStdString();
    }
    // Without clearing the filter the counter report would be read while still scoped to s2.
    container->notifier(reportShiftProvider).setState(std::nullopt);
    const auto counters = container->read(billingCounterReportProvider);
    ASSERT_EQ(counters.rows.size(), 2u);
    const QString sessionOf[] = {"s1", "s2"};
    for (size_t i = 0; i < 2; ++i) {
        const auto z = features::dayclose::computeSessionSales(sessionOf[i]);
        // Unlike the report total above, a counter's sales leave pay-later out, so nothing is
        // added to the shift's figure.
        EXPECT_DOUBLE_EQ(counters.rows[i].sales, z.totalSales()) << i;
        EXPECT_EQ(counters.rows[i].bills, z.billCount) << i;
        EXPECT_DOUBLE_EQ(counters.rows[i].cash, z.cashSales) << i;
        EXPECT_DOUBLE_EQ(counters.rows[i].card, z.cardSales) << i;
        EXPECT_DOUBLE_EQ(counters.rows[i].pendingTotal, z.pendingTotal) << i;
        EXPECT_EQ(counters.rows[i].voidCount, z.voidCount) << i;
    }
}

}  // namespace
