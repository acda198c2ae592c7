// The kitchen display's one-second tick with 150 active orders: the figures the tick computes
// and the in-place update of every ticket's pill.
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "features/kitchen/kitchen_orders_screen.h"
#include "features/kitchen/kitchen_providers.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace features::kitchen;

// Builds a fixed set of kitchen orders and times what one tick costs, first for the model alone
// and then for a real screen. The orders are derived from their index and the given time: 50 in
// each of three statuses, created 30 seconds apart, so the oldest is 4,470 seconds old. One
// benchmark calls the board's functions directly at a fixed time. The other feeds the same orders
// to a screen through provider overrides and moves a manual clock between ticks. No database is
// opened.
Orders activeOrders(const DateTime &now) {
    Orders orders;
    const OrderStatus statuses[] = {OrderStatus::placed, OrderStatus::preparing, OrderStatus::ready};
    for (int i = 0; i < 150; ++i) {
        WaiterOrder o;
        o.id = QStringLiteral("WO-%1").arg(i);
        o.status = statuses[i % 3];
        o.tableNumber = 1 + i % 40;
        o.createdAt = now.addSeconds(-30 * i);
        o.updatedAt = o.createdAt;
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

void BM_TickFiguresOf150Orders(benchmark::State &state) {
    // One instant serves both for creating the orders and for every pass, so each iteration does
    // the same work on the same ages.
    const DateTime now = DateTime::now();
    const Orders orders = activeOrders(now);
    const KitchenGate gate{true, std::nullopt};
    KitchenBoard board;
    // Filing the orders on the board happens once, before the loop; a pass then repeats only the
    // gate, the derived lists and the update.
    board.setOrders(orders, gate, now);
    for (auto _ : state) {
        board.setGate(gate, now);
        benchmark::DoNotOptimize(hiddenByAge(orders, gate, now));
        benchmark::DoNotOptimize(recentVoids(orders, gate, now));
        benchmark::DoNotOptimize(pendingItems(board.columns().board));
        benchmark::DoNotOptimize(board.update(now));
    }
}
BENCHMARK(BM_TickFiguresOf150Orders)->Unit(benchmark::kMicrosecond);

void BM_ScreenTickWith150Orders(benchmark::State &state) {
    // Comes before the orders are made, so their ages and the screen's ticks are measured on the
    // same clock.
    ScopedManualClock clock;
    const Orders orders = activeOrders(DateTime::now());
    StaffMember cook;
    cook.role = StaffRole::kitchen;
    // Both streams give one fixed list, captured by copy, so no order arrives during the loop and
    // only the clock changes between ticks.
    state::ProviderContainer container({
        currentKitchenStaffProvider.overrideWithValue(cook),
        activeOrdersStreamProvider.overrideWith(
            [orders](state::Ref &) { return state::Stream<Orders>::value(orders); }),
        kitchenRecentVoidsStreamProvider.overrideWith(
            [orders](state::Ref &) { return state::Stream<Orders>::value(orders); }),
        kitchenDisplayGateProvider.overrideWithValue(KitchenGate{true, std::nullopt}),
        printerServiceProvider.overrideWith(
            [](state::Ref &) { return std::make_unique<PrinterServiceNotifier>(PrinterLinks{}, false); }),
    });
    {
        KitchenOrdersScreen screen(container);
        screen.resize(1366, 768);
        screen.show();
        // Several turns, because handling one event can post others. The first layout and paint
        // should be over before the loop starts.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        // Read once outside the loop. With 0, the layout and paint events a tick causes are left
        // unprocessed while timing runs; with 1, they are handled in the same iteration.
        const bool paint = state.range(0) != 0;
        for (auto _ : state) {
            // A second passes: every pill shows a new age.
            clock->setNowMicros(clock->nowMicros() + 1'000'000);
            // Called directly, so the benchmark does not wait for a timer to fire.
            screen.tick();
            if (paint) QCoreApplication::processEvents();
        }
    }
}
// Arg 0: the tick alone (model and in-place widget updates); 1: with the layout and paint it causes.
BENCHMARK(BM_ScreenTickWith150Orders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // Set before the QApplication, which reads it when constructed. The last argument, 0, leaves a
    // value from the caller's environment in place.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
