// The bill repository with 200,000 bills in the box (about 270 a day over two years): the bills
// of one day, of 30 days, the sales figures of 30 days, every look-up by kitchen order, number and
// partner reference, what a write or an outside change costs, a restore bill by bill, and the
// resident size.
#include "core/database/database_service.h"
#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/bill_statistics.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>

namespace {

using testing_support::runTask;
constexpr int kBills = 200'000;
constexpr int kDays = 730;

Bill sampleBill(int n) {
    static const char *methods[] = {"Cash", "UPI", "Card", "Split", "COD", "TalabatSettlement", "Paytm"};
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
    bill.paymentMethod = n % 2000 == 1 ? "Pending" : methods[n % 7];  // a hundred open bills
    bill.splitCash = 500;
    bill.splitCard = 445;
    bill.isCancelled = n % 50 == 0;
    bill.kitchenOrderId = QString("kot-%1").arg(n);
    if (n % 10 == 3) {
        bill.orderType = "Delivery";
        bill.channel = "swiggy";
        bill.aggregatorRef = QString("SW-%1").arg(n);
    }
    return bill;
}

// The process's resident memory in MiB.
double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string field;
    while (status >> field) {
        if (field == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
    }
    return 0;
}

const DateTime kDay = DateTime::local(2024, 6, 14, 15);

// The orders a counter has open at once, about half of them billed.
const std::vector<WaiterOrder> &activeOrders() {
    static const std::vector<WaiterOrder> orders = [] {
        std::vector<WaiterOrder> out(40);
        for (int i = 0; i < 40; ++i) out[std::size_t(i)].id = QStringLiteral("kot-%1").arg(i % 2 ? kBills - i : kBills + i);
        return out;
    }();
    return orders;
}

// What the first questions after a start cost, and the resident size along the way.
struct FirstQuestions {
    double boxMiB = 0;
    double dayMs = 0, dayMiB = 0;
    double orderMs = 0, orderTablesMs = 0, numberMs = 0, allMiB = 0;
} first;

template <typename Ask>
double millisecondsOf(Ask ask) {
    const auto start = std::chrono::steady_clock::now();
    ask();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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
    // The first questions after a start index the box.
    const BillRepository repo;
    first.boxMiB = residentMiB();
    first.dayMs = millisecondsOf([&] { benchmark::DoNotOptimize(repo.getByDate(kDay)); });
    first.dayMiB = residentMiB();
    first.orderMs = millisecondsOf([&] { benchmark::DoNotOptimize(repo.getByKitchenOrderId("kot-0")); });
    first.orderTablesMs = millisecondsOf([&] { benchmark::DoNotOptimize(repo.kitchenOrderIdsWithAnyBill(activeOrders())); });
    first.numberMs = millisecondsOf([&] { benchmark::DoNotOptimize(repo.getByBillNumber("ZRBW000000")); });
    first.allMiB = residentMiB();
    open = true;
}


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

// The first question of each kind after a start (it indexes the bills for that kind), and the
// resident size with the bills alone, with the bills by time, and with every look-up ready.
void BM_FirstQuestionsAndResidentSize(benchmark::State &state) {
    openFilledStore();
    for (auto _ : state) {
    }
    state.counters["boxMiB"] = first.boxMiB;
    state.counters["dayMs"] = first.dayMs;
    state.counters["dayMiB"] = first.dayMiB;
    state.counters["orderMs"] = first.orderMs;
    state.counters["orderTablesMs"] = first.orderTablesMs;
    state.counters["numberMs"] = first.numberMs;
    state.counters["allMiB"] = first.allMiB;
}
BENCHMARK(BM_FirstQuestionsAndResidentSize)->Iterations(1);

// Each look-up the counter's flows ask per order; a bill near the end of the key order.
template <typename LookUp>
void lookUp(benchmark::State &state, LookUp ask) {
    openFilledStore();
    BillRepository repo;
    ask(repo);  // the first call may build the index
    for (auto _ : state) ask(repo);
}
const QString kOrder = QStringLiteral("kot-199993");
void BM_GetByKitchenOrderId(benchmark::State &state) {
    lookUp(state, [](BillRepository &r) { benchmark::DoNotOptimize(r.getByKitchenOrderId(kOrder)); });
}
void BM_HasAnyBillForKitchenOrder(benchmark::State &state) {
    lookUp(state, [](BillRepository &r) { benchmark::DoNotOptimize(r.hasAnyBillForKitchenOrder("kot-none")); });
}
void BM_BillNumberForKitchenOrder(benchmark::State &state) {
    lookUp(state, [](BillRepository &r) { benchmark::DoNotOptimize(r.billNumberForKitchenOrder(kOrder)); });
}
void BM_KitchenOrderIdsWithAnyBill(benchmark::State &state) {
    lookUp(state, [](BillRepository &r) { benchmark::DoNotOptimize(r.kitchenOrderIdsWithAnyBill(activeOrders()).size()); });
}
void BM_BillNumberByKitchenOrderId(benchmark::State &state) {
    lookUp(state, [](BillRepository &r) { benchmark::DoNotOptimize(r.billNumberByKitchenOrderId({QStringLiteral("kot-1"), QStringLiteral("kot-2")}).size()); });
}
void BM_LiveBillByKitchenOrderId(benchmark::State &state) {
    lookUp(state, [](BillRepository &r) { benchmark::DoNotOptimize(r.liveBillByKitchenOrderId().size()); });
}
void BM_FindByAggregatorRef(benchmark::State &state) {
    const DateTime day = sampleBill(199993).dateTime;
    lookUp(state, [&](BillRepository &r) {
        benchmark::DoNotOptimize(r.findByAggregatorRef("swiggy", " sw-199993 ", day));
    });
}
void BM_GetByBillNumber(benchmark::State &state) {
    lookUp(state, [](BillRepository &r) { benchmark::DoNotOptimize(r.getByBillNumber("ZRBW199998")); });
}
void BM_GetPendingBills(benchmark::State &state) {
    lookUp(state, [](BillRepository &r) { benchmark::DoNotOptimize(r.getPendingBills().size()); });
}
void BM_GetCancelledOfADay(benchmark::State &state) {
    lookUp(state, [](BillRepository &r) { benchmark::DoNotOptimize(r.getCancelled(kDay, kDay).size()); });
}
BENCHMARK(BM_GetByKitchenOrderId)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HasAnyBillForKitchenOrder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BillNumberForKitchenOrder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitchenOrderIdsWithAnyBill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BillNumberByKitchenOrderId)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveBillByKitchenOrderId)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindByAggregatorRef)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetByBillNumber)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetPendingBills)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetCancelledOfADay)->Unit(benchmark::kMicrosecond);

// A restore writing bills one by one into the box (new ones, spread over the two years), reading
// the day's bills after each put. Runs last: it leaves the bills in the box.
void BM_RestoreBillByBillReadingTheDay(benchmark::State &state) {
    openFilledStore();
    BillRepository repo;
    static int n = kBills + 2'000'000;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            auto bill = std::make_shared<Bill>(sampleBill(n++));
            runTask(DatabaseService::billsBox().put(bill->id, bill));
            benchmark::DoNotOptimize(repo.getByDate(kDay).size());
        }
    }
    state.counters["puts"] = double(state.range(0));
}
BENCHMARK(BM_RestoreBillByBillReadingTheDay)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(50)
    ->Arg(10'000)
    ->Arg(50'000);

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
