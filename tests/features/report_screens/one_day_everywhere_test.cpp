// One restaurant tells one day: today's sales of the fixture restaurant are the same on the
// dashboard, in the reports (added up from the day's totals), at the day close and in the
// assistant's answer, in India and in the UAE.
#include "features/reports/reports_providers.h"

#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "cloud/functions/chat_figures.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/utils/money.h"
#include "features/dashboard/dashboard_figures.h"
#include "features/dayclose/session_figures.h"
#include "support/engine_world.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace features::reports;

namespace {

struct Country {
    const char *code;
    const char *zone;
};

void PrintTo(const Country &country, std::ostream *out) {
    *out << country.code;
}

int64_t paisa(double amount) {
    return money::hundredthsOf(amount);
}

// The assistant's figure for today, over the bills as the device pushes them to the cloud.
double assistantsToday(const FixtureRestaurant &fixture, const DateTime &now) {
    cloud::engine::Engine engine(std::make_unique<cloud::engine::MemoryStorage>());
    const QString root = QStringLiteral("restaurants/") + FixtureRestaurant::kOwnerUid;
    cloud::CommitRequest request;
    request.writes.push_back({cloud::Write::Kind::Set, root, {{"country", fixture.country()}}, false, {}});
    for (const auto &bill : DatabaseService::billsBox().values())
        request.writes.push_back({cloud::Write::Kind::Set, root + QStringLiteral("/bills/") + bill->id, bill->toMap(), false, {}});
    engine.commit(cloud::Caller{{}, {}, true}, request);
    cloud::functions::ShopFigures figures(engine, root, now.millisecondsSinceEpoch());
    return figures.salesOn(figures.today());
}

class OneDayEverywhereTest : public ::testing::TestWithParam<Country> {};

TEST_P(OneDayEverywhereTest, TodaysSalesAreTheSameOnEveryScreen) {
    testing_support::ZoneScope zone(GetParam().zone);
    FixtureRestaurant fixture(QString::fromLatin1(GetParam().code));
    const DateTime now = FixtureRestaurant::now(fixture.country());
    const DateTime today = DateTime::local(now.toLocal().year(), now.toLocal().month(), now.toLocal().day());

    const auto dashboard =
        features::dashboard::dashboardDataOf(features::dashboard::dayRange(now, std::nullopt, now));
    ASSERT_GT(dashboard.billCount, 0) << "the fixture has no bills today";

    fixture.container().notifier(reportPeriodProvider).setState(ReportPeriod::today);
    const double reports = fixture.container().read(reportDataProvider)->totalSales;
    const double walked = salesTallyOf(ReportBillRepository().getByDateRange(today, today), {today, today}).sales.totalSales;

    // The day close counts what was collected: every shift's live bills and today's bills without
    // a shift, pending ones left out.
    QStringList shifts;
    for (const auto &bill : BillRepository().getByDate(today))
        if (bill->sessionId && !bill->sessionId->isEmpty() && !shifts.contains(*bill->sessionId)) shifts << *bill->sessionId;
    const double dayClose = features::dayclose::liveSalesForSessions(shifts).total +
                            features::dayclose::unassignedBillsToday(std::nullopt).amount;

    EXPECT_EQ(paisa(reports), paisa(dashboard.totalSales));
    EXPECT_EQ(paisa(walked), paisa(dashboard.totalSales));
    EXPECT_EQ(paisa(dayClose), paisa(dashboard.totalSales - dashboard.pendingTotal));
    EXPECT_EQ(paisa(assistantsToday(fixture, now)), paisa(dashboard.totalSales));
}

INSTANTIATE_TEST_SUITE_P(Countries, OneDayEverywhereTest,
                         ::testing::Values(Country{"IN", "Asia/Kolkata"}, Country{"AE", "Asia/Dubai"}),
                         [](const auto &info) { return std::string(info.param.code); });

}  // namespace
