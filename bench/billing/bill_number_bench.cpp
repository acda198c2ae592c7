// Minting the next bill number with 200,000 bills in the box (two years of a busy till; other
// sizes through ZERBANO_BENCH_BILLS): with the cached floor, after the floor was dropped, after
// another device's bill came in, and beside them the floor of the one flushed settings write
// every mint makes; the number part alone (the series' floor read from the bill index after
// another device's bill) shows what the mint adds to that write.
#include "bill_count.h"
#include "bill_id.h"
#include "core/billing/bill_number_allocator.h"
#include "core/billing/counter_series.h"
#include "core/billing/settings_record.h"
#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"
#include "core/database/repositories/settings_repository.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using testing_support::runTask;
const int kBills = bench::billCount(200'000);

// The device's boxes with the bills, filled once for all benchmarks; every tenth is of counter 3.
void openFilledStore() {
    static QTemporaryDir dir;
    static bool open = false;
    if (open) return;
    QDir().mkpath(dir.filePath("Local"));
    runTask(DatabaseService::initialize(BoxStorage::Places{dir.filePath("Local"), {}}));
    box::TypedBox<Bill> &bills = DatabaseService::billsBox();
    for (int start = 0; start < kBills; start += 2000) {
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> batch;
        for (int n = start; n < std::min(kBills, start + 2000); ++n) {
            auto bill = std::make_shared<Bill>();
            bill->id = bench::billId(n);
            bill->billNumber = n % 10 == 0 ? QString("ZRBC3%1").arg(n, 4, 10, QChar('0'))
                                           : QString("ZRBW%1").arg(n, 4, 10, QChar('0'));
            bill->dateTime = DateTime::local(2023, 1, 1).addSeconds(n * 300);
            batch.emplace_back(bill->id, bill);
        }
        runTask(bills.putAll(std::move(batch)));
    }
    open = true;
}

// The floor: the one flushed write of the settings record that every mint makes.
void BM_FloorSettingsWrite(benchmark::State &state) {
    openFilledStore();
    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    for (auto _ : state) runTask(billing::detail::storeSettingsRecord(settings));
}
BENCHMARK(BM_FloorSettingsWrite)->Unit(benchmark::kMicrosecond);

void BM_NextNumberWithCachedFloor(benchmark::State &state) {
    openFilledStore();
    BillNumberAllocator::invalidateIssuedFloor();
    runTask(BillNumberAllocator::getNextBillNumber());
    for (auto _ : state) benchmark::DoNotOptimize(runTask(BillNumberAllocator::getNextBillNumber()));
}
BENCHMARK(BM_NextNumberWithCachedFloor)->Unit(benchmark::kMicrosecond);

// The first number after a restore, a business switch or another device's bill.
void BM_NextNumberAfterOutsideChange(benchmark::State &state) {
    openFilledStore();
    for (auto _ : state) {
        BillNumberAllocator::invalidateIssuedFloor();
        benchmark::DoNotOptimize(runTask(BillNumberAllocator::getNextBillNumber()));
    }
}
BENCHMARK(BM_NextNumberAfterOutsideChange)->Unit(benchmark::kMillisecond);

// A bill of another device written straight into the box (a restore, the live bill sync; its
// write not timed).
int outsideBills = kBills;
void putAnOutsideBill() {
    auto bill = std::make_shared<Bill>();
    bill->id = QString("outside-%1").arg(outsideBills);
    bill->billNumber = QString("ZRBW%1").arg(outsideBills++, 4, 10, QChar('0'));
    bill->dateTime = DateTime::local(2025, 1, 1);
    runTask(DatabaseService::billsBox().put(bill->id, bill));
}

// Another device's bill, then the next number: the whole mint, its settings write included.
void BM_NextNumberAfterAnOutsideBill(benchmark::State &state) {
    openFilledStore();
    for (auto _ : state) {
        state.PauseTiming();
        putAnOutsideBill();
        state.ResumeTiming();
        BillNumberAllocator::invalidateIssuedFloor();
        benchmark::DoNotOptimize(runTask(BillNumberAllocator::getNextBillNumber()));
    }
}
BENCHMARK(BM_NextNumberAfterAnOutsideBill)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The number part alone: another device's bill, then the device's series' highest number as the
// bill index keeps it, with no write.
void BM_NumberPartAfterAnOutsideBill(benchmark::State &state) {
    openFilledStore();
    const std::shared_ptr<RestaurantSettings> settings = SettingsRepository().getSettings();
    const QString prefix = CounterSeries::active(*settings).prefixFor(settings->billPrefix);
    for (auto _ : state) {
        state.PauseTiming();
        putAnOutsideBill();
        state.ResumeTiming();
        benchmark::DoNotOptimize(BillIndex::of(DatabaseService::billsBox()).highestNumber(prefix));
    }
    state.SetLabel(prefix.toStdString());
}
BENCHMARK(BM_NumberPartAfterAnOutsideBill)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

int main(int argc, char **argv) {
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
