// 20,000 delivery orders (one every ten minutes, so about 144 fall in today's business day) on a
// till holding 200,000 bills, among them the delivered orders' own: one
// changed order arrives as the live list's change (the changed document only, as the cloud's
// change feed gives it), goes into the delivery book, and reaches the day's list, the handler rows
// and the report block; the open orders sheet redraws its rows in place. Cold (first) and warm
// calls are reported apart.
#include "core/database/database_service.h"
#include "core/state/provider_watcher.h"
#include "core/utils/clock.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/delivery_bill_syncs.h"
#include "features/delivery/delivery_orders_sheet.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/delivery_services.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace features::delivery;

namespace {

constexpr int kOrders = 20'000;
// The till's own year of bills: one per delivered order (its payment already copied), the rest
// the counter's other sales, many of them from kitchen orders too.
constexpr int kBills = 200'000;

Orders orders(const DateTime &now) {
    Orders list;
    list.reserve(kOrders);
    for (int i = 0; i < kOrders; ++i) {
        WaiterOrder o;
        o.id = QStringLiteral("WO-%1").arg(i);
        o.orderNumber = QString::number(1000 + i);
        o.orderType = QStringLiteral("Delivery");
        o.createdAt = now.addSeconds(-int64_t(i) * 600);
        o.status = i % 5 == 0 ? OrderStatus::outForDelivery : OrderStatus::delivered;
        if (o.status == OrderStatus::delivered) {
            o.deliveredAt = o.createdAt.addSeconds(1200);
            o.paymentMethod = i % 3 ? QStringLiteral("Cash") : QStringLiteral("Card");
            o.collectedAmount = 200 + i % 50;
        }
        o.assignedDeliveryBoyId = QStringLiteral("r%1").arg(i % 12);
        o.assignedDeliveryBoyName = QStringLiteral("Rider %1").arg(i % 12);
        o.customerName = QStringLiteral("Customer %1").arg(i);
        WaiterOrderItem item;
        item.name = QStringLiteral("Biryani");
        item.price = 180;
        item.quantity = 1 + i % 3;
        o.items = {item};
        list.push_back(std::move(o));
    }
    return list;
}

struct World {
    testing_support::LocalBoxes boxes;
    state::StreamEmitter<DeliveryBook::Changes> feed;
    Orders list = orders(DateTime::now());
    state::ProviderContainer container{{
        deliveryBookProvider.overrideWith([this](state::Ref &) { return deliveryBookStream(feed.stream()); }),
        features::dayclose::businessDayStartProvider.overrideWith(
            [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }),
        // The owner's till at the only counter: the one device whose listeners do the most.
        deskSessionProvider.overrideWithValue(std::optional<AuthSession>(AuthSession{})),
        deliveryDeskServicesProvider.overrideWith([](state::Ref &) {
            DeliveryDeskServices services;
            services.isPrimaryBillingCounter = [] { return true; };
            return services;
        }),
    }};
    std::vector<state::ProviderSubscription> keep;
    int change = 0;

