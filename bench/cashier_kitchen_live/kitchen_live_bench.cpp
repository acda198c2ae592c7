// The cashier's kitchen live board with 150 active orders: the one-second tick (the tickets'
// elapsed times, and the paint it causes) and a new order list sorted into the three columns.
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "features/cashier/kitchen_live/kitchen_live_model.h"
#include "features/cashier/kitchen_live/kitchen_live_sheet.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/kitchen/kitchen_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "support/local_boxes.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace features::cashier;

// Makes 150 orders in a fixed pattern: 30 of each of the five statuses, over tables 1 to 40, with
// three lines each of which the first is done.
Orders activeOrders(const DateTime &now) {
    Orders orders;
    const OrderStatus statuses[] = {OrderStatus::placed, OrderStatus::preparing, OrderStatus::ready,
                                    OrderStatus::pending, OrderStatus::served};
    for (int i = 0; i < 150; ++i) {
        WaiterOrder o;
        o.id = QStringLiteral("WO-%1").arg(i);
        o.status = statuses[i % 5];
        o.tableNumber = 1 + i % 40;
        // 37 and 150 share no factor, so i * 37 % 150 gives each value from 0 to 149 once. Order 1
        // is 37 * 30 s = 18.5 minutes old and order 2 is 37 minutes old, so the ages are all
        // different, up to 74.5 minutes, and the list is not in time order.
        o.createdAt = now.addSeconds(-30 * ((i * 37) % 150));
        o.updatedAt = o.createdAt;
        // Nine orders are marked rush: 0, 17, 34 and on to 136.
        o.isRush = i % 17 == 0;
        for (int l = 0; l < 3; ++l) {
            WaiterOrderItem line;
            line.name = QStringLiteral("Dish %1").arg(l);
            line.quantity = 1 + l;
            line.isDone = l == 0;
            o.items.push_back(line);
        }
        orders.push_back(o);
    }
    return orders;
}

void BM_NewListSortedInto3Columns(benchmark::State &state) {
    const Orders orders = activeOrders(DateTime::now());
    const KitchenGate gate{true, std::nullopt};
    BoardCache cache;
    uint64_t generation = 0;
    // The list stays the same, but the generation number rises with each call, so the cache has to
    // treat it as new and sort again. Reusing a number could time a cache hit instead.
    for (auto _ : state) benchmark::DoNotOptimize(cache.columnsFor(orders, ++generation, gate).orderCount());
    state.SetLabel("150 active orders");
}
BENCHMARK(BM_NewListSortedInto3Columns)->Unit(benchmark::kMicrosecond);

void BM_BoardTickWith150Orders(benchmark::State &state) {
    // Time stands under the benchmark's control from here on, and the loop moves it forward by
    // hand.
    ScopedManualClock clock;
    testing_support::LocalBoxes boxes;
    const Orders orders = activeOrders(DateTime::now());
    using namespace features::waiter;
    // Streams with one fixed value replace the live ones, so nothing but the tick changes the
    // board during the timing. The lambdas hold their own copies of the orders.
    state::ProviderContainer container({
        features::kitchen::kitchenDisplayGateProvider.overrideWithValue(KitchenGate{true, std::nullopt}),
        activeOrdersStreamProvider.overrideWith(
            [orders](state::Ref &) { return state::Stream<Orders>::value(orders); }),
        todayOrdersStreamProvider.overrideWith([orders](state::Ref &) { return state::Stream<Orders>::value(orders); }),
        todayCancelledOrdersStreamProvider.overrideWith([](state::Ref &) { return state::Stream<Orders>::value({}); }),
        features::dayclose::businessDayStartProvider.overrideWith(
            [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }),
        printerServiceProvider.overrideWith(
            [](state::Ref &) { return std::make_unique<PrinterServiceNotifier>(PrinterLinks{}, false); }),
    });
    {
        // The sheet lives in an inner block so that it is gone before the container it refers to.
        KitchenLiveSheet sheet(container);
        sheet.resize(1366, 700);
        sheet.show();
        // Lets the streams deliver and the first layout and paint finish before the timing starts.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        const bool paint = state.range(0) != 0;
        for (auto _ : state) {
            // One second in microseconds. Without this step the elapsed times would be the same at
            // each tick and there would be little to update.
            clock->setNowMicros(clock->nowMicros() + 1'000'000);
            sheet.tick();
            // With argument 0 no events are handled in the loop, so the repaints that a tick asks
            // for stay out of the time.
            if (paint) QCoreApplication::processEvents();
        }
        // Reports how often the sheet computed its board over the whole run; a number that grows
        // with the iterations would mean that ticks recompute it.
        state.counters["computed"] = sheet.boardComputations();
    }
}
// Arg 0: the tick alone (the tickets' pills updated in place); 1: with the paint it causes.
BENCHMARK(BM_BoardTickWith150Orders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // Set before QApplication, which reads it on construction; a value already in the environment
    // wins.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
