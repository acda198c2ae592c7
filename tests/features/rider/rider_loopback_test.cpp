// A counter's cash-on-delivery order on zerbano-cloud over loopback, the till on one device and
// the rider's phone on another, each with its own cloud client and providers: the rider sees the
// ready order, claims it with the PIN printed on its ticket, takes it through picked up and on the
// way to delivered with cash; the till follows every stage and shows the rider's cash to verify;
// the order's "COD" bill takes the cash, in the till's box, its dashboard and the cloud's copy the
// owner's devices mirror; the till's verification empties the rider's cash to deposit. With a recorded drive standing in
// for the phone's receiver, the order's position in the cloud moves every 15 seconds while it is
// out for delivery, and no longer once it is delivered. The rider's order screen, swiped stage
// by stage, moves the order in the cloud up to the customer's code.
#include "support/loopback_world.h"

#include "cloud/client/services/functions_client.h"
#include "cloud/functions/delivery_codes.h"
#include "core/database/repositories/bill_repository.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/services/client_services.h"
#include "core/state/provider_watcher.h"
#include "features/auth/current_staff_providers.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/delivery_bill_syncs.h"
#include "features/delivery/delivery_providers.h"
#include "features/delivery/desk_flows.h"
#include "features/rider/delivery_boy_shell.h"
#include "features/rider/delivery_order_detail_screen.h"
#include "features/rider/object_names.h"
#include "features/rider/rider_providers.h"
#include "features/waiter/order/device_order_service.h"
#include "features/waiter/order/waiter_order_service.h"
#include "support/earlier_today.h"
#include "support/local_boxes.h"
#include "support/test_support.h"
#include "tests/features/delivery/delivery_orders.h"

#include "core/utils/clock.h"

#include <QDateTime>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace features;
using features::waiter::WaiterOrderService;
using server_testing::waitUntil;

namespace {

template <typename V>
state::ProviderSubscription keepListening(state::ProviderContainer &container, const state::Provider<V> &provider) {
    return container.listen(provider, state::Listener<V>([](const V *, const V &) {}));
}

class RiderLoopbackTest : public testing_support::LoopbackWorld {
protected:
    // A test's own gateway lives in the test: one that stops early leaves none set for the next.
    ~RiderLoopbackTest() override { FirebaseService::setStore(nullptr); }

    struct Device {
        std::unique_ptr<state::ProviderContainer> container;
        std::vector<state::ProviderSubscription> keep;
    };

    static StaffMember rider() {
        StaffMember s;
        s.id = QStringLiteral("rider-a");
        s.name = QStringLiteral("Arjun");
        s.role = StaffRole::deliveryBoy;
        return s;
    }

    // The counter's own delivery of two biryanis to Asha, as SEND KOT writes it.
    static WaiterOrder counterDelivery(const char *id, const char *number, OrderStatus status) {
        WaiterOrder o = delivery_testing::deliveryOrder(id, number, status, testing_support::earlierToday(1200),
                                                        delivery_testing::asha());
        o.waiterId = QStringLiteral("cashier");
        return o;
    }

    // Every provider of the device subscribes through the device's own cloud client.
    template <typename... Listened>
    void open(Device &device, server_testing::NetDevice &on, std::vector<state::Override> overrides,
              const Listened &...listened) {
        cloud::Firestore::setInstance(on.db);
        overrides.push_back(dayclose::businessDayStartProvider.overrideWith(
            [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }));
        device.container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        (device.keep.push_back(keepListening(*device.container, listened)), ...);
        cloud::Firestore::setInstance(first.db);
    }

    // The order service on the rider's phone's own client.
    WaiterOrderService phoneOrders() const { return features::waiter::deviceOrderService(second.db); }

    // Runs `work` as the rider's phone.
    template <typename T>
    T asRider(QCoro::Task<T> work) {
        cloud::Firestore::setInstance(second.db);
        T answer = testing_support::runTask(std::move(work));
        cloud::Firestore::setInstance(first.db);
        return answer;
    }

    std::optional<WaiterOrder> onTill(const QString &id) {
        for (const WaiterOrder &o : till.container->read(delivery::todaysDeliveryOrdersProvider))
            if (o.id == id) return o;
        return std::nullopt;
    }
    std::optional<delivery::DeliveryBoyToday> tillRow() {
        for (const delivery::DeliveryBoyToday &row : till.container->read(delivery::deliveryBoysTodayProvider))
            if (row.key == QLatin1String("rider-a")) return row;
        return std::nullopt;
    }

