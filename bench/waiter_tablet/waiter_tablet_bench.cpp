// The waiter tablet at 1280x800: a 300-item menu (first screenful, a scroll step, an ADD until
// its card and the cart bar repaint) and a floor of 60 tables of up to 10 seats with 300
// active orders (build and paint the tab, one order changing until its card repaints).
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "core/widgets/pulse_clock.h"
#include "features/auth/current_staff_providers.h"
#include "features/cashier/order/kitchen_flags.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/tables/tables_providers.h"
#include "features/waiter_tablet/menu/menu_card_column.h"
#include "features/waiter_tablet/menu/menu_item_card.h"
#include "features/waiter_tablet/menu/order_menu_tab.h"
#include "features/waiter_tablet/menu/waiter_menu.h"
#include "features/waiter_tablet/shell/tables_tab.h"
#include "features/waiter_tablet/taking/cart_providers.h"
#include "support/local_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace features::waiter_tablet;
using features::waiter::OrderList;

// Spreads the dishes evenly over 12 category ids, 25 in each, with prices from 80 to 379. Every
// second dish is vegetarian and every seventh popular: item 14 is both, item 7 only popular.
features::menu::MenuItems menu300() {
    features::menu::MenuItems items;
    for (int i = 0; i < 300; ++i) {
        MenuItem m;
        m.id = QStringLiteral("m%1").arg(i);
        m.name = QStringLiteral("Dish number %1").arg(i);
        m.price = 80 + i;
        m.categoryId = QStringLiteral("c%1").arg(i % 12);
        m.isVeg = i % 2 == 0;
        m.isPopular = i % 7 == 0;
        items.push_back(m);
    }
    return items;
}

// Handling one event can post others, such as a layout request that leads to a repaint, so a
// single pass may stop halfway. Three passes carry such a chain further, but they don't wait for
// timers that are not yet due.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Replaces the tab's menu inputs with fixed ones: the given dishes, no categories and no active
// meal period. The override holds its own shared pointer, so the list lives as long as the
// container needs it, and each rebuild of the provider copies it.
std::unique_ptr<state::ProviderContainer> menuContainer(std::shared_ptr<features::menu::MenuItems> items) {
    return std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        waiterMenuItemsProvider.overrideWith([items](state::Ref &) { return *items; }),
        waiterCategoriesProvider.overrideWith([](state::Ref &) { return features::menu::Categories{}; }),
        features::cashier::activeMealPeriodStreamProvider.overrideWith(
            [](state::Ref &) { return state::Stream<std::optional<QString>>::value(std::nullopt); }),
    });
}

// The menu and container are made once, outside the timing; each pass builds, shows, paints and
// destroys a new tab. grab() forces a full render into a pixmap, so painting is counted even if no
// window system asks for it.
void BM_MenuFirstScreenful(benchmark::State &state) {
    auto items = std::make_shared<features::menu::MenuItems>(menu300());
    auto container = menuContainer(items);
    for (auto _ : state) {
        OrderMenuTab tab(*container);
        tab.resize(1280, 700);
        tab.show();
        settle();
        benchmark::DoNotOptimize(tab.grab());
    }
}
BENCHMARK(BM_MenuFirstScreenful)->Unit(benchmark::kMillisecond);

void BM_MenuScrollStep(benchmark::State &state) {
    auto items = std::make_shared<features::menu::MenuItems>(menu300());
    auto container = menuContainer(items);
    OrderMenuTab tab(*container);
    tab.resize(1280, 700);
    tab.show();
    settle();
    QScrollBar *bar = tab.column()->verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        // Moves 124 pixels a pass and starts over after 200 steps: step 199 asks for 24676, step
        // 200 for 0. The scroll bar clamps a value beyond its maximum.
        bar->setValue((step++ % 200) * 124);
        settle();
    }
}
BENCHMARK(BM_MenuScrollStep)->Unit(benchmark::kMillisecond);

