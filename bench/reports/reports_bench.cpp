// The reports over a year of bills (200,000 stored, about 548 a day): the figures of 30 days
// (sales data, billing counters, kitchen stations, stock), the first load of 6 months, a section
// switch and "Load more" on the open screen, a new bill's recompute, and the 6-month CSV's UI
// thread share beside its worker's join.
#include "features/local_data/bill_freshness_notifier.h"
#include "features/report_screens/reports_screen.h"
#include "features/report_screens/report_exports.h"
#include "features/reports/report_csv.h"
#include "features/reports/reports_providers.h"
#include "platform/share_sheet.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "features/dayclose/cash_session_providers.h"
#include "support/test_support.h"
#include "year_of_bills.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace rp = features::reports;
using features::report_screens::ReportsScreen;

namespace {

using namespace reports_bench;

void drawFrame(QWidget &screen) {
    QImage frame(screen.size(), QImage::Format_ARGB32_Premultiplied);
    screen.render(&frame);
    benchmark::DoNotOptimize(frame.bits());
}

void last30Days(state::ProviderContainer &container) {
    const DateTime to = lastEvening().startOfDay();
    container.notifier(rp::reportCustomRangeProvider).setState(rp::DateRange{to.addDays(-29), to});
    container.notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::custom);
}

// The four reports of 30 days computed afresh, as after a bill write. Cold: the first time after
// the store was opened, the bills' index not yet built.
void BM_ThirtyDaysOfReports(benchmark::State &state, bool cold) {
    stored();
    if (cold) stored().reopen();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    last30Days(container);
    const int64_t part = state.range(0);
    for (auto _ : state) {
        // Equal bills would let the figures stand; each is made again as after a new bill.
        if (part == 0 || part == 1) container.invalidate(rp::reportBillsProvider);
        if (part == 0 || part == 2) container.invalidate(rp::reportSalesTallyProvider);
        if (part == 0 || part == 3) container.invalidate(rp::reportDataProvider);
        if (part == 0 || part == 4) container.invalidate(rp::billingCounterReportProvider);
        if (part == 0 || part == 5) container.invalidate(rp::counterReportProvider);
        if (part == 0 || part == 6) container.invalidate(rp::stockReportProvider);
        if (part == 2) benchmark::DoNotOptimize(container.read(rp::reportSalesTallyProvider)->bills);
        benchmark::DoNotOptimize(container.read(rp::reportDataProvider)->totalSales);
        benchmark::DoNotOptimize(container.read(rp::billingCounterReportProvider).totalSales);
        benchmark::DoNotOptimize(container.read(rp::counterReportProvider).totalRevenue);
        benchmark::DoNotOptimize(container.read(rp::stockReportProvider).size());
    }
    state.counters["bills"] = double(container.read(rp::reportBillsProvider).live().size());
}
// Arg 0: all four together; 1: the period's bills alone; 2: the one pass over their lines alone;
// 3 to 6: the sales data, billing counters, kitchen stations and stock from it alone.
BENCHMARK_CAPTURE(BM_ThirtyDaysOfReports, cold, true)->Arg(0)->Apply(coldRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ThirtyDaysOfReports, warm, false)->DenseRange(0, 6)->Apply(fiveRuns)->Unit(benchmark::kMillisecond);

// A new screen on "6 Months": every figure it watches and its first frame. Cold: the first one
// after the store was opened.
void BM_SixMonthsFirstLoad(benchmark::State &state, bool cold) {
    stored();
    if (cold) stored().reopen();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    for (auto _ : state) {
        state.PauseTiming();
        auto container = std::make_unique<state::ProviderContainer>(quiet());
        container->notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::sixMonths);
        state.ResumeTiming();
        {
            ReportsScreen screen(*container);
            screen.resize(1366, 768);
            drawFrame(screen);
        }
        state.PauseTiming();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_SixMonthsFirstLoad, cold, true)->Apply(coldRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SixMonthsFirstLoad, warm, false)->Iterations(3)->Apply(fiveRuns)->Unit(benchmark::kMillisecond);

