// A shift's sales and its Z report over 200,000 stored bills of 100 shifts.
#include "features/dayclose/session_figures.h"

#include "core/database/database_service.h"
#include "models/bill.h"
#include "models/purchase_bill.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace features::dayclose;

namespace {

// Twice a thousand times the 100 shift numbers, so each shift owns exactly 2,000 bills. The labels
// below repeat this count as text and have to follow a change.
constexpr int kBills = 200'000;
const QStringList kMethods = {"Cash", "Card", "UPI", "Split", "TalabatSettlement", "Pending", "Voucher"};

Bill storedBill(int i) {
    Bill b;
    b.id = QStringLiteral("B%1").arg(i);
    b.billNumber = QStringLiteral("W%1").arg(i);
    // One bill a minute while the shift number turns with i % 100, so a shift's bills lie 100
    // minutes apart over about 139 days, not in one block.
    b.dateTime = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000LL + int64_t(i) * 60'000);
    b.orderType = i % 3 == 0 ? "Parcel" : "Dining";
    b.sessionId = QStringLiteral("shift-%1").arg(i % 100);
    b.paymentMethod = kMethods[i % kMethods.size()];
    b.subtotal = 100 + i % 50;
    b.cgst = 2.5;
    b.sgst = 2.5;
    b.total = b.subtotal + 5;
    b.splitCash = b.total / 2;
    b.splitCard = b.total / 2;
    // 97 and 100 share no factor, so cancelled bills fall in every shift: shift-7 has 21 of them,
    // the first being bill 3007.
    b.isCancelled = i % 97 == 0;
    for (int line = 0; line < 3; ++line) {
        BillItem item;
        item.name = QStringLiteral("Dish %1").arg((i + line) % 40);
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
        for (int i = 0; i < kBills; ++i) {
            auto b = std::make_shared<Bill>(storedBill(i));
            bills.emplace_back(b->id, b);
        }
        testing_support::runTask(DatabaseService::billsBox().putAll(std::move(bills)));
    }
    // Runs before dir_ is destroyed, so the store is shut down while its folder still exists.
    ~StoredBills() { DatabaseService::shutdown(); }

private:
    QTemporaryDir dir_;
};

void BM_ComputeSessionSales(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(computeSessionSales("shift-7"));
    state.SetLabel("200,000 bills");
}
BENCHMARK(BM_ComputeSessionSales)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComputeZReportData(benchmark::State &state) {
    CashSession shift;
    shift.sessionId = "shift-7";
    shift.openedAt = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000LL);
    // A day after bill 0 comes bill 1440, so 15 of the bills stamped shift-7 are dated inside this
    // window (7, 107 and so on to 1407).
    shift.closedAt = shift.openedAt.addSeconds(86'400);
    for (auto _ : state) benchmark::DoNotOptimize(computeZReportData({"shift-7"}, {}, {shift}));
    state.SetLabel("200,000 bills");
}
BENCHMARK(BM_ComputeZReportData)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    // Set before the first bill is dated, so local days do not depend on the machine's own zone.
    setenv("TZ", "Asia/Dubai", 1);
    tzset();
    QApplication app(argc, argv);
    StoredBills bills;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