    testing_support::LocalBoxes boxes;
    Device till;
    Device phone;
};

TEST_F(RiderLoopbackTest, ACounterCodDeliveryFromTicketPinToVerifiedCash) {
    // The counter's own delivery as SEND KOT leaves it once the kitchen has it ready.
    WaiterOrder cod = counterDelivery("cod-1", "57", OrderStatus::ready);
    cod.pickupPin = QStringLiteral("7310");
    cod.deliveryOtp = QStringLiteral("4821");
    testing_support::runTask(first.db.doc("restaurants/u1/waiter_orders/cod-1").set(cod.toMap()));

    // The bill SEND KOT left for it, "COD" until the money is in.
    firebase::ClientCloudStore gateway(first.db, [] { return std::optional<QString>(QStringLiteral("u1")); });
    FirebaseService::setStore(&gateway);
    Bill bill;
    bill.id = QStringLiteral("bill-57");
    bill.billNumber = QStringLiteral("INV-0057");
    bill.dateTime = testing_support::earlierToday(1200);
    bill.orderType = QStringLiteral("Delivery");
    bill.subtotal = 360;
    bill.deliveryCharge = 18;
    bill.total = 378;
    bill.paymentMethod = QStringLiteral("COD");
    bill.kitchenOrderId = cod.id;
    testing_support::runTask(BillRepository().save(bill));

    open(till, first, {}, delivery::todaysDeliveryOrdersProvider, delivery::deliveryBoysTodayProvider);
    QObject root;
    state::ProviderWatcher *syncs = nullptr;
    syncs = new state::ProviderWatcher(&root, [&syncs] { syncs->watch(delivery::deliveryBillSyncProvider); }, *till.container);
    syncs->rebuild();
    EXPECT_DOUBLE_EQ(till.container->read(dashboard::dashboardDataProvider).cashTotal, 0);
    open(phone, second, {auth::currentDeliveryStaffProvider.overrideWithValue(std::optional<StaffMember>(rider()))},
         rider::waitingDeliveryOrdersProvider, rider::myAssignedDeliveriesProvider, rider::cashToDepositProvider);
    const auto waitingOnPhone = [&] {
        for (const WaiterOrder &o : phone.container->read(rider::waitingDeliveryOrdersProvider))
            if (o.id == cod.id) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(waitingOnPhone));
    ASSERT_TRUE(waitUntil([&] { return onTill(cod.id).has_value(); }));

    // The PIN from the ticket, judged by the server for the rider's phone: a wrong one changes
    // nothing, the printed one makes it the rider's.
    cloud::functions::DeliveryCodes codes(*world.engine);
    world.engine->registerFunction("claimDelivery", [&codes](const cloud::Caller &c, const QVariant &d) -> QCoro::Task<QVariant> {
        co_return codes.claim(c, d);
    });
    server_testing::NetDevice riderPhone =
        world.device(world.tokens->issue("p-rider", {{"restaurantUid", "u1"}, {"staffId", "rider-a"}, {"role", "delivery"}}));
    firebase::connectCloudServices(std::make_shared<cloud::FunctionsClient>(riderPhone.link, nullptr), nullptr, nullptr);
    testing_support::runTask(first.db.doc("restaurants/u1/staff/rider-a").set({{"name", "Arjun"}, {"role", "delivery"}}));
    EXPECT_EQ(asRider(phoneOrders().claimDelivery(cod.id, "rider-a", "Arjun", QStringLiteral("1111"))),
              QStringLiteral("wrong_pin"));
    EXPECT_EQ(asRider(phoneOrders().claimDelivery(cod.id, "rider-a", "Arjun", QStringLiteral("7310"))),
              QStringLiteral("ok"));
    EXPECT_TRUE(waitUntil([&] { return phone.container->read(rider::myAssignedDeliveriesProvider).size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return onTill(cod.id)->assignedDeliveryBoyName == QStringLiteral("Arjun"); }));

    // Each stage reaches the till.
    EXPECT_TRUE(asRider(phoneOrders().markPickedUp(cod.id)).ok());
    EXPECT_TRUE(waitUntil([&] { return onTill(cod.id)->pickedUpAt.has_value(); }));
    EXPECT_EQ(onTill(cod.id)->status, OrderStatus::outForDelivery);
    EXPECT_TRUE(asRider(phoneOrders().markOnTheWay(cod.id)).ok());
    EXPECT_TRUE(waitUntil([&] { return onTill(cod.id)->onTheWayAt.has_value(); }));
    EXPECT_TRUE(asRider(phoneOrders().markDelivered(cod.id, QStringLiteral("Cash"), 378, 0, 0,
                                                    QStringLiteral("rider-a"), QStringLiteral("Arjun")))
                    .ok());
    ASSERT_TRUE(waitUntil([&] { return tillRow() && tillRow()->cashToVerify == 378; }));
    EXPECT_EQ(onTill(cod.id)->status, OrderStatus::delivered);
    EXPECT_TRUE(waitUntil([&] { return phone.container->read(rider::cashToDepositProvider).amount == 378; }));
    EXPECT_TRUE(waitUntil([&] { return BillRepository().getById(bill.id)->paymentMethod == QStringLiteral("Cash"); }));
    EXPECT_TRUE(waitUntil([&] {
        return world.stored("restaurants/u1/bills/" + bill.id).value_or(QVariantMap()).value("paymentMethod") ==
               QVariant("Cash");
    })) << "the copy the owner's devices mirror";
    EXPECT_DOUBLE_EQ(till.container->read(dashboard::dashboardDataProvider).cashTotal, 378);
    EXPECT_EQ(till.container->read(dashboard::dashboardDataProvider).cashCount, 1);

    // The till verifies the cash: the rider has nothing left to hand in.
    EXPECT_EQ(testing_support::runTask(delivery::verifyHandlerCash(*till.container, *tillRow())), 0);
    EXPECT_TRUE(waitUntil([&] { return phone.container->read(rider::cashToDepositProvider).count == 0; }));
    EXPECT_TRUE(waitUntil([&] { return tillRow()->cashToVerify == 0; }));
    FirebaseService::setStore(nullptr);
    firebase::connectCloudServices(nullptr, nullptr, nullptr);
}

// An RMC sentence at 10:15:<second> of a drive north along 77.5946 E, with its checksum.
QByteArray fixAt(int second, double latitude) {
    const int degrees = int(latitude);
    const QByteArray body = QStringLiteral("GPRMC,1015%1.00,A,%2%3,N,07735.6760,E,12.0,0.0,181226,,,A")
                                .arg(second, 2, 10, QLatin1Char('0'))
                                .arg(degrees, 2, 10, QLatin1Char('0'))
                                .arg((latitude - degrees) * 60, 7, 'f', 4, QLatin1Char('0'))
                                .toLatin1();
    char sum = 0;
    for (const char c : body) sum ^= c;
    return "$" + body + "*" + QByteArray::number(uchar(sum), 16).toUpper().rightJustified(2, '0') + "\r\n";
}

}  // namespace