// On the open screen of 30 days: arg 0 switches between two built sections, arg 1 "Load more" in
// the bill history, arg 2 a new bill's recompute while the summary is shown. Cold: the store
// opened again before the screen, and only the first step timed (for arg 0, the first visit of
// "Item Wise", built then).
void BM_OpenScreen(benchmark::State &state, bool cold) {
    stored();
    if (cold) stored().reopen();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    last30Days(container);
    ReportsScreen screen(container);
    screen.resize(1366, 768);
    if (!cold) {
        screen.selectSection("items");
        screen.selectSection("payment");
        screen.selectSection("bills");
    }
    screen.selectSection("summary");
    drawFrame(screen);
    const int64_t mode = state.range(0);
    bool onItems = false;
    int64_t paintNs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        if (mode == 0) {
            onItems = !onItems;
            screen.selectSection(onItems ? "items" : "summary");
        } else if (mode == 1) {
            if (screen.shownSection() != "bills") screen.selectSection("bills");
            auto &shown = container.notifier(rp::reportBillsShownProvider);
            if (shown.state() > 2'000) {
                state.PauseTiming();
                shown.setState(20);
                QCoreApplication::processEvents();
                state.ResumeTiming();
            }
            shown.setState(shown.state() + 50);
            QCoreApplication::processEvents();
        } else {
            state.PauseTiming();
            Bill bill = storedBill(kBills + int(state.iterations()));
            bill.id = QStringLiteral("new-%1").arg(state.iterations());
            bill.dateTime = lastEvening();
            testing_support::runTask(BillRepository().save(bill));
            state.ResumeTiming();
            container.invalidate(rp::reportBillsProvider);
            QCoreApplication::processEvents();
        }
        QElapsedTimer painting;
        painting.start();
        drawFrame(screen);
        paintNs += painting.nsecsElapsed();
        ++frames;
    }
    // The share of the time that is the frame's painting.
    state.counters["paintMs"] = frames ? double(paintNs) / 1e6 / double(frames) : 0;
}
BENCHMARK_CAPTURE(BM_OpenScreen, cold, true)->Arg(0)->Arg(1)->Arg(2)->Apply(coldRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenScreen, warm, false)->Arg(0)->Arg(1)->Arg(2)->Apply(fiveRuns)->Unit(benchmark::kMillisecond);

// Takes the shared file and lets it be.
class KeptShare : public platform::ShareSheet {
public:
    QCoro::Task<> shareFile(QString path, QString, QString, QString) override {
        QFile::remove(path);
        co_return;
    }
    QCoro::Task<> shareText(QString, QString) override { co_return; }
};

// The 6-month CSV: arg 0 is all the UI thread does (inputs, summary lines, plain bill records; the
// export spreads the records over turns of the event loop), arg 1 the worker's sort, format and
// join, arg 2 the whole export from the tap to the share sheet, with "frameMs" the longest
// stretch the UI thread could not paint.
void BM_SixMonthCsv(benchmark::State &state, bool cold) {
    stored();
    if (cold) stored().reopen();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    container.notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::sixMonths);
    const int64_t part = state.range(0);
    platform::setShareSheet(std::make_shared<KeptShare>());
    const auto in = features::report_screens::salesReportInputs(container);
    const auto bills = container.read(rp::reportBillRepoProvider)->getByDateRange(in.data->from, in.data->to);
    std::vector<rp::CsvBillRow> rows;
    for (const auto &bill : bills) rows.push_back(rp::csvBillRowOf(*bill));
    double frame = 0;
    for (auto _ : state) {
        if (part == 0) {
            const auto inputs = features::report_screens::salesReportInputs(container);
            auto lines = rp::csvSummaryLines(inputs);
            std::vector<rp::CsvBillRow> records;
            records.reserve(bills.size());
            for (const auto &bill : container.read(rp::reportBillRepoProvider)->getByDateRange(inputs.data->from, inputs.data->to))
                records.push_back(rp::csvBillRowOf(*bill));
            benchmark::DoNotOptimize(records.data());
        } else if (part == 1) {
            const QString text = rp::csvText(rp::csvSummaryLines(in), rows);
            benchmark::DoNotOptimize(text.size());
        } else {
            frame = std::max(frame, longestStretchMs([&]() -> QCoro::Task<> {
                co_await features::report_screens::shareReportCsv(container);
            }));
        }
    }
    platform::setShareSheet(nullptr);
    state.counters["bills"] = double(rows.size());
    if (part == 2) state.counters["frameMs"] = frame;
}
BENCHMARK_CAPTURE(BM_SixMonthCsv, cold, true)->Arg(2)->Apply(coldRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SixMonthCsv, warm, false)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Apply(fiveRuns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return reports_bench::runBenchmarks(argc, argv);
}
