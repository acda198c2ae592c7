// The other report sections over six months of the year of bills (about 100,000 in the period):
// the partners', void, staff, category and monthly figures each computed afresh, the Bill
// History document, and its PDF and drawn ticket with the longest stretch the interface thread
// is kept from painting.
#include "features/report_screens/section_documents.h"
#include "features/reports/reports_providers.h"

#include "core/pdf/category_pdf.h"
#include "core/printer/report_ticket.h"
#include "core/region/region_config.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "year_of_bills.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace rp = features::reports;
namespace rs = features::report_screens;
using namespace reports_bench;

namespace {

void sixMonths(state::ProviderContainer &container) {
    container.notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::sixMonths);
}

// Arg 0 partners, 1 voids, 2 staff, 3 categories, 4 the monthly comparison: each made again as
// after a bill write (the partners read their bills themselves, the others have them at hand);
// arg 5 the partners' computation alone, on bills at hand; arg 6 the one pass over the lines alone.
// Cold: the first computation after the store was opened again.
void BM_SectionFigures(benchmark::State &state, bool cold) {
    stored();
    if (cold) stored().reopen();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    sixMonths(container);
    const int64_t which = state.range(0);
    auto keepBills = container.listen(rp::reportBillsProvider, state::Listener<rp::ReportBills>([](const auto *, const auto &) {}));
    auto keepData = container.listen(rp::reportDataProvider,
                                     state::Listener<std::shared_ptr<const rp::ReportData>>([](const auto *, const auto &) {}));
    for (auto _ : state) {
        switch (which) {
        case 0:
            container.invalidate(rp::onlineReportProvider);
            benchmark::DoNotOptimize(container.read(rp::onlineReportProvider).size());
            break;
        case 1:
            container.invalidate(rp::voidReportProvider);
            benchmark::DoNotOptimize(container.read(rp::voidReportProvider)->voidCount);
            break;
        case 2:
            container.invalidate(rp::cashierReportProvider);
            benchmark::DoNotOptimize(container.read(rp::cashierReportProvider)->totalSales);
            break;
        case 3:
            // The categories come from the one pass over the lines the sales data share; after a
            // bill write that pass is made again.
            container.invalidate(rp::reportSalesTallyProvider);
            container.invalidate(rp::categorySalesProvider);
            benchmark::DoNotOptimize(container.read(rp::categorySalesProvider).size());
            break;
        case 4:
            container.invalidate(rp::monthlyCompareProvider);
            benchmark::DoNotOptimize(container.read(rp::monthlyCompareProvider).size());
            break;
        case 5: {
            const rp::ReportBills &bills = container.read(rp::reportBillsProvider);
            benchmark::DoNotOptimize(rp::channelReportOf(bills.live(), bills.voided(), RestaurantSettings{}).size());
            break;
        }
        default: {
            const rp::ReportBills &bills = container.read(rp::reportBillsProvider);
            benchmark::DoNotOptimize(rp::salesTallyOf(bills.live(), container.read(rp::reportDateRangeProvider)).bills);
        }
        }
    }
    state.counters["bills"] = double(container.read(rp::reportBillsProvider).live().size());
}
BENCHMARK_CAPTURE(BM_SectionFigures, cold, true)->DenseRange(0, 4)->Apply(coldRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionFigures, warm, false)->DenseRange(0, 6)->Apply(fiveRuns)->Unit(benchmark::kMillisecond);

rs::ReportDoc billHistoryDoc(state::ProviderContainer &container) {
    auto gathering = rs::documentFigures(container, QStringLiteral("bills"));
    return rs::categoryDoc(QStringLiteral("bills"), testing_support::runTask(std::move(gathering)));
}

// The Bill History document of six months: arg 0 with its bills read again (as after a bill
// write), arg 1 from the figures at hand (the press on an open screen).
void BM_BillHistoryDocument(benchmark::State &state, bool cold) {
    stored();
    if (cold) stored().reopen();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    sixMonths(container);
    auto keep = container.listen(rp::reportBillHistoryProvider, state::Listener<BillRepository::Bills>([](const auto *, const auto &) {}));
    const bool readAgain = state.range(0) == 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        if (readAgain) container.invalidate(rp::reportBillsProvider);
        rows = billHistoryDoc(container).rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK_CAPTURE(BM_BillHistoryDocument, cold, true)->Arg(0)->Apply(coldRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BillHistoryDocument, warm, false)->Arg(0)->Arg(1)->Iterations(5)->Apply(fiveRuns)->Unit(benchmark::kMillisecond);

// Arg 0: the six months' Bill History as a PDF; arg 1 as a drawn ticket (the rupee makes it a
// picture). The time is the whole job; "frameMs" the longest stretch without a turn of the loop.
void BM_BillHistoryOutputs(benchmark::State &state, bool cold) {
    stored();
    if (cold) stored().reopen();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    sixMonths(container);
    const rs::ReportDoc doc = billHistoryDoc(container);
    RestaurantSettings settings;
    settings.restaurantName = QStringLiteral("Spice Route");
    settings.paperWidth = 80;
    const bool pdf = state.range(0) == 0;
    double frame = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        frame = std::max(frame, longestStretchMs([&]() -> QCoro::Task<> {
            if (pdf) {
                auto drawing = pdf::renderCategoryPdfInTurns(QStringLiteral("6 Months"), doc.rows, settings.restaurantName,
                                                             doc.title, lastEvening());
                bytes = (co_await std::move(drawing)).size();
            } else {
                auto drawing = report_ticket::generateReport(settings, QStringLiteral("6 Months"), doc.rows, doc.title, lastEvening());
                bytes = (co_await std::move(drawing)).size();
            }
        }));
    }
    state.counters["frameMs"] = frame;
    state.counters["rows"] = double(doc.rows.size());
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK_CAPTURE(BM_BillHistoryOutputs, cold, true)->Arg(0)->Arg(1)->Apply(coldRun)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BillHistoryOutputs, warm, false)->Arg(0)->Arg(1)->Iterations(2)->Apply(fiveRuns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    return reports_bench::runBenchmarks(argc, argv);
}
