// The reports over a year of bills (200,000 stored, about 548 a day): the figures of 30 days
// (sales data, billing counters, kitchen stations, stock), the first load of 6 months, a section
// switch and "Load more" on the open screen, a new bill's recompute, and the 6-month CSV's UI
// thread share beside its worker's join.
#include "features/local_data/bill_freshness_notifier.h"
#include "features/report_screens/reports_screen.h"
#include "features/report_screens/report_exports.h"
#include "features/reports/report_csv.h"
#include "features/reports/reports_providers.h"

#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "features/dayclose/cash_session_providers.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace rp = features::reports;
using features::report_screens::ReportsScreen;

namespace {

constexpr int kBills = 200'000;
constexpr int kDays = 365;
const QStringList kMethods = {"Cash", "Card", "UPI", "Split", "TalabatSettlement", "Pending", "Voucher", "Credit"};
const DateTime kFirstDay = DateTime::local(2025, 3, 1);

Bill storedBill(int n) {
    Bill b;
    const int day = int(int64_t(n) * kDays / kBills);
    b.id = QStringLiteral("B%1").arg(n);
    b.billNumber = QStringLiteral("ZRBC%1%2").arg(1 + n % 3).arg(n, 6, 10, QLatin1Char('0'));
    b.dateTime = kFirstDay.addDays(day).addSeconds(8 * 3600 + int64_t(n % 548) * 100);
    b.orderType = n % 3 == 0 ? "Parcel" : (n % 7 == 0 ? "Delivery" : "Dining");
    b.tableNumber = n % 12;
    b.paymentMethod = kMethods[n % kMethods.size()];
    b.subtotal = 100 + n % 50;
    b.cgst = 2.5;
    b.sgst = 2.5;
    b.total = b.subtotal + 5;
    b.splitCash = b.total / 2;
    b.splitCard = b.total / 2;
    b.sessionId = QStringLiteral("s%1").arg(day);
    b.staffName = n % 2 ? "Anita" : "Ravi";
    b.isCancelled = n % 97 == 0;
    for (int line = 0; line < 3; ++line) {
        BillItem item;
        item.menuItemId = QStringLiteral("item-%1").arg((n + line) % 40);
        item.name = QStringLiteral("Dish %1").arg((n + line) % 40);
        item.price = 30 + line;
        item.quantity = 1 + line;
        b.items.push_back(item);
    }
    return b;
}

class StoredBills {
public:
    StoredBills() {
        QDir().mkpath(dir_.filePath("Local"));
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{dir_.filePath("Local"), dir_.filePath("Documents")}));
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> bills;
        bills.reserve(kBills);
        for (int n = 0; n < kBills; ++n) {
            auto b = std::make_shared<Bill>(storedBill(n));
            bills.emplace_back(b->id, b);
        }
        testing_support::runTask(DatabaseService::billsBox().putAll(std::move(bills)));
    }

private:
    QTemporaryDir dir_;
};

StoredBills &stored() {
    static StoredBills bills;
    return bills;
}

// The evening of the last stored day.
DateTime lastEvening() {
    return kFirstDay.addDays(kDays - 1).addSeconds(22 * 3600);
}

std::vector<state::Override> quiet() {
    features::local_data::BillSyncServices sync;
    sync.syncFromCloud = [](bool) -> QCoro::Task<bool> { co_return true; };
    sync.lastBillSyncAt = [] { return std::optional<DateTime>(DateTime::now()); };
    sync.onSynced = [] {};
    return {features::local_data::billSyncServicesProvider.overrideWithValue(sync),
            features::dayclose::businessDayStartProvider.overrideWithValue(
                state::AsyncValue<std::optional<DateTime>>::data(lastEvening().addSeconds(-14 * 3600))),
            features::dayclose::todaysShiftsProvider.overrideWithValue(state::AsyncValue<std::vector<CashSession>>::data({}))};
}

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

