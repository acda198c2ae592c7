// The cashier's cart: a line added to a 200-line dining seat, and a seat's cart rebuilt from
// 30 kitchen orders (both through the notifier, with the seat's parked copy written).
#include "features/cashier/cashier_providers.h"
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
    for (int o = 0; o < 30; ++o) {
        WaiterOrder order;
        order.id = QStringLiteral("WO-%1").arg(o);
        order.tableNumber = 1;
        order.seatNumber = 1;
        for (int l = 0; l < 4; ++l) {
            WaiterOrderItem line;
            line.menuItemId = QStringLiteral("m%1").arg((o * 4 + l) % 60);
            line.name = QStringLiteral("Dish number %1").arg(l);
            line.price = 20;
            line.quantity = 1 + l;
            line.addOns = {AddOn{QStringLiteral("b"), QStringLiteral("Extra"), 3},
                           AddOn{QStringLiteral("a"), QStringLiteral("Cheese"), 5}};
            if (l == 3) line.note = QStringLiteral("no onion");
            order.items.push_back(line);
        }
        orders.push_back(order);
    }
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

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
