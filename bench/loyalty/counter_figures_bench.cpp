// What the counter reads over 200,000 stored bills (one a minute, a quarter of them with one of
// 5,000 loyalty phones): a day's dashboard figures, every loyalty card, one receipt's lines, a
// mirrored burst of 1,000 bills.
#include "core/database/repositories/expenses_repository.h"
#include "core/database/repositories/inventory_repository.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/dashboard_figures.h"
#include "features/loyalty/loyalty_cards.h"
#include "features/loyalty/loyalty_providers.h"
#include "features/loyalty/loyalty_receipt.h"
#include "features/reports/report_data.h"

#include "core/database/database_service.h"
#include "models/bill.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace features;

namespace {

// Measures reads and one bulk write against a bill store that main fills before any benchmark
// runs. storedBill() derives each bill from its index alone, so any bill can be rebuilt without a
// lookup, which the receipt and burst benchmarks rely on. The dashboard and report benchmarks
// query date ranges chosen to lie inside the stored span. Wall time decides the results, so time
// spent waiting counts too. main fixes the time zone first, because day limits depend on it.
constexpr int kBills = 200'000;
const int64_t kFirstMillis = 1'700'000'000'000LL;
const QStringList kMethods = {"Cash", "Card", "UPI", "Split", "TalabatSettlement", "Pending", "Voucher"};

// Adding to 10,000,000 keeps the second part at eight digits, so customer 8 becomes 9810000008 and
// no padding is needed.
QString phoneOf(int customer) {
    return QStringLiteral("98%1").arg(10'000'000 + customer);
}

Bill storedBill(int i) {
    Bill b;
    b.id = QStringLiteral("B%1").arg(i);
    b.billNumber = QStringLiteral("W%1").arg(i);
    // The cast matters: 199,999 * 60,000 is about 12 billion, more than a 32-bit int holds. The
    // bills span nearly 139 days, 1,440 to a full day.
    b.dateTime = DateTime::fromMillisecondsSinceEpoch(kFirstMillis + int64_t(i) * 60'000);
    b.orderType = i % 3 == 0 ? "Parcel" : "Dining";
    b.paymentMethod = kMethods[i % kMethods.size()];
    b.subtotal = 100 + i % 50;
    b.total = b.subtotal + 5;
    b.isCancelled = i % 97 == 0;
    // Other bills leave the phone unset, so code that dereferences it must pick an index divisible
    // by 4. Bills 8 and 5,008 both belong to customer 8.
    if (i % 4 == 0) b.loyaltyPhone = phoneOf(i % 5'000);
    BillItem item;
    item.menuItemId = i % 2 ? "coffee" : "tea";
    b.items.push_back(item);
    return b;
}

loyalty::LoyaltyRules rules() {
    loyalty::LoyaltyRules r;
    r.cardSize = 10;
    r.earnItemIds = {"coffee"};
    r.expiryDays = 0;
    r.headStart = 2;
    // One minute after the last stored bill, so no stored bill lies in the future.
    r.now = DateTime::fromMillisecondsSinceEpoch(kFirstMillis + int64_t(kBills) * 60'000);
    // Only a pointer is kept, so the region object must outlive the rules.
    r.region = &RegionConfig::india();
    return r;
}

class StoredBills {
public:
    StoredBills() {
        QDir().mkpath(dir_.filePath("Local"));
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{dir_.filePath("Local"), dir_.filePath("Documents")}));
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> bills;
        bills.reserve(kBills);
        for (int i = 0; i < kBills; ++i) {
            auto b = std::make_shared<Bill>(storedBill(i));
            bills.emplace_back(b->id, b);
        }
        testing_support::runTask(DatabaseService::billsBox().putAll(std::move(bills)));
    }
    // The body of a destructor runs before members are destroyed, so the database is closed while
    // its directory still exists.
    ~StoredBills() { DatabaseService::shutdown(); }

private:
    QTemporaryDir dir_;
};

void BM_DashboardDay(benchmark::State &state) {
    // Day 70 is well inside the stored span, so the range is a full day with bills on both sides.
    // The LL suffix keeps the product, about 6 billion, from overflowing an int.
    const DateTime day = DateTime::fromMillisecondsSinceEpoch(kFirstMillis + 70LL * 86'400'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(dashboard::dashboardDataOf(dashboard::dayRange(day, std::nullopt, day)));
    state.SetLabel("one day of 200,000 bills");
}
BENCHMARK(BM_DashboardDay)->Unit(benchmark::kMillisecond)->UseRealTime();

reports::DateRange thirtyDays() {
    const DateTime last = DateTime::fromMillisecondsSinceEpoch(kFirstMillis + 100LL * 86'400'000);
    // Both ends are starts of days, 29 days apart, which makes 30 days with both counted. They end
    // 100 days after the first bill, so the whole range has bills.
    return {last.addDays(-29).startOfDay(), last.startOfDay()};
}

void BM_ReportBills30Days(benchmark::State &state) {
    const reports::ReportBillRepository repository;
    const auto range = thirtyDays();
    for (auto _ : state) {
        benchmark::DoNotOptimize(repository.getByDateRange(range.from, range.to));
        benchmark::DoNotOptimize(repository.getCancelled(range.from, range.to));
    }
    state.SetLabel("30 days of 200,000 bills");
}
BENCHMARK(BM_ReportBills30Days)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportData30Days(benchmark::State &state) {
    const reports::ReportBillRepository repository;
    const auto range = thirtyDays();
    const ExpensesRepository expenses;
    const InventoryRepository inventory;
    for (auto _ : state) {
        // Fetched again on each pass, so the result covers the bill query as well as the
        // computation. StoredBills puts nothing in the expense or stock boxes, so bills make up
        // the load.
        const auto live = repository.getByDateRange(range.from, range.to);
        benchmark::DoNotOptimize(reports::computeReportData(live, range, expenses, inventory));
    }
    state.SetLabel("30 days of 200,000 bills");
}
BENCHMARK(BM_ReportData30Days)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllLoyaltyCards(benchmark::State &state) {
    const auto r = rules();
    for (auto _ : state) benchmark::DoNotOptimize(loyalty::allCards(r));
    state.SetLabel("5,000 cards of 50,000 bills among 200,000");
}
BENCHMARK(BM_AllLoyaltyCards)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReceiptLines(benchmark::State &state) {
    const auto r = rules();
    // 8 is divisible by 4, so the phone is set and the dereference below is valid. The key looked
    // up is 919810000008.
    Bill bill = storedBill(8);
    for (auto _ : state) {
        const auto cards = loyalty::cardsForKey(QStringLiteral("91") + *bill.loyaltyPhone, r);
        benchmark::DoNotOptimize(loyalty::loyaltyReceiptLines(bill, cards, false, false, "Coffee", *r.region));
    }
    state.SetLabel("one customer's 10 bills among 200,000");
}
BENCHMARK(BM_ReceiptLines)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MirroredBurst(benchmark::State &state) {
    std::vector<dashboard::MirroredBill> burst;
    for (int i = 0; i < 1'000; ++i) {
        // Indexes start at kBills, so ids B200000 to B200999 do not collide with stored ones. The
        // first pass adds them; later passes send the same ids again.
        const Bill b = storedBill(kBills + i);
        burst.push_back({b.id, b.toMap()});
    }
    for (auto _ : state) benchmark::DoNotOptimize(testing_support::runTask(dashboard::storeMirroredBills(burst)));
    state.SetLabel("1,000 bills from another device into 200,000");
}
// Registered last, and the library runs benchmarks in order of registration by default, so the
// added bills stay out of the other results.
BENCHMARK(BM_MirroredBurst)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    // The 1 overrides any zone already set, so startOfDay() cuts the bills at the same instants on
    // every machine. It must come before any local time is worked out.
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
    QApplication app(argc, argv);
    // Declared after app, so it is destroyed first and the database closes while the application
    // object still exists.
    StoredBills bills;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
