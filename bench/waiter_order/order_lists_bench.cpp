// The kitchen's live list: one order changes among 300 active ones, until streamActive
// delivers its new list.
#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "core/firebase/firebase_service.h"
#include "features/waiter/order/device_order_service.h"
#include "features/waiter/order/waiter_order_service.h"
#include "support/test_device.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>

using features::waiter::WaiterOrderService;

namespace {

// The id depends only on i, so a second call with the same i names the same stored document, while
// the times are taken afresh. For i = 25 the order sits at table 6 and was created 25 seconds
// before now.
WaiterOrder activeOrder(int i) {
    WaiterOrder o;
    o.id = QStringLiteral("WO-%1").arg(1'700'000'000'000LL + i);
    o.status = OrderStatus::placed;
    o.tableNumber = 1 + i % 20;
    o.seatNumber = 1;
    o.createdAt = DateTime::now().addSeconds(-i);
    o.updatedAt = o.createdAt;
    for (int line = 0; line < 4; ++line) {
        WaiterOrderItem item;
        item.menuItemId = QStringLiteral("m%1").arg(line);
        item.name = QStringLiteral("Dish %1").arg(line);
        item.price = 100 + line;
        item.quantity = 1 + line % 2;
        o.items.push_back(item);
    }
    return o;
}

// Seeds the engine, then listens as a device, and times each pass from building the order and
// committing its change to the listener's next call.
void BM_ActiveListAfterOneChange(benchmark::State &state) {
    const QString orders = QStringLiteral("restaurants/u1/waiter_orders/");
    auto engine = std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>());
    const cloud::Caller server{{}, {}, true};
    for (int i = 0; i < 300; ++i) {
        const WaiterOrder o = activeOrder(i);
        engine->commit(server, cloud::CommitRequest{{cloud::Write{cloud::Write::Kind::Set, orders + o.id, o.toMap(), false, {}}}, {}, 0});
    }
    auto link = std::make_shared<cloud::InProcessTransport>(engine, cloud::Caller{QStringLiteral("u1"), {}, false});
    cloud::Firestore::setInstance(cloud::Firestore::connect(link));
    const testing_support::TestDevice device{QVariantMap{{QStringLiteral("uid"), QStringLiteral("u1")}}};

    int lists = 0;
    std::size_t size = 0;
    // The callback writes lists and size by reference, so the subscription must be cancelled
    // before they go out of scope.
    auto subscription = features::waiter::deviceOrderService(cloud::Firestore::instance())
                            .streamActive()
                            .listen([&](const std::vector<WaiterOrder> &list) {
                                ++lists;
                                size = list.size();
                            });
    while (lists == 0) QCoreApplication::processEvents();
    // An error set before the loop makes it run no passes, yet the clean-up below still happens.
    if (size != 300) state.SkipWithError("the first list does not hold the 300 orders");

    int i = 0;
    for (auto _ : state) {
        // Counted before the commit, so a list delivered while commit runs still ends the wait;
        // counting afterwards could miss it and spin on.
        const int before = lists;
        // Only the id is used below. The remainder keeps it within the 300 seeded orders, so the
        // update finds its document.
        const WaiterOrder o = activeOrder(i % 300);
        // Another device moves one order along.
        engine->commit(server, cloud::CommitRequest{{cloud::Write{cloud::Write::Kind::Update, orders + o.id,
                                                                  {{"isRush", i % 2 == 0}}, false, {}}},
                                                    {},
                                                    0});
        while (lists == before) QCoreApplication::processEvents();
        ++i;
    }
    // Cancelled while the connected Firestore is still the set instance; the next line replaces
    // it.
    subscription.cancel();
    cloud::Firestore::setInstance(cloud::Firestore::notStarted("bench over"));
    state.SetLabel("300 active orders");
}
// Wall-clock time is what counts here, since part of a pass may be spent waiting for the delivery
// rather than computing.
BENCHMARK(BM_ActiveListAfterOneChange)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The application object comes first because the benchmark waits by processing its events.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