void BM_MenuAddRepaint(benchmark::State &state) {
    auto items = std::make_shared<features::menu::MenuItems>(menu300());
    auto container = menuContainer(items);
    OrderMenuTab tab(*container);
    tab.resize(1280, 700);
    tab.show();
    settle();
    const MenuItem first = items->front();
    for (auto _ : state) {
        container->notifier(cartProvider).add(first);
        settle();
        // The cart is emptied off the clock so that each timed add starts from an empty cart.
        // Settling before the clock resumes keeps the repaint caused by clearing out of the next
        // measurement.
        state.PauseTiming();
        container->notifier(cartProvider).clear();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuAddRepaint)->Unit(benchmark::kMillisecond);

// Deals the orders round the 60 tables, then moves to the next seat: order 0 is at table 1 seat 1,
// order 61 at table 2 seat 2. With 300 orders each table gets five, on seats 1 to 5.
OrderList activeOrders(int count, int shift) {
    OrderList orders;
    const OrderStatus statuses[] = {OrderStatus::placed, OrderStatus::preparing, OrderStatus::ready, OrderStatus::served};
    for (int i = 0; i < count; ++i) {
        WaiterOrder o;
        o.id = QStringLiteral("WO-%1").arg(i);
        o.tableNumber = 1 + i % 60;
        o.seatNumber = 1 + (i / 60) % 10;
        // Only order 0 follows the shift; the others keep the status given by i % 4. A shift of 1
        // makes order 0 preparing, and a shift of 4 brings it back to placed, so two successive
        // shifts differ in exactly one order.
        o.status = statuses[(i + shift * (i == 0 ? 1 : 0)) % 4];
        WaiterOrderItem line;
        line.name = QStringLiteral("Dish");
        line.price = 120;
        o.items = {line};
        orders.push_back(o);
    }
    return orders;
}

// A container over 60 tables and their orders, with one counter to change a status. Members are
// destroyed in reverse order, so the container goes before the counter and the boxes declared
// above it.
struct Floor {
    testing_support::LocalBoxes boxes;
    std::shared_ptr<int> shift = std::make_shared<int>(0);
    std::unique_ptr<state::ProviderContainer> container;
    Floor() {
        std::vector<RestaurantTable> tables;
        for (int t = 1; t <= 60; ++t) {
            RestaurantTable table;
            table.id = QStringLiteral("t%1").arg(t);
            table.number = t;
            // Seat counts run from 4 to 10: table 6 has 10 seats, table 7 has 4.
            table.seatCount = 4 + t % 7;
            tables.push_back(table);
        }
        // The override shares the counter instead of copying its number, so the orders are built
        // with the current shift whenever the provider runs again.
        auto shiftRef = shift;
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            features::waiter::firestoreTablesProvider.overrideWith(
                [tables](state::Ref &) { return state::Stream<std::vector<RestaurantTable>>::value(tables); }),
            features::waiter::firestoreZonesProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::vector<Zone>>::value({}); }),
            features::waiter::activeOrdersStreamProvider.overrideWith(
                [shiftRef](state::Ref &) { return state::Stream<OrderList>::value(activeOrders(300, *shiftRef)); }),
        });
    }
};

// The floor is kept while the tab is rebuilt each pass, so the timing covers the widgets'
// construction, layout, painting and destruction, not the making of the tables.
void BM_TablesTabBuildAndPaint(benchmark::State &state) {
    Floor floor;
    for (auto _ : state) {
        TablesTab tab(*floor.container);
        tab.resize(1280, 740);
        tab.show();
        settle();
        benchmark::DoNotOptimize(tab.grab());
    }
}
BENCHMARK(BM_TablesTabBuildAndPaint)->Unit(benchmark::kMillisecond);

// The tab over the floor, shown at the tablet's size and settled.
std::unique_ptr<TablesTab> shownTab(Floor &floor) {
    // The tab is built on the floor's container, so the floor must outlive it; the callers declare
    // the floor first for that reason.
    auto tab = std::make_unique<TablesTab>(*floor.container);
    tab->resize(1280, 740);
    tab->show();
    settle();
    return tab;
}

void BM_OneOrderChangesAmong300(benchmark::State &state) {
    Floor floor;
    auto tab = shownTab(floor);
    for (auto _ : state) {
        // Raising the counter alone changes nothing on screen: invalidating the provider makes it
        // run again and read the new shift. All 300 orders are rebuilt within the timed pass,
        // though only order 0 differs.
        ++*floor.shift;
        floor.container->invalidate(features::waiter::activeOrdersStreamProvider);
        settle();
    }
}
BENCHMARK(BM_OneOrderChangesAmong300)->Unit(benchmark::kMillisecond);

// One frame of the seat pulse with the floor's running, cooking and ready seats pulsing:
// only the seats repaint, each its own small square.
void BM_PulseFrame(benchmark::State &state) {
    Floor floor;
    auto tab = shownTab(floor);
    for (auto _ : state) {
        // Ticking by hand gives one frame a pass without waiting for a timer. The posted update
        // requests are then delivered directly, so the repaint falls within the same pass.
        PulseClock::instance().tick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
    }
    // Reported beside the time, because a frame with nothing pulsing would look fast while
    // measuring nothing.
    state.counters["pulsing"] = PulseClock::instance().pulsingCount();
}
BENCHMARK(BM_PulseFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// The platform variable must be set before QApplication is constructed, which reads it. The final
// 0 leaves a value already in the environment alone, so the run can still be sent to a real
// display.
int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    AppTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