TEST_F(RiderLoopbackTest, ARecordedDriveMovesTheOrdersPositionEveryFifteenSecondsWhileOutForDelivery) {
    QTemporaryDir tracks;
    const QString track = tracks.filePath(QStringLiteral("drive.nmea"));
    QFile file(track);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A fix a second, for longer than the test runs.
    for (int second = 0; second < 40; ++second) file.write(fixAt(second, 12.9716 + second * 0.0005));
    file.close();
    qputenv("ZERBANO_POSITION_NMEA", track.toLocal8Bit());
    ScopedManualClock clock(QDateTime::currentMSecsSinceEpoch() * 1000);

    WaiterOrder out = counterDelivery("out-1", "58", OrderStatus::outForDelivery);
    out.assignedDeliveryBoyId = QStringLiteral("rider-a");
    out.assignedDeliveryBoyName = QStringLiteral("Arjun");
    const QString path = QStringLiteral("restaurants/u1/waiter_orders/out-1");
    testing_support::runTask(first.db.doc(path).set(out.toMap()));

    open(phone, second, {auth::currentDeliveryStaffProvider.overrideWithValue(std::optional<StaffMember>(rider()))},
         rider::myAssignedDeliveriesProvider);
    ASSERT_TRUE(waitUntil([&] { return phone.container->read(rider::myAssignedDeliveriesProvider).size() == 1; }));
    // The phone's writes go through the phone's own client.
    cloud::Firestore::setInstance(second.db);
    auto shell = std::make_unique<rider::DeliveryBoyShell>(*phone.container);
    const auto position = [&]() -> std::optional<std::pair<double, double>> {
        const auto data = world.stored(path);
        if (!data || !data->contains(QStringLiteral("driverLat"))) return std::nullopt;
        return std::pair{data->value(QStringLiteral("driverLat")).toDouble(), data->value(QStringLiteral("driverLng")).toDouble()};
    };
    const auto quietFor = [](int ms) { waitUntil([] { return false; }, ms); };

    clock->advance(rider::kPositionEveryMs - 1);
    quietFor(300);
    EXPECT_FALSE(position()) << "nothing before the first 15 seconds";
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return position().has_value(); }));
    const auto firstFix = *position();
    EXPECT_NEAR(firstFix.first, 12.9716, 0.01);
    EXPECT_NEAR(firstFix.second, 77.5946, 0.0001);

    // The drive goes on; the next write comes with the next 15 seconds, not before.
    quietFor(1'500);
    clock->advance(rider::kPositionEveryMs - 1);
    quietFor(300);
    EXPECT_EQ(*position(), firstFix);
    clock->advance(1);
    ASSERT_TRUE(waitUntil([&] { return position() != firstFix; }));
    EXPECT_GT(position()->first, firstFix.first) << "further north along the drive";
    const auto secondFix = *position();

    // Delivered: the drive goes on, the order's position stays.
    EXPECT_TRUE(
        testing_support::runTask(phoneOrders().markDelivered(out.id, QStringLiteral("Card"), 360, 360, 0,
                                                             QStringLiteral("rider-a"), QStringLiteral("Arjun")))
            .ok());
    ASSERT_TRUE(waitUntil([&] {
        const auto mine = phone.container->read(rider::myAssignedDeliveriesProvider);
        return mine.empty() || mine.front().status == OrderStatus::delivered;
    }));
    quietFor(1'500);
    clock->advance(rider::kPositionEveryMs);
    quietFor(500);
    EXPECT_EQ(*position(), secondFix);
    shell.reset();
    cloud::Firestore::setInstance(first.db);
    qunsetenv("ZERBANO_POSITION_NMEA");
}

namespace {

// Drags the swipe's knob all the way along, as a rider's thumb does.
void swipeAlong(QWidget *window) {
    QWidget *track = window->findChild<QWidget *>(features::rider::names::kOrderSwipe);
    ASSERT_NE(track, nullptr);
    const QPoint start(track->height() / 2, track->height() / 2);
    QTest::mousePress(track, Qt::LeftButton, {}, start);
    QPointer<QWidget> alive(track);
    for (int x = start.x(); alive && x <= track->width() + 40; x += track->width() / 12) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, start.y()), track->mapToGlobal(QPointF(x, start.y())),
                         Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(track, &move);
    }
    if (alive) QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() - 1, start.y()));
}

}  // namespace

