// Minting a cart bill with 200,000 bills in the box (two years of a busy till), cloud excluded;
// opening the pending bills sheet over that box, 50 of its bills pay-later, to the first frame.
#include "core/database/database_service.h"
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/theme/app_theme.h"
#include "features/cashier/billing/billing_providers.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/current_order.h"
#include "features/cashier/sheets/pending_bills_sheet.h"
#include "features/dayclose/cash_session_providers.h"
#include "models/cash_session.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using namespace features::cashier;
using testing_support::runTask;
// Times two cashier actions over one large bills box: generating a bill from a fixed cart, and
// reading the pending bills with or without drawing their sheet. Both call openFilledStore()
// first, which fills the box once per process, and each run then makes its own container with the
// one provider it needs replaced. The box is shared, so whatever one benchmark writes is there for
// the next.
constexpr int kBills = 200'000;

void openFilledStore() {
    static QTemporaryDir dir;
    static bool open = false;
    if (open) return;
    QDir().mkpath(dir.filePath("Local"));
    runTask(DatabaseService::initialize(BoxStorage::Places{dir.filePath("Local"), {}}));
    // Batches of 2,000 keep the memory held at once small. The inner loop has no upper check, so
    // kBills must stay a multiple of 2,000.
    for (int start = 0; start < kBills; start += 2000) {
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> batch;
        for (int n = start; n < start + 2000; ++n) {
            auto bill = std::make_shared<Bill>();
            // The padded number fills the last twelve digits, so the keys ascend with n.
            bill->id = QString("0b6c1f7e-2d0a-4c51-9a3e-%1").arg(n, 12, 10, QChar('0'));
            bill->billNumber = QString("ZRBW%1").arg(n, 4, 10, QChar('0'));
            bill->dateTime = DateTime::local(2023, 1, 1).addSeconds(n * 300);
            // 200,000 / 50 = 4,000, so bills 0, 4000, up to 196000 are pending: exactly 50.
            bill->paymentMethod = n % (kBills / 50) == 0 ? QStringLiteral("Pending") : QStringLiteral("Cash");
            bill->total = 120;
            batch.emplace_back(bill->id, bill);
        }
        runTask(DatabaseService::billsBox().putAll(std::move(batch)));
    }
    // Set only after the last batch, so later calls return early with the box full.
    open = true;
}

void BM_GenerateBill(benchmark::State &state) {
    openFilledStore();
    CashSession shift;
    shift.sessionId = QStringLiteral("s1");
    shift.cashierName = QStringLiteral("Asha");
    state::ProviderContainer container({features::dayclose::currentCashSessionProvider.overrideWith(
        [shift](state::Ref &) { return state::Stream<std::optional<CashSession>>::value(shift); })});
    // Reads the session once up front, so that the provider is built before the service is used.
    container.read(features::dayclose::currentCashSessionProvider);
    BillingService service(container);
    CurrentOrder cart = CurrentOrder::fresh();
    BillItem line;
    line.menuItemId = QStringLiteral("tea");
    line.name = QStringLiteral("Tea");
    line.price = 20;
    line.quantity = 3;
    // Three equal lines of 3 at 20 each: goods worth 180.
    cart.parcelSets = {ParcelSet{{line, line, line}, 1}};
    cart.paymentMethod = QStringLiteral("Cash");
    // The first mint reads the series floor once per run.
    if (!runTask(service.generateBill(cart))) state.SkipWithError("the first bill failed");
    for (auto _ : state) benchmark::DoNotOptimize(runTask(service.generateBill(cart)));
}
BENCHMARK(BM_GenerateBill)->Unit(benchmark::kMillisecond);

// The sheet made, laid out and drawn into a picture, its pending list read afresh each time.
void BM_OpenPendingBillsSheet(benchmark::State &state) {
    openFilledStore();
    state::ProviderContainer container({printerServiceProvider.overrideWith(
        [](state::Ref &) { return std::make_unique<PrinterServiceNotifier>(PrinterLinks{}, false); })});
    std::size_t pending = 0;
    const bool draw = state.range(0) != 0;
    for (auto _ : state) {
        // Without this the container could hand back the list of the pass before, and its reading
        // would go untimed.
        container.invalidate(pendingBillsProvider);
        if (!draw) {
            pending = container.read(pendingBillsProvider).size();
            // Still counts as a full iteration, so Arg 0 measures the list alone.
            continue;
        }
        PendingBillsSheet sheet(container);
        sheet.resize(720, 690);
        // grab() lays out and paints the hidden sheet at once. No events are processed here, so
        // the picture holds what is ready by then.
        benchmark::DoNotOptimize(sheet.grab());
        pending = container.read(pendingBillsProvider).size();
    }
    // pending is what the last pass read; kBills is the number filled in, not a count of the box.
    state.SetLabel(QStringLiteral("%1 pending of %2").arg(pending).arg(kBills).toStdString());
}
// Arg 0: the pending list alone; 1: the sheet to its first frame.
BENCHMARK(BM_OpenPendingBillsSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The time zone has to be in place before the store makes its local dates. Unlike the platform
    // below, it replaces a value already set.
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
