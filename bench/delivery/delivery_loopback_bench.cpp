// How long the desk's devices take to see one another on zerbano-cloud over loopback: two tills
// and a rider's phone of one restaurant, each with its own cloud client and providers. Each
// figure is wall time from the write on one device to the change on the others:
// - a web order from the ordering site until both tills' waiting lists hold it and both chimed;
// - an accept on till 1 until till 2's waiting list no longer holds it (its sheet closes on that);
// - a rider's cash delivery until both tills' rider rows show the cash to verify;
// - the cash check on till 1 until both tills' rows show nothing left to verify.
#include "cloud/server/server_fixture.h"
#include "core/firebase/firebase_service.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/delivery_order_alert.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/desk_flows.h"
#include "features/waiter/order/device_order_service.h"
#include "features/waiter/order/waiter_order_service.h"
#include "support/local_boxes.h"
#include "support/test_device.h"
#include "support/test_support.h"
#include "tools/customer_site/web_order.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace features::delivery;
using features::waiter::WaiterOrderService;
using server_testing::waitUntil;

namespace {

// One desk: its providers, the subscriptions that keep them running, and the alert fed by the
// waiting list. The callbacks set up in open() capture this object's address, so a till must stay
// where it is once opened.
struct Till {
    std::unique_ptr<state::ProviderContainer> container;
    std::vector<state::ProviderSubscription> keep;
    std::unique_ptr<DeliveryOrderAlert> alert;
    int chimes = 0;

    void open(server_testing::NetDevice &device) {
        // The instance is shared by the whole process, so each till puts its own device there
        // before its container is made and first listened to.
        cloud::Firestore::setInstance(device.db);
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            features::dayclose::businessDayStartProvider.overrideWith(
                [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }),
        });
        DeliveryOrderAlert::Hooks hooks;
        // The hooks stand in for the screen: a chime only counts, and the snack bar and the sheet
        // do nothing, so no figure includes drawing them.
        hooks.deskRole = [] { return true; };
        hooks.chime = [this] { ++chimes; };
        hooks.snackBar = [](QString) {};
        hooks.openSheet = [](WaiterOrder) -> std::optional<QCoro::Task<>> { return std::nullopt; };
        alert = std::make_unique<DeliveryOrderAlert>(hooks);
        keep.push_back(container->listen(
            awaitingDeliveryAcceptanceProvider,
            state::Listener<state::AsyncValue<Orders>>([this](auto, const auto &next) { alert->onList(next.valueOrNull()); }),
            true));
        // The listener itself does nothing; holding it keeps the rider rows subscribed between the
        // reads in cashToVerify() and riderRow().
        keep.push_back(container->listen(deliveryBoysTodayProvider,
                                         state::Listener<std::vector<DeliveryBoyToday>>([](auto, auto &) {})));
        // The first load of the list is waited for here, outside the timed part of a run.
        waitUntil([this] { return container->read(awaitingDeliveryAcceptanceProvider).hasValue(); });
    }
    bool waiting(const QString &id) const {
        for (const WaiterOrder &o : ordersOf(container->read(awaitingDeliveryAcceptanceProvider)))
            if (o.id == id) return true;
        return false;
    }
    // A rider without a row gives 0, the same answer as a rider with nothing left to verify.
    // Callers that wait for 0 must therefore have seen an amount first.
    double cashToVerify() const {
        for (const DeliveryBoyToday &row : container->read(deliveryBoysTodayProvider))
            if (row.key == QLatin1String("rider-a")) return row.cashToVerify;
        return 0;
    }
    // Gives back a copy, which stays usable when the rows are computed again.
    std::optional<DeliveryBoyToday> riderRow() const {
        for (const DeliveryBoyToday &row : container->read(deliveryBoysTodayProvider))
            if (row.key == QLatin1String("rider-a")) return row;
        return std::nullopt;
    }
};

