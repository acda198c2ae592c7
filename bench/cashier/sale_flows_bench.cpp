// QUICK BILL (tap to confirmation) and SEND KOT (tap to its kitchen order written) with 200,000
// bills in the box, on an in-process cloud that numbers orders as the server does.
#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "cloud/functions/order_number_trigger.h"
#include "core/billing/bill_number_allocator.h"
#include "core/database/database_service.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "support/test_device.h"
#include "features/cashier/billing/flows/counter_printer.h"
#include "features/cashier/billing/flows/finalise_flow.h"
#include "features/cashier/billing/flows/send_kot_flow.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "models/cash_session.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using namespace features::cashier;
using testing_support::runTask;
// Must stay a multiple of 2,000: the fill loop writes whole batches and would go past this number
// otherwise.
constexpr int kBills = 200'000;

// Fills the bills box once per process. The library may call a benchmark function several times
// while it looks for an iteration count, and both benchmarks come through here, so the static flag
// spares them 200,000 writes each time.
void openFilledStore() {
    // Static, so the folder stays until the process ends and not just until this function returns.
    static QTemporaryDir dir;
    static bool open = false;
    if (open) return;
    QDir().mkpath(dir.filePath("Local"));
    runTask(DatabaseService::initialize(BoxStorage::Places{dir.filePath("Local"), {}}));
    // 100 batches of 2,000 bills keep the list held in memory small next to the whole set.
    for (int start = 0; start < kBills; start += 2000) {
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> batch;
        for (int n = start; n < start + 2000; ++n) {
            auto bill = std::make_shared<Bill>();
            // Pads the number to 12 digits, the length of a UUID's last group: bill 42 ends in
            // 000000000042.
            bill->id = QString("0b6c1f7e-2d0a-4c51-9a3e-%1").arg(n, 12, 10, QChar('0'));
            // The width 4 is a minimum, not a limit: 42 gives ZRBW0042 and 12345 gives ZRBW12345.
            bill->billNumber = QString("ZRBW%1").arg(n, 4, 10, QChar('0'));
            // One bill every five minutes, 288 a day, so the set covers about 694 days. The
            // largest product, 199,999 * 300 = 59,999,700, fits in an int.
            bill->dateTime = DateTime::local(2023, 1, 1).addSeconds(n * 300);
            batch.emplace_back(bill->id, bill);
        }
        runTask(DatabaseService::billsBox().putAll(std::move(batch)));
    }
    // Set last, after the final batch is written, so the flag stands for a full box.
    open = true;
}

// The till: its cloud client on an in-process engine, its shift, a printer that is not connected.
struct Till {
    // Members are initialised in the order they are declared, so the engine exists before the
    // order number trigger and the transport that use it. The container's overrides give the flows
    // an open shift and a printer that reports itself unconnected and fails both kinds of print,
    // so no real device takes part in the timing.
    Till()
        : engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())),
          numbers(*engine),
          container({features::dayclose::currentCashSessionProvider.overrideWith([](state::Ref &) {
                         CashSession shift;
                         shift.sessionId = QStringLiteral("s1");
                         shift.cashierName = QStringLiteral("Asha");
                         return state::Stream<std::optional<CashSession>>::value(shift);
                     }),
                     counterPrinterProvider.overrideWithValue(CounterPrinter{
                         [] { return false; },
                         [](WaiterOrder, RestaurantSettings,
                            std::optional<QString>) -> QCoro::Task<utils::Result<KotPrint>> {
                             co_return utils::Failure{QStringLiteral("No printer."), QStringLiteral("no printer")};
                         },
                         [](Bill, RestaurantSettings, ReceiptExtras) -> QCoro::Task<utils::Result<>> {
                             co_return utils::Failure{QStringLiteral("Could not print the bill."),
                                                      QStringLiteral("no printer")};
                         }})}) {
        // The cloud client and the store are put in place before the first provider is read, so
        // that providers reaching for the cloud find this in-process one.
        link = std::make_shared<cloud::InProcessTransport>(engine, cloud::Caller{QStringLiteral("u1"), {}, false});
        cloud::Firestore::setInstance(cloud::Firestore::connect(link));
        FirebaseService::setStore(&gateway);
        container.read(features::dayclose::currentCashSessionProvider);
        async::fireAndForget(BillNumberAllocator::prewarm(), QStringLiteral("bench"));  // as the till does once its first screen shows
        // Holding the subscription keeps the active orders stream running as on a working till;
        // the callback is empty because the values themselves are not needed here.
        live = container.listen(
            features::waiter::activeOrdersStreamProvider,
            state::Listener<state::AsyncValue<std::vector<WaiterOrder>>>([](const auto *, const auto &) {}));
        settle();
    }
    // Drains the event queue 20 times, because handling one round of events can start work that
    // posts the next. It is a fixed number of rounds, not a wait for a condition.
    static void settle() {
        for (int i = 0; i < 20; ++i) testing_support::drainEvents();
    }
    // Starts from a cleared seat and adds the given number of lines with distinct item ids. The
    // seat counts for Dining alone, always at table 1; other order types ignore it.
    void fill(const QString &type, int lines, int64_t seat) {
        auto &cart = container.notifier(currentOrderProvider);
        cart.clearActiveSeat();
        if (type == QLatin1String("Dining")) {
            cart.selectTableAndSeat(1, seat);
        } else {
            cart.setOrderType(type);
        }
        for (int n = 0; n < lines; ++n) {
            MenuItem item;
            item.id = QStringLiteral("item-%1").arg(n);
            item.name = QStringLiteral("Item %1").arg(n);
            item.price = 10 + n;
            cart.addItemWithQty(item, 1 + n % 3, 1, {});
        }
    }

    // The order of these members matters: destruction runs backwards, so the subscription ends
    // before its container, and the container before the transport and the engine.
    std::shared_ptr<cloud::engine::Engine> engine;
    cloud::functions::OrderNumberTrigger numbers;
    std::shared_ptr<cloud::InProcessTransport> link;
    firebase::ClientCloudStore gateway;
    testing_support::TestDevice deviceSession{QVariantMap{{QStringLiteral("uid"), QStringLiteral("u1")}}};
    state::ProviderContainer container;
    state::ProviderSubscription live;
};