TEST_F(RiderLoopbackTest, TheOrderScreenOverTheCloudWalksEveryStage) {
    WaiterOrder order = counterDelivery("walk-1", "61", OrderStatus::ready);
    order.assignedDeliveryBoyId = QStringLiteral("rider-a");
    order.assignedDeliveryBoyName = QStringLiteral("Arjun");
    order.deliveryOtp = QStringLiteral("4821");
    const QString path = QStringLiteral("restaurants/u1/waiter_orders/walk-1");
    testing_support::runTask(first.db.doc(path).set(order.toMap()));
    open(phone, second, {auth::currentDeliveryStaffProvider.overrideWithValue(std::optional<StaffMember>(rider()))},
         rider::myAssignedDeliveriesProvider);
    ASSERT_TRUE(waitUntil([&] { return phone.container->read(rider::myAssignedDeliveriesProvider).size() == 1; }));
    cloud::Firestore::setInstance(second.db);
    QWidget window;
    window.resize(393, 851);
    auto *screen = new rider::DeliveryOrderDetailScreen(order.id, order, QStringLiteral("rider-a"), QStringLiteral("Arjun"),
                                                        *phone.container);
    screen->setParent(&window);
    screen->resize(window.size());
    window.show();
    const auto status = [&] { return world.stored(path)->value("status").toString(); };
    swipeAlong(&window);
    EXPECT_TRUE(waitUntil([&] { return status() == QStringLiteral("outForDelivery"); }));
    ASSERT_TRUE(waitUntil([&] { return window.findChild<QWidget *>(rider::names::kOrderSwipe) != nullptr; }));
    waitUntil([] { return false; }, 200);
    swipeAlong(&window);
    EXPECT_TRUE(waitUntil([&] { return world.stored(path)->contains("onTheWayAt"); }));
    waitUntil([] { return false; }, 200);
    swipeAlong(&window);
    ASSERT_TRUE(waitUntil([&] { return window.findChild<QWidget *>(rider::names::kOtpBoxes) != nullptr; }));
    cloud::Firestore::setInstance(first.db);
}