// One restaurant with its server and three devices, built anew by each benchmark function. The
// tills are declared after the server and devices they use, and the constructor opens them one
// after the other because both go through the one shared Firestore instance.
struct World {
    testing_support::LocalBoxes boxes;
    // The uid is the one the tokens are issued for and the one in the path that onTheRoad() writes
    // to; all three have to agree.
    testing_support::TestDevice deviceSession{QVariantMap{{QStringLiteral("uid"), QStringLiteral("u1")}}};
    server_testing::ServerWorld server{server_testing::Backend::Sqlite};
    server_testing::NetDevice tillDevice1;
    server_testing::NetDevice tillDevice2;
    server_testing::NetDevice phone;
    Till till1;
    Till till2;
    int next = 0;

    World() {
        FirebaseService::resetForTests();
        tillDevice1 = server.device(server.tokens->issue("u1"));
        tillDevice2 = server.device(server.tokens->issue("u1"));
        phone = server.device(server.tokens->issue("u1"));
        till1.open(tillDevice1);
        till2.open(tillDevice2);
        // Opening till 2 left its device as the shared instance; the benchmarks start from till
        // 1's.
        cloud::Firestore::setInstance(tillDevice1.db);
    }
    // The tills are emptied first, while the server and their devices still exist. Then the shared
    // instance is replaced, so it no longer refers to a device of this World when the next one is
    // built.
    ~World() {
        till1 = Till();
        till2 = Till();
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("bench over"));
        FirebaseService::resetForTests();
    }

    QString placeWebOrder() {
        customer_site::WebOrder web;
        web.customerName = QStringLiteral("Asha");
        web.customerPhone = QStringLiteral("9845012345");
        web.address = QStringLiteral("12 Lake Road");
        web.lines = {{QStringLiteral("Biryani"), 180, 2, {}, {}}};
        // Written through the phone's client, so neither till has the order from a write of its
        // own and both must hear of it from the server.
        return testing_support::runTask(customer_site::placeWebOrder(phone.db, QStringLiteral("u1"), web));
    }
    // A delivery of rider-a on the road, seen by both tills.
    QString onTheRoad() {
        WaiterOrder o;
        // The counter goes up between the two uses, so the first order is road-0 with number 101.
        // Ids stay unique within a World, which a repeated set() on the same path would break.
        o.id = QStringLiteral("road-%1").arg(next++);
        o.orderNumber = QString::number(100 + next);
        o.orderType = QStringLiteral("Delivery");
        o.status = OrderStatus::outForDelivery;
        o.createdAt = DateTime::now().addSeconds(-1200);
        o.assignedDeliveryBoyId = QStringLiteral("rider-a");
        o.assignedDeliveryBoyName = QStringLiteral("Arjun");
        WaiterOrderItem line;
        line.name = QStringLiteral("Biryani");
        line.price = 180;
        line.quantity = 2;
        o.items = {line};
        testing_support::runTask(tillDevice1.db.doc("restaurants/u1/waiter_orders/" + o.id).set(o.toMap()));
        return o.id;
    }
};

// The result is in seconds, whatever the name suggests, because SetIterationTime() takes seconds:
// 25,000,000 ns gives 0.025, which the report prints as 25 ms.
double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e9; }

void BM_WebOrderChimesOnBothTills(benchmark::State &state) {
    World world;
    for (auto _ : state) {
        // Chimes add up over the whole run, so each order is judged against the counts from just
        // before it was placed.
        const int before1 = world.till1.chimes;
        const int before2 = world.till2.chimes;
        QElapsedTimer timer;
        timer.start();
        const QString id = world.placeWebOrder();
        const bool seen = waitUntil([&] {
            return world.till1.waiting(id) && world.till2.waiting(id) && world.till1.chimes > before1 &&
                   world.till2.chimes > before2;
        });
        // Taken before the clean-up below, which therefore stays out of the figure.
        // SkipWithError() marks the run as failed but does not leave the loop body, so the order
        // is still accepted.
        state.SetIterationTime(msSince(timer));
        if (!seen) state.SkipWithError("a till never saw the web order");
        // Out of the waiting lists again before the next one.
        cloud::Firestore::setInstance(world.tillDevice1.db);
        testing_support::runTask(
            features::waiter::deviceOrderService(cloud::Firestore::instance()).acceptDeliveryOrder(id, 30));
        // Both lists must have dropped the order before the next one is placed, so that each run
        // starts without it.
        waitUntil([&] { return !world.till1.waiting(id) && !world.till2.waiting(id); });
    }
}