// The four reports of 30 days computed afresh, as after a bill write.
void BM_ThirtyDaysOfReports(benchmark::State &state) {
    stored();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    last30Days(container);
    const int64_t part = state.range(0);
    for (auto _ : state) {
        // Equal bills would let the figures stand; each is made again as after a new bill.
        if (part == 0 || part == 1) container.invalidate(rp::reportBillsProvider);
        if (part == 0 || part == 2) container.invalidate(rp::reportDataProvider);
        if (part == 0 || part == 3) container.invalidate(rp::billingCounterReportProvider);
        if (part == 0 || part == 4) container.invalidate(rp::counterReportProvider);
        if (part == 0 || part == 5) container.invalidate(rp::stockReportProvider);
        benchmark::DoNotOptimize(container.read(rp::reportDataProvider)->totalSales);
        benchmark::DoNotOptimize(container.read(rp::billingCounterReportProvider).totalSales);
        benchmark::DoNotOptimize(container.read(rp::counterReportProvider).totalRevenue);
        benchmark::DoNotOptimize(container.read(rp::stockReportProvider).size());
    }
    state.counters["bills"] = double(container.read(rp::reportBillsProvider).live.size());
}
// Arg 0: all four together; 1: the period's bills alone; 2 to 5: the sales data, billing
// counters, kitchen stations and stock alone.
BENCHMARK(BM_ThirtyDaysOfReports)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// A new screen on "6 Months": every figure it watches and its first frame.
void BM_SixMonthsFirstLoad(benchmark::State &state) {
    stored();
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
BENCHMARK(BM_SixMonthsFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// On the open screen of 30 days: arg 0 switches between two built sections, arg 1 "Load more" in
// the bill history, arg 2 a new bill's recompute while the summary is shown.
void BM_OpenScreen(benchmark::State &state) {
    stored();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    last30Days(container);
    ReportsScreen screen(container);
    screen.resize(1366, 768);
    screen.selectSection("items");
    screen.selectSection("payment");
    screen.selectSection("bills");
    screen.selectSection("summary");
    drawFrame(screen);
    const int64_t mode = state.range(0);
    bool onItems = false;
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
        drawFrame(screen);
    }
}
BENCHMARK(BM_OpenScreen)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The 6-month CSV: arg 0 is what the UI thread does (inputs, summary lines, plain bill records),
// arg 1 the worker's sort, format and join.
void BM_SixMonthCsv(benchmark::State &state) {
    stored();
    ScopedManualClock clock(lastEvening().microsecondsSinceEpoch());
    state::ProviderContainer container(quiet());
    container.notifier(rp::reportPeriodProvider).setState(rp::ReportPeriod::sixMonths);
    const bool uiShare = state.range(0) == 0;
    const auto in = features::report_screens::salesReportInputs(container);
    const auto bills = container.read(rp::reportBillRepoProvider)->getByDateRange(in.data->from, in.data->to);
    std::vector<rp::CsvBillRow> rows;
    for (const auto &bill : bills) rows.push_back(rp::csvBillRowOf(*bill));
    for (auto _ : state) {
        if (uiShare) {
            const auto inputs = features::report_screens::salesReportInputs(container);
            auto lines = rp::csvSummaryLines(inputs);
            std::vector<rp::CsvBillRow> records;
            records.reserve(bills.size());
            for (const auto &bill : container.read(rp::reportBillRepoProvider)->getByDateRange(inputs.data->from, inputs.data->to))
                records.push_back(rp::csvBillRowOf(*bill));
            benchmark::DoNotOptimize(records.data());
        } else {
            const QString text = rp::csvText(rp::csvSummaryLines(in), rows);
            benchmark::DoNotOptimize(text.size());
        }
    }
    state.counters["bills"] = double(rows.size());
}
BENCHMARK(BM_SixMonthCsv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stored();
    DatabaseService::shutdown();
    return 0;
}
