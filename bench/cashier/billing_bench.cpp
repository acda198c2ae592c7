// Minting a cart bill with 200,000 bills in the box (two years of a busy till), cloud excluded.
#include "core/database/database_service.h"
#include "features/cashier/billing_providers.h"
#include "features/cashier/current_order.h"
#include "features/dayclose/cash_session_providers.h"
#include "models/cash_session.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using namespace features::cashier;
using testing_support::runTask;
constexpr int kBills = 200'000;

void openFilledStore() {
    static QTemporaryDir dir;
    static bool open = false;
    if (open) return;
    QDir().mkpath(dir.filePath("Local"));
    runTask(DatabaseService::initialize(BoxStorage::Places{dir.filePath("Local"), {}}));
    for (int start = 0; start < kBills; start += 2000) {
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> batch;
        for (int n = start; n < start + 2000; ++n) {
            auto bill = std::make_shared<Bill>();
            bill->id = QString("0b6c1f7e-2d0a-4c51-9a3e-%1").arg(n, 12, 10, QChar('0'));
            bill->billNumber = QString("ZRBW%1").arg(n, 4, 10, QChar('0'));
            bill->dateTime = DateTime::local(2023, 1, 1).addSeconds(n * 300);
            batch.emplace_back(bill->id, bill);
        }
        runTask(DatabaseService::billsBox().putAll(std::move(batch)));
    }
    open = true;
}

void BM_GenerateBill(benchmark::State &state) {
    openFilledStore();
    CashSession shift;
    shift.sessionId = QStringLiteral("s1");
    shift.cashierName = QStringLiteral("Asha");
    state::ProviderContainer container({features::dayclose::currentCashSessionProvider.overrideWith(
        [shift](state::Ref &) { return state::Stream<std::optional<CashSession>>::value(shift); })});
    container.read(features::dayclose::currentCashSessionProvider);
    BillingService service(container);
    CurrentOrder cart = CurrentOrder::fresh();
    BillItem line;
    line.menuItemId = QStringLiteral("tea");
    line.name = QStringLiteral("Tea");
    line.price = 20;
    line.quantity = 3;
    cart.parcelSets = {ParcelSet{{line, line, line}, 1}};
    cart.paymentMethod = QStringLiteral("Cash");
    runTask(service.generateBill(cart));  // the first mint reads the series floor once per run
    for (auto _ : state) benchmark::DoNotOptimize(runTask(service.generateBill(cart)));
}
BENCHMARK(BM_GenerateBill)->Unit(benchmark::kMillisecond);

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
