// The figures the days' totals serve, over the reports' year of bills (200,000 unless
// ZERBANO_BENCH_BILLS says otherwise, in shifts of 2,000 bills): each target beside a floor
// of the same run. "cold" is the first question after the store was opened
// again (no day's totals built yet; cold 2: after the bill index's preparation, which the till
// runs after its first frame); "warm" the same question asked afresh, as after a bill
// write. The floors: "walk" reads the same period's bills through the repository and adds up
// their totals only, the least a figure that reads them costs; "frame" is the same screen's
// first frame over a day without bills.
#include "core/billing/day_totals_book.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"
#include "core/database/repositories/bill_repository.h"
#include "core/router/navigator.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "features/channels/channels_providers.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/dashboard/dashboard_services.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/session_figures.h"
#include "features/local_data/bill_freshness_notifier.h"
#include "features/report_screens/reports_screen.h"
#include "features/reports/reports_providers.h"
#include "models/bill.h"
#include "models/purchase_bill.h"
#include "support/test_support.h"
#include "reports/year_of_bills.h"
#include "set_up_till.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <type_traits>

namespace rp = features::reports;

namespace {

using reports_bench::lastEvening;
using reports_bench::stored;

int bills() {
    return reports_bench::kBills;
}
DateTime today() {
    return lastEvening().startOfDay();
}

// The reports' quiet start (a day close this morning), and a dashboard that stays offline.
std::vector<state::Override> quiet() {
    features::dashboard::DashboardServices services;
    services.syncFromCloud = []() -> QCoro::Task<utils::Result<>> {
        co_return utils::Failure{QStringLiteral("Could not sync from the cloud."), QStringLiteral("offline")};
    };
    services.reportWinTillVersion = []() -> QCoro::Task<> { co_return; };
    services.checkForUpdate = [](QWidget *) -> QCoro::Task<> { co_return; };
    services.isShiftOpen = [](QString) -> QCoro::Task<bool> { co_return false; };
    std::vector<state::Override> overrides = reports_bench::quiet();
    overrides.push_back(features::dashboard::dashboardServicesProvider.overrideWithValue(services));
    overrides.push_back(bench::reachablePrinter());
    return overrides;
}

void drawFrame(QWidget &screen) {
    QImage frame(screen.size(), QImage::Format_ARGB32_Premultiplied);
    screen.render(&frame);
    benchmark::DoNotOptimize(frame.bits());
}

void showDays(state::ProviderContainer &container, const DateTime &from, const DateTime &to) {
    container.notifier(rp::reportCustomRangeProvider).setState(rp::DateRange{from, to});
    container.notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::custom);
}

// The floor "walk": the period's bills read and their totals added.
void walkTotals(const DateTime &from, const DateTime &to) {
    double sum = 0;
    for (const auto &bill : BillRepository().getByDateRange(from, to)) sum += bill->total;
    benchmark::DoNotOptimize(sum);
}

// A measured piece of work; a screen it gives back is let go once the clock is stopped: leaving
// a screen is no part of its figures and first frame.
template <typename Work>
std::unique_ptr<QWidget> run(Work &work, state::ProviderContainer &container) {
    if constexpr (std::is_void_v<std::invoke_result_t<Work &, state::ProviderContainer &>>) {
        work(container);
        return nullptr;
    } else {
        return work(container);
    }
}

// Each run on the store as the mode wants it: reopened (cold) or as it stands (warm).
template <typename Setup, typename Work>
void measure(benchmark::State &state, Setup setup, Work work) {
    stored();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    const bool cold = state.range(0) >= 1;
    const bool prepared = state.range(0) == 2;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) stored().reopen();
        if (prepared) testing_support::runTask(BillIndex::prepare([] { return &DatabaseService::billsBox(); }));
        auto container = std::make_unique<state::ProviderContainer>(quiet());
        setup(*container);
        if (!cold) {
            // The days' totals built by an earlier question, the providers computed afresh.
            auto warmUp = std::make_unique<state::ProviderContainer>(quiet());
            setup(*warmUp);
            run(work, *warmUp);
            // A till that has been open a while wrote its index and days' totals files long ago;
            // the first question's writes would otherwise run beside the timed one.
            BillIndex::of(DatabaseService::billsBox()).waitForFile();
            DayTotalsBook::of(DatabaseService::billsBox()).waitForFile();
        }
        state.ResumeTiming();
        std::unique_ptr<QWidget> shown = run(work, *container);
        state.PauseTiming();
        shown.reset();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["bills"] = bills();
}