    World() {
        seedBills();
        keep.push_back(container.listen(todaysDeliveryOrdersProvider, state::Listener<Orders>([](auto, auto &) {})));
        keep.push_back(container.listen(deliveryBoysTodayProvider,
                                        state::Listener<std::vector<DeliveryBoyToday>>([](auto, auto &) {})));
        keep.push_back(container.listen(reportDeliveryProvider, state::Listener<DeliveryReport>([](auto, auto &) {})));
        DeliveryBook::Changes first;
        first.reset = true;
        for (const WaiterOrder &o : list) first.changed.emplace_back(o.id, o);
        feed.add(first);
        container.flush();
    }
    void seedBills() {
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> bills;
        bills.reserve(kBills);
        for (const WaiterOrder &o : list) {
            if (o.status != OrderStatus::delivered) continue;
            auto b = std::make_shared<Bill>();
            b->id = QStringLiteral("DB-") + o.id;
            b->billNumber = QStringLiteral("ZRBD%1").arg(bills.size());
            b->kitchenOrderId = o.id;
            b->orderType = QStringLiteral("Delivery");
            b->paymentMethod = o.paymentMethod.value_or(QStringLiteral("COD"));
            b->dateTime = o.createdAt;
            b->total = 200;
            bills.emplace_back(b->id, b);
        }
        const DateTime now = DateTime::now();
        for (int n = int(bills.size()); n < kBills; ++n) {
            auto b = std::make_shared<Bill>();
            b->id = QStringLiteral("B%1").arg(n);
            b->billNumber = QStringLiteral("ZRB%1").arg(n);
            b->kitchenOrderId = QStringLiteral("KO-%1").arg(n);
            b->orderType = QStringLiteral("Dining");
            b->paymentMethod = QStringLiteral("Cash");
            b->dateTime = now.addSeconds(-int64_t(n) * 157);
            b->total = 100 + n % 50;
            bills.emplace_back(b->id, b);
        }
        testing_support::runTask(DatabaseService::billsBox().putAll(std::move(bills)));
    }
    // One order of today changes its payment; the lists follow.
    void changeOne() {
        WaiterOrder &o = list[std::size_t(change++ % 100) * 5 + 1];
        o.collectionVerified = !o.collectionVerified;
        DeliveryBook::Changes one;
        one.changed.emplace_back(o.id, o);
        feed.add(one);
        container.flush();
        benchmark::DoNotOptimize(container.read(deliveryBoysTodayProvider).size());
    }
};

void BM_OneChangedOrder_DerivedLists(benchmark::State &state) {
    World world;
    for (auto _ : state) world.changeOne();
}

void BM_OneChangedOrder_OpenSheet(benchmark::State &state) {
    World world;
    auto *sheet = new DeliveryOrdersSheet(world.container);
    sheet->resize(1366, 700);
    sheet->show();
    testing_support::drainEvents();
    for (auto _ : state) {
        world.changeOne();
        QCoreApplication::processEvents();
    }
    delete sheet;
}

// The till's own listeners follow the book too: the bill sync (it looks again only at the orders
// changed since its last pass, and at every order once the bills changed) and the web-order
// biller's pick of delivered web orders. `afterASale`: a bill is saved before each change, so
// every pass looks at every order.
void oneChangeWithBillSyncs(benchmark::State &state, bool afterASale) {
    World world;
    QObject owner;
    state::ProviderWatcher *root = nullptr;
    root = new state::ProviderWatcher(
        &owner,
        [&root] {
            root->watch(customerDeliveryBillProvider);
            root->watch(deliveryBillSyncProvider);
        },
        world.container);
    root->rebuild();
    world.container.flush();
    // The bills' index is built by the first list after start (the till does that once, early).
    world.changeOne();
    QCoreApplication::processEvents();
    int sale = 0;
    for (auto _ : state) {
        if (afterASale) {
            state.PauseTiming();
            auto bill = std::make_shared<Bill>();
            bill->id = QStringLiteral("SALE-%1").arg(sale);
            bill->billNumber = QStringLiteral("ZRBS%1").arg(sale++);
            bill->paymentMethod = QStringLiteral("Cash");
            bill->dateTime = DateTime::now();
            testing_support::runTask(DatabaseService::billsBox().put(bill->id, bill));
            state.ResumeTiming();
        }
        world.changeOne();
        QCoreApplication::processEvents();
    }
}

void BM_OneChangedOrder_WithBillSyncs(benchmark::State &state) { oneChangeWithBillSyncs(state, false); }
void BM_OneChangedOrder_AfterASale_WithBillSyncs(benchmark::State &state) { oneChangeWithBillSyncs(state, true); }

}  // namespace

BENCHMARK(BM_OneChangedOrder_DerivedLists)->Unit(benchmark::kMillisecond)->Iterations(1)->Name("derivedLists/cold");
BENCHMARK(BM_OneChangedOrder_DerivedLists)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);
BENCHMARK(BM_OneChangedOrder_OpenSheet)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_OneChangedOrder_WithBillSyncs)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_OneChangedOrder_AfterASale_WithBillSyncs)->Unit(benchmark::kMillisecond)->Repetitions(3);

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