void BM_AcceptOnOneTillLeavesTheOthersList(benchmark::State &state) {
    World world;
    for (auto _ : state) {
        const QString id = world.placeWebOrder();
        // Till 2 has to hold the order before it is accepted; otherwise the wait for it to be gone
        // would be met at once and measure nothing.
        waitUntil([&] { return world.till1.waiting(id) && world.till2.waiting(id); });
        cloud::Firestore::setInstance(world.tillDevice1.db);
        // Started before the accept, so the figure holds the accepting call itself as well as the
        // way to till 2.
        QElapsedTimer timer;
        timer.start();
        testing_support::runTask(
            features::waiter::deviceOrderService(cloud::Firestore::instance()).acceptDeliveryOrder(id, 30));
        const bool gone = waitUntil([&] { return !world.till2.waiting(id); });
        state.SetIterationTime(msSince(timer));
        if (!gone) state.SkipWithError("till 2 kept the accepted order");
    }
}

void BM_RiderCashReachesBothTills(benchmark::State &state) {
    World world;
    for (auto _ : state) {
        const QString id = world.onTheRoad();
        // The cash is never verified in this benchmark, so it grows by 378 a run: 0, 378, 756.
        // Each run waits for its own step above what till 1 showed before it.
        const double before = world.till1.cashToVerify();
        // The delivery is marked from the phone, so the service must be made while the phone's
        // client is the shared instance.
        cloud::Firestore::setInstance(world.phone.db);
        QElapsedTimer timer;
        timer.start();
        testing_support::runTask(features::waiter::deviceOrderService(cloud::Firestore::instance())
                                     .markDelivered(id, QStringLiteral("Cash"), 378, 0, 0, QStringLiteral("rider-a"),
                                                    QStringLiteral("Arjun")));
        const bool seen = waitUntil([&] {
            // Comparing doubles with == holds here because the amounts are whole numbers, which
            // add up exactly.
            return world.till1.cashToVerify() == before + 378 && world.till2.cashToVerify() == before + 378;
        });
        state.SetIterationTime(msSince(timer));
        if (!seen) state.SkipWithError("a till never showed the rider's cash");
    }
    cloud::Firestore::setInstance(world.tillDevice1.db);
}

void BM_CashVerifiedShowsOnBothTills(benchmark::State &state) {
    World world;
    for (auto _ : state) {
        const QString id = world.onTheRoad();
        cloud::Firestore::setInstance(world.phone.db);
        testing_support::runTask(features::waiter::deviceOrderService(cloud::Firestore::instance())
                                     .markDelivered(id, QStringLiteral("Cash"), 378, 0, 0, QStringLiteral("rider-a"),
                                                    QStringLiteral("Arjun")));
        // Untimed, and needed on both tills: the timed wait below ends at 0, which a till that had
        // not yet heard of the cash would show already.
        waitUntil([&] { return world.till1.cashToVerify() > 0 && world.till2.cashToVerify() > 0; });
        cloud::Firestore::setInstance(world.tillDevice1.db);
        const std::optional<DeliveryBoyToday> row = world.till1.riderRow();
        QElapsedTimer timer;
        timer.start();
        // A missing row counts as a failure (1). Without that, a till with no row would show 0 and
        // pass as verified.
        const int failed = row ? testing_support::runTask(verifyHandlerCash(*world.till1.container, *row)) : 1;
        const bool seen = waitUntil([&] { return world.till1.cashToVerify() == 0 && world.till2.cashToVerify() == 0; });
        state.SetIterationTime(msSince(timer));
        if (failed || !seen) state.SkipWithError("the cash check did not reach both tills");
    }
}

}  // namespace

// With manual time only the value given to SetIterationTime() counts, so each pass has to set it,
// and placing orders or waiting beforehand is left out. The fixed iteration count keeps the
// library from choosing its own number of these slow round trips.
BENCHMARK(BM_WebOrderChimesOnBothTills)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AcceptOnOneTillLeavesTheOthersList)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiderCashReachesBothTills)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashVerifiedShowsOnBothTills)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    // Qt picks its platform plugin when the QApplication is constructed, so this must come first;
    // the benchmark then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