// The sales data, billing counters, kitchen stations and stock of 30 days; the floor walks them.
void BM_ThirtyDayReports(benchmark::State &state) {
    const bool floor = state.range(1) == 1;
    measure(
        state, [](state::ProviderContainer &c) { showDays(c, today().addDays(-29), today()); },
        [&](state::ProviderContainer &c) {
            if (floor) return walkTotals(today().addDays(-29), today());
            benchmark::DoNotOptimize(c.read(rp::reportDataProvider)->totalSales);
            benchmark::DoNotOptimize(c.read(rp::billingCounterReportProvider).totalSales);
            benchmark::DoNotOptimize(c.read(rp::counterReportProvider).totalRevenue);
            benchmark::DoNotOptimize(c.read(rp::stockReportProvider).size());
        });
}

// The kitchen-station report of 30 days alone.
void BM_KitchenStations30Days(benchmark::State &state) {
    measure(
        state, [](state::ProviderContainer &c) { showDays(c, today().addDays(-29), today()); },
        [](state::ProviderContainer &c) { benchmark::DoNotOptimize(c.read(rp::counterReportProvider).totalRevenue); });
}

// The category sales of six months; the floor walks them.
void BM_CategorySalesSixMonths(benchmark::State &state) {
    const bool floor = state.range(1) == 1;
    measure(
        state, [](state::ProviderContainer &c) { c.notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::sixMonths); },
        [&](state::ProviderContainer &c) {
            if (floor) return walkTotals(rp::rangeOf(rp::ReportPeriod::sixMonths, std::nullopt, DateTime::now()).from, today());
            benchmark::DoNotOptimize(c.read(rp::categorySalesProvider).size());
        });
}

// A week's expected partner settlement; the floor walks the week's bills.
void BM_WeekSettlement(benchmark::State &state) {
    const bool floor = state.range(1) == 1;
    measure(
        state, [](state::ProviderContainer &) {},
        [&](state::ProviderContainer &c) {
            if (floor) return walkTotals(today().addDays(-6), today());
            benchmark::DoNotOptimize(c.read(features::channels::settlementExpectedProvider).size());
        });
}

// A new Reports screen over 365 days: every figure it watches and its first frame. The floor
// "frame" is the screen over one day without bills.
void BM_ReportsScreenYear(benchmark::State &state) {
    const bool floor = state.range(1) == 1;
    const DateTime from = floor ? today().addDays(1) : today().addDays(-364);
    const DateTime to = floor ? today().addDays(1) : today();
    measure(
        state, [&](state::ProviderContainer &c) { showDays(c, from, to); },
        [](state::ProviderContainer &c) -> std::unique_ptr<QWidget> {
            auto screen = std::make_unique<features::report_screens::ReportsScreen>(c);
            screen->resize(1366, 768);
            drawFrame(*screen);
            return screen;
        });
}

// What the Reports screen over 365 days reads, one provider each, computed afresh on days'
// totals already built: 0 the period's bills, 1 their history list, 2 the sales tally, 3 the
// billing counters, 4 the card schemes, 5 the staff report, 6 the monthly compare, 7 the
// business day's sales.
void BM_YearReportParts(benchmark::State &state) {
    stored();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    state::ProviderContainer c(quiet());
    showDays(c, today().addDays(-364), today());
    benchmark::DoNotOptimize(c.read(rp::reportSalesTallyProvider)->bills);
    const int64_t part = state.range(0);
    for (auto _ : state) {
        switch (part) {
        case 0: c.invalidate(rp::reportBillsProvider); benchmark::DoNotOptimize(c.read(rp::reportBillsProvider).live().size()); break;
        case 1: c.invalidate(rp::reportBillHistoryProvider); benchmark::DoNotOptimize(c.read(rp::reportBillHistoryProvider).size()); break;
        case 2: c.invalidate(rp::reportSalesTallyProvider); benchmark::DoNotOptimize(c.read(rp::reportSalesTallyProvider)->bills); break;
        case 3: c.invalidate(rp::billingCounterReportProvider); benchmark::DoNotOptimize(c.read(rp::billingCounterReportProvider).totalSales); break;
        case 4: c.invalidate(rp::cardBrandBreakdownProvider); benchmark::DoNotOptimize(c.read(rp::cardBrandBreakdownProvider).size()); break;
        case 5: c.invalidate(rp::cashierReportProvider); benchmark::DoNotOptimize(c.read(rp::cashierReportProvider).get()); break;
        case 6: c.invalidate(rp::monthlyCompareProvider); benchmark::DoNotOptimize(c.read(rp::monthlyCompareProvider).size()); break;
        default: c.invalidate(rp::businessDaySalesProvider); benchmark::DoNotOptimize(c.read(rp::businessDaySalesProvider).has_value()); break;
        }
    }
}
BENCHMARK(BM_YearReportParts)->DenseRange(0, 7)->Iterations(5)->Unit(benchmark::kMillisecond);

