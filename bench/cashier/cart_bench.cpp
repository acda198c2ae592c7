// The cashier's cart: a line added to a 200-line dining seat, and a seat's cart rebuilt from
// 30 kitchen orders (both through the notifier, with the seat's parked copy written). The
// kitchen reconciliation's handler over a live list of 300 active orders: a cart of 6 linked
// orders in step with the kitchen (the usual list), and with a later round to adopt (the cart
// rebuilt); every third order is an already stamped later round the admin's orphan scan passes.
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/kitchen_reconcile.h"
#include "features/cashier/order/listener_memory.h"
#include "models/menu.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace features::cashier;

namespace {

MenuItem dish(int i) {
    MenuItem item;
    item.id = QStringLiteral("m%1").arg(i);
    item.name = QStringLiteral("Dish number %1").arg(i);
    item.price = 10 + i;
    return item;
}

// A seat's kitchen order of 4 lines with add-ons, one with a note.
WaiterOrder kitchenOrder(int n) {
    WaiterOrder order;
    order.id = QStringLiteral("WO-%1").arg(n);
    order.tableNumber = 1;
    order.seatNumber = 1;
    for (int l = 0; l < 4; ++l) {
        WaiterOrderItem line;
        line.menuItemId = QStringLiteral("m%1").arg((n * 4 + l) % 60);
        line.name = QStringLiteral("Dish number %1").arg(l);
        line.price = 20;
        line.quantity = 1 + l;
        line.addOns = {AddOn{QStringLiteral("b"), QStringLiteral("Extra"), 3},
                       AddOn{QStringLiteral("a"), QStringLiteral("Cheese"), 5}};
        if (l == 3) line.note = QStringLiteral("no onion");
        order.items.push_back(line);
    }
    return order;
}

void BM_AddLineTo200LineCart(benchmark::State &state) {
    state::ProviderContainer container;
    auto &cart = container.notifier(currentOrderProvider);
    cart.selectTableAndSeat(1, 1);
    for (int i = 0; i < 200; ++i) {
        cart.addItemWithQty(dish(i), 1, 1, {}, {.addOns = {AddOn{QStringLiteral("a"), QStringLiteral("Cheese"), 5}}});
    }
    const MenuItem extra = dish(999);
    for (auto _ : state) {
        cart.addItemWithQty(extra, 1, 1, {});
        state.PauseTiming();
        cart.deleteItem(cart.state().parcelSets[0].items.back());
        state.ResumeTiming();
    }
    state.SetLabel("200 lines");
}
BENCHMARK(BM_AddLineTo200LineCart)->Unit(benchmark::kMicrosecond);

void BM_RebuildFrom30KitchenOrders(benchmark::State &state) {
    std::vector<WaiterOrder> orders;
    for (int o = 0; o < 30; ++o) orders.push_back(kitchenOrder(o));
    state::ProviderContainer container;
    auto &cart = container.notifier(currentOrderProvider);
    int seat = 1;
    for (auto _ : state) {
        state.PauseTiming();
        cart.selectTableAndSeat(1, seat++);  // an empty seat each time, so every rebuild changes the cart
        state.ResumeTiming();
        cart.reconcileFromWaiterOrders(orders);
    }
    state.SetLabel("30 orders, 120 lines");
}
BENCHMARK(BM_RebuildFrom30KitchenOrders)->Unit(benchmark::kMicrosecond);

constexpr int kOrders = 300;
constexpr int kLinked = 6;

// An order of a live list of 300: every third a later round of a billed first round.
WaiterOrder activeOrder(int n) {
    WaiterOrder order = kitchenOrder(n);
    order.tableNumber = 1 + n % 20;
    if (n % 3 == 2) {
        order.parentOrderId = QStringLiteral("WO-%1").arg(n - 1);
        order.billNumber = QStringLiteral("ZRBW%1").arg(n);
    }
    return order;
}

struct World {
    World(bool admin)
        : container({listenerSessionProvider.overrideWith([admin](state::Ref &) {
              AuthSession session;
              session.role = admin ? QStringLiteral("admin") : QStringLiteral("cashier");
              return std::optional<AuthSession>(session);
          })}) {
        for (int n = 0; n < kOrders; ++n) orders.push_back(activeOrder(n));
        for (int n = 0; n < kLinked; ++n) linked.push_back(orders[std::size_t(n * 3)]);
        container.notifier(currentOrderProvider).reconcileFromWaiterOrders(linked);
    }
    state::ProviderContainer container;
    ListenerMemory memory;
    std::vector<WaiterOrder> orders;
    std::vector<WaiterOrder> linked;
};

void BM_ReconcileInStep(benchmark::State &state) {
    World world(state.range(0) != 0);
    for (auto _ : state) reconcileCartWithKitchen(world.container, world.orders, world.memory);
    state.SetLabel(state.range(0) ? "300 orders, admin" : "300 orders, cashier");
}
BENCHMARK(BM_ReconcileInStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ReconcileAdoptingALaterRound(benchmark::State &state) {
    World world(true);
    WaiterOrder later = activeOrder(999);
    later.parentOrderId = world.linked.front().id;
    later.billNumber.reset();
    world.orders.push_back(later);
    // The orphan scan skips it: its first round is in the list without a bill number.
    for (auto _ : state) {
        state.PauseTiming();
        world.container.notifier(currentOrderProvider).reconcileFromWaiterOrders(world.linked);
        state.ResumeTiming();
        reconcileCartWithKitchen(world.container, world.orders, world.memory);
    }
    state.SetLabel("301 orders, cart rebuilt");
}
BENCHMARK(BM_ReconcileAdoptingALaterRound)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