// Times quickBill alone. Filling the cart before it and settling after it happen with the timer
// paused, so leftover work from one sale does not run into the next one's time.
void BM_QuickBillThirtyLinesToOverlay(benchmark::State &state) {
    openFilledStore();
    Till till;
    int overlays = 0;
    FlowMessenger::Sink sink;
    // Answers that the screen is still shown; the overlay callback then counts the confirmations.
    sink.shown = [] { return true; };
    sink.overlay = [&overlays](const SuccessNotice &) { ++overlays; };
    const FlowMessenger messenger(sink);
    for (auto _ : state) {
        state.PauseTiming();
        till.fill(QStringLiteral("Parcel"), 30, 0);
        state.ResumeTiming();
        runTask(quickBill(&till.container, messenger, true));  // ends with the overlay shown
        state.PauseTiming();
        Till::settle();  // the work after the bill, off the clock
        state.ResumeTiming();
    }
    // A sale that stopped early would look very fast. One overlay per iteration is required, or
    // the result is marked as an error.
    if (overlays != static_cast<int>(state.iterations())) state.SkipWithError("no overlay");
}
BENCHMARK(BM_QuickBillThirtyLinesToOverlay)->Unit(benchmark::kMillisecond);

// Timed from the tap to the moment the kitchen order reaches the cloud engine (which the till's
// local cache holds before); the wait for the server's order number is not counted.
void BM_SendKotToItsDocument(benchmark::State &state) {
    openFilledStore();
    Till till;
    const FlowMessenger messenger;
    QElapsedTimer tap;
    // Empty until the kitchen order lands. The observer fills it just when empty, so later commits
    // to the same order, such as its number, do not move the time.
    std::optional<int64_t> landedNs;
    // The observer captures locals by reference and runs for any commit on the engine, so it picks
    // out kitchen orders by their path.
    till.engine->addCommitObserver([&](const std::vector<cloud::RemoteDocument> &documents) {
        for (const auto &doc : documents)
            if (!landedNs && doc.path.contains(QLatin1String("/waiter_orders/"))) landedNs = tap.nsecsElapsed();
    });
    int64_t seat = 0;
    for (auto _ : state) {
        // A new seat for each iteration, so an order never joins one sent earlier.
        till.fill(QStringLiteral("Dining"), 10, ++seat);
        Till::settle();
        // Cleared after settling, so that commits still arriving from the previous order or the
        // cart are not taken for this one.
        landedNs.reset();
        tap.start();
        runTask(sendKot(&till.container, messenger));
        // With no landing time there is nothing to report, and reading the empty optional below
        // would be undefined.
        if (!landedNs) {
            state.SkipWithError("nothing sent");
            break;
        }
        // The library wants seconds: 2,500,000 ns becomes 0.0025.
        state.SetIterationTime(static_cast<double>(*landedNs) / 1e9);
    }
}
BENCHMARK(BM_SendKotToItsDocument)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // The zone is set before any date is made, as the stored bills use local time; tzset makes the
    // C library take it up.
    qputenv("TZ", "Asia/Kolkata");
    tzset();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