// The dashboard's day figures and its first frame on the till that rang the bills (named, its
// menu stored, its printer connected: no "Get started" card); the floor walks the day's bills.
// The checklist case is the same till before its printer is connected.
void dashboardDay(benchmark::State &state, bool printer) {
    static const bool setUp = (stored(), bench::storeTillSetUp(), true);
    (void)setUp;
    const bool floor = state.range(1) == 1;
    measure(
        state,
        [&](state::ProviderContainer &c) {
            if (printer) bench::connectPrinter(c);
            else bench::forgetPrinter();
        },
        [&](state::ProviderContainer &c) -> std::unique_ptr<QWidget> {
            if (floor) {
                walkTotals(today(), today());
                return nullptr;
            }
            auto screen = std::make_unique<features::dashboard::DashboardScreen>(c);
            screen->resize(1366, 768);
            drawFrame(*screen);
            // A look-up of a few microseconds; the warm-up runs paused, so it stays timed.
            if (bench::checklistShown(*screen) == printer) state.SkipWithError("the checklist is not as the till's set-up says");
            return screen;
        });
}
void BM_DashboardDay(benchmark::State &state) {
    dashboardDay(state, true);
}
void BM_DashboardDayChecklist(benchmark::State &state) {
    dashboardDay(state, false);
}

// The Z report's data of the open shift of 2,000 bills; the floor adds up those bills' totals.
void BM_ZReportOfAShift(benchmark::State &state) {
    const bool floor = state.range(1) == 1;
    CashSession shift;
    shift.sessionId = "s0";
    shift.openedAt = lastEvening().addDays(-8);
    measure(
        state, [](state::ProviderContainer &) {},
        [&](state::ProviderContainer &) {
            if (floor) {
                double sum = 0;
                for (const auto &bill : BillRepository().getBetween(shift.openedAt, lastEvening().addDays(1)))
                    if (bill->sessionId == shift.sessionId) sum += bill->total;
                benchmark::DoNotOptimize(sum);
                return;
            }
            benchmark::DoNotOptimize(features::dayclose::computeZReportData({"s0"}, {}, {shift}).invoiceCount);
        });
}

// A new bill while the 30-day summary is open: it adds itself to the period's totals.
void BM_NewBillOnAnOpenReport(benchmark::State &state) {
    stored();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    showDays(container, today().addDays(-29), today());
    benchmark::DoNotOptimize(container.read(rp::reportDataProvider)->totalSales);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bill bill = reports_bench::storedBill(bills() - 1);
        bill.id = QStringLiteral("new-%1").arg(++n);
        bill.dateTime = lastEvening().addSeconds(n);
        bill.isCancelled = false;
        testing_support::runTask(BillRepository().save(bill));
        container.invalidate(rp::reportBillsProvider);
        state.ResumeTiming();
        benchmark::DoNotOptimize(container.read(rp::reportDataProvider)->totalSales);
        benchmark::DoNotOptimize(container.read(rp::counterReportProvider).totalRevenue);
    }
}

// Arg 0: warm (0), cold (1) or cold with the index prepared (2); arg 1: the target (0) or its floor (1).
void modes(benchmark::internal::Benchmark *b) {
    b->ArgNames({"cold", "floor"});
    for (int cold : {0, 1, 2})
        for (int floor : {0, 1}) b->Args({cold, floor});
    b->Iterations(5)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ThirtyDayReports)->Apply(modes);
BENCHMARK(BM_WeekSettlement)->Apply(modes);
BENCHMARK(BM_ReportsScreenYear)->Apply(modes);
BENCHMARK(BM_ZReportOfAShift)->Apply(modes);
BENCHMARK(BM_DashboardDay)->Apply(modes);
BENCHMARK(BM_DashboardDayChecklist)->Apply(modes);
BENCHMARK(BM_KitchenStations30Days)->ArgNames({"cold"})->Arg(0)->Arg(1)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategorySalesSixMonths)->Apply(modes);
BENCHMARK(BM_NewBillOnAnOpenReport)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return reports_bench::runBenchmarks(argc, argv);
}
