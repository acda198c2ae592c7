// The bill repository with 200,000 bills in the box (about 270 a day over two years): the bills
// of one day, of 30 days, the sales figures of 30 days, and what a write or an outside change costs.
#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/bill_statistics.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using testing_support::runTask;
constexpr int kBills = 200'000;
constexpr int kDays = 730;

Bill sampleBill(int n) {
    static const char *methods[] = {"Cash", "UPI", "Card", "Split", "Pending", "TalabatSettlement", "Paytm"};
    static const char *dishes[] = {"Paneer Butter Masala", "Garlic Naan", "Chicken Biryani", "Sweet Lassi"};
    Bill bill;
    bill.id = QString("0b6c1f7e-2d0a-4c51-9a3e-%1").arg(n, 12, 10, QChar('0'));
    bill.billNumber = QString("ZRBW%1").arg(n, 6, 10, QChar('0'));
    // Spread over the two years, out of key order, from 09:00 to 23:59.
    const int day = (n * 7919) % kDays;
    const int minute = 9 * 60 + (n * 37) % (15 * 60);
    bill.dateTime = DateTime::local(2023, 1, 1 + day, minute / 60, minute % 60, n % 60);
    bill.orderType = n % 5 == 0 ? "Parcel" : "Dining";
    for (int i = 0; i < 3; ++i) {
        BillItem item;
        item.menuItemId = QString("item-%1").arg((n + i) % 120);
        item.name = dishes[(n + i) % 4];
        item.price = 120 + 35 * i;
        item.quantity = 1 + (n + i) % 3;
        item.isVeg = i != 2;
        item.variationName = i == 2 ? std::optional<QString>("Full") : std::nullopt;
        bill.items.push_back(item);
    }
    bill.subtotal = 900;
    bill.cgst = 22.5;
    bill.sgst = 22.5;
    bill.total = 945;
    bill.paymentMethod = methods[n % 7];
    bill.splitCash = 500;
    bill.splitCard = 445;
    bill.isCancelled = n % 50 == 0;
    bill.kitchenOrderId = QString("kot-%1").arg(n);
    return bill;
}

// The device's boxes with the bills, filled once for all benchmarks.
void openFilledStore() {
    static QTemporaryDir dir;
    static bool open = false;
    if (open) return;
    QDir().mkpath(dir.filePath("Local"));
    runTask(DatabaseService::initialize(BoxStorage::Places{dir.filePath("Local"), dir.filePath("Documents")}));
    box::TypedBox<Bill> &bills = DatabaseService::billsBox();
    for (int start = 0; start < kBills; start += 2000) {
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> batch;
        for (int n = start; n < start + 2000; ++n) {
            auto bill = std::make_shared<Bill>(sampleBill(n));
            batch.emplace_back(bill->id, bill);
        }
        runTask(bills.putAll(std::move(batch)));
    }
    open = true;
}

const DateTime kDay = DateTime::local(2024, 6, 14, 15);

void BM_BillsOfOneDay(benchmark::State &state) {
    openFilledStore();
    BillRepository repo;
    std::size_t found = 0;
    for (auto _ : state) {
        found = repo.getByDate(kDay).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["bills"] = double(found);
}
BENCHMARK(BM_BillsOfOneDay)->Unit(benchmark::kMicrosecond);

void BM_BillsOf30Days(benchmark::State &state) {
    openFilledStore();
    BillRepository repo;
    std::size_t found = 0;
    for (auto _ : state) {
        found = repo.getByDateRange(kDay.addDays(-29), kDay).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["bills"] = double(found);
}
BENCHMARK(BM_BillsOf30Days)->Unit(benchmark::kMicrosecond);

// What the sales report asks for a month: the bills, then every figure over them.
void BM_StatisticsOf30Days(benchmark::State &state) {
    openFilledStore();
    BillRepository repo;
    for (auto _ : state) {
        const DateTime from = kDay.addDays(-29);
        const BillRepository::Bills bills = repo.getByDateRange(from, kDay);
        benchmark::DoNotOptimize(bill_stats::dailySalesOf(bills, from, kDay));
        benchmark::DoNotOptimize(bill_stats::hourlySalesOf(bills));
        benchmark::DoNotOptimize(bill_stats::peakHourOf(bills));
        benchmark::DoNotOptimize(bill_stats::vegNonVegOf(bills));
        benchmark::DoNotOptimize(bill_stats::paymentBreakdownOf(bills));
        benchmark::DoNotOptimize(bill_stats::topSellingItemsOf(bills));
    }
}
BENCHMARK(BM_StatisticsOf30Days)->Unit(benchmark::kMillisecond);

// The repository's own save keeps the index current: the next read finds it ready.
void BM_SaveThenReadTheDay(benchmark::State &state) {
    openFilledStore();
    BillRepository repo;
    int n = kBills;
    for (auto _ : state) {
        Bill bill = sampleBill(n++);
        bill.dateTime = kDay;
        runTask(repo.save(std::move(bill)));
        benchmark::DoNotOptimize(repo.getByDate(kDay).size());
    }
}
BENCHMARK(BM_SaveThenReadTheDay)->Unit(benchmark::kMillisecond)->Iterations(200);

// A bill written behind the repository (the live bill sync): the next read builds the index again.
void BM_OutsideWriteThenReadTheDay(benchmark::State &state) {
    openFilledStore();
    BillRepository repo;
    int n = kBills + 1'000'000;
    for (auto _ : state) {
        auto bill = std::make_shared<Bill>(sampleBill(n++));
        runTask(DatabaseService::billsBox().put(bill->id, bill));
        benchmark::DoNotOptimize(repo.getByDate(kDay).size());
    }
}
BENCHMARK(BM_OutsideWriteThenReadTheDay)->Unit(benchmark::kMillisecond)->Iterations(20);

// A look-up that walks every bill in key order.
void BM_BillByKitchenOrder(benchmark::State &state) {
    openFilledStore();
    BillRepository repo;
    for (auto _ : state) benchmark::DoNotOptimize(repo.getByKitchenOrderId("kot-199998"));
}
BENCHMARK(BM_BillByKitchenOrder)->Unit(benchmark::kMillisecond);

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
