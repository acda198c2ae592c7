// Riders' phones against zerbano-cloud's own server on loopback, with its real sign-in, access
// rules and functions: a rider signs in with mobile and PIN and lands on the Orders tab of
// "/delivery"; going online marks the staff record and leaves the presence, push token included,
// in the server's own record; a ready delivery rings the alert on the rider's shell; the rider's
// ACCEPT and a second rider's claim at the same moment give the order to one of them, and the
// other reads "Another rider got that one first.".
#include "features/auth/loopback_world.h"

#include "cloud/functions/driver_presence.h"
#include "core/router/navigator.h"
#include "core/security/pin_hash.h"
#include "core/sound/win_chime.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/current_staff_providers.h"
#include "features/auth/staff_pin_sign_in.h"
#include "features/auth/staff_service.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/delivery_services.h"
#include "features/rider/delivery_boy_shell.h"
#include "features/rider/driver_online.h"
#include "features/rider/object_names.h"
#include "features/rider/rider_providers.h"
#include "features/rider/rider_routes.h"
#include "features/waiter/order/waiter_order_service.h"
#include "support/earlier_today.h"
#include "support/router_window.h"
#include "tests/features/delivery/delivery_orders.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using namespace features;
using testing_support::runTask;

// The server's claim as this phone makes it (the gateway's functions are the last phone's).
QCoro::Task<QString> claimOn(std::shared_ptr<cloud::FunctionsClient> functions, QString orderId, QString riderName,
                             std::optional<QString> pin) {
    QVariantMap request{{"orderId", orderId}, {"riderName", riderName}};
    if (pin) request.insert("pin", *pin);
    try {
        const QVariantMap answer = co_await functions->call("claimDelivery", request, 20'000);
        co_return answer.value("result").toString();
    } catch (const std::exception &) {
        co_return QStringLiteral("gone");  // as the gateway answers a claim that did not reach the server
    }
}

class RiderSignInLoopback : public LoopbackWorld {
protected:
    ~RiderSignInLoopback() override {
        setChimePlayer({});
        shellB.reset();
        router.reset();
        container.reset();
        kept.clear();
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("the test ended"));
    }

    // The owner's phone: signed in by its code, the restaurant and its two riders written.
    void ownerSetsUp() {
        owner = std::make_unique<Device>(device("owner"));
        ownerUid = owner->signInByPhone("+919876543210", "111111").uid;
        runTask(owner->db.doc("restaurants/" + ownerUid).set({{"restaurantName", "Spice Hut"}, {"country", "IN"}}));
        for (const auto &[id, name, mobile, pin] : {std::tuple{"rider-a", "Arjun", "9811122233", "1234"},
                                                    std::tuple{"rider-b", "Bala", "9811122244", "2345"}})
            runTask(owner->db.doc(QStringLiteral("restaurants/%1/staff/%2").arg(ownerUid, id))
                        .set({{"id", id},
                              {"name", name},
                              {"mobile", mobile},
                              {"role", "delivery"},
                              {"isActive", true},
                              {"pinHash", PinHash::hashLegacy(pin)}}));
    }

    // This phone signs its rider in as the mobile sign-in does; its providers reach the cloud
    // through this phone's own client and its presence through this phone's functions.
    SignInOutcome riderSignsIn(Device &phone, const QString &mobile, const QString &pin) {
        if (container) kept.push_back(std::move(container));
        if (gateway) keptGateways.push_back(std::move(gateway));
        becomeThisDevice(phone);
        std::vector<state::Override> overrides = routeSessionOverrides();
        overrides.push_back(cloudAuthProvider.overrideWith([auth = phone.auth](state::Ref &) { return auth; }));
        overrides.push_back(cloudFunctionsProvider.overrideWith([f = phone.functions](state::Ref &) { return f; }));
        overrides.push_back(dayclose::businessDayStartProvider.overrideWith(
            [](state::Ref &) { return state::Stream<std::optional<DateTime>>::value(std::nullopt); }));
        overrides.push_back(rider::presenceServicesProvider.overrideWith([&phone](state::Ref &ref) {
            state::ProviderContainer *c = &ref.container();
            rider::PresenceServices s;
            s.storedOnline = [] { return std::optional<bool>(); };
            s.storeOnline = [](bool) -> QCoro::Task<> { co_return; };
            s.setStaffOnline = [](QString staffId, bool online) { return StaffService::setDriverOnline(staffId, online); };
            s.restaurantUid = [] { return FirebaseService::safeRestaurantUid(); };
            s.rider = [c] { return c->read(auth::currentDeliveryStaffProvider); };
            s.pushToken = []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("push-token-of-this-phone"); };
            s.postPresence = [functions = phone.functions, auth = phone.auth](QByteArray body) -> QCoro::Task<> {
                const QString token = co_await auth->getIdToken();
                co_await functions->post(QStringLiteral("setDriverPresence"), body, token, rider::kPresenceTimeoutMs);
            };
            return s;
        }));
        // Each phone's order writes start on its own cloud client.
        overrides.push_back(delivery::deliveryOrderCallsProvider.overrideWith([functions = phone.functions](state::Ref &) {
            delivery::DeliveryOrderCalls calls;
            calls.claim = [functions](QString id, QString, QString riderName, std::optional<QString> pin) {
                return claimOn(functions, id, riderName, pin);
            };
            return calls;
        }));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        flows = container->read(signInServicesProvider);
        container->read(authProvider);
        const auto loaded = container->notifier(authProvider).loadedSignal();
        EXPECT_TRUE(waitUntil([&] { return loaded->isCompleted(); }));
        const SignInOutcome outcome = runTask(staff_pin_sign_in::signIn(
            *container, flows, tablet_sign_in::LoginRole::deliveryBoy, mobile, pin, shown));
        // The phone fills its local data in the background after the sign-in, on this container;
        // the test goes on once it has, so that it never runs on into the next phone or test.
        EXPECT_TRUE(waitUntil([] { return !FirebaseService::isRestoring(); }));
        testing_support::drainEvents();
        return outcome;
    }

    // Under the engine's lock: the server's workers commit on their own threads meanwhile.
    std::optional<QVariantMap> stored(const QString &path) const {
        const auto doc = server.engine->withStorage([&](const cloud::engine::Storage &s) { return s.get(path); });
        if (!doc) return std::nullopt;
        return doc->data;
    }

    static QString snackOf(QWidget *window) {
        SnackBarHost *host = SnackBarHost::of(window);
        return host && host->isShowing() ? host->bar()->textLabel()->text() : QString();
    }

    template <typename W = QWidget>
    static W *find(QWidget *in, const QString &name) {
        return in->findChild<W *>(name);
    }

    std::unique_ptr<Device> owner;
    QString ownerUid;
    std::vector<std::unique_ptr<state::ProviderContainer>> kept;
    std::vector<std::unique_ptr<firebase::ClientCloudStore>> keptGateways;
    std::unique_ptr<testing_support::RouterWindow> router;
    std::unique_ptr<QWidget> windowB;
    std::unique_ptr<rider::DeliveryBoyShell> shellB;
    int chimes = 0;
};

TEST_F(RiderSignInLoopback, ARiderSignsInGoesOnlineHearsAReadyOrderAndOneOfTwoRidersGetsIt) {
    setChimePlayer([this] { ++chimes; });
    ownerSetsUp();
    ASSERT_FALSE(ownerUid.isEmpty());

    // Rider A's phone: mobile and PIN lead to "/delivery", the shell's Orders tab.
    Device phoneA = device("rider-a");
    const SignInOutcome signedIn = riderSignsIn(phoneA, "9811122233", "1234");
    ASSERT_EQ(signedIn.route.value_or(signedIn.message.value_or("")), "/delivery");
    ASSERT_TRUE(container->read(auth::currentDeliveryStaffProvider).has_value());
    EXPECT_EQ(container->read(auth::currentDeliveryStaffProvider)->id, "rider-a");
    state::ProviderContainer &riderA = *container;
    rider::registerRiderRoutes();
    router = std::make_unique<testing_support::RouterWindow>(riderA);
    Navigator *navigator = &router->navigator();
    navigator->go(*signedIn.route);
    ASSERT_TRUE(waitUntil([&] { return navigator->top() && qobject_cast<rider::DeliveryBoyShell *>(navigator->top()->screen()); }))
        << navigator->location().toStdString();
    auto *shellA = qobject_cast<rider::DeliveryBoyShell *>(navigator->top()->screen());
    EXPECT_EQ(shellA->tab(), 0);
    EXPECT_EQ(find<QLabel>(&router->window(), rider::names::kShellTitle)->text(), "Deliveries");

    // Going online: the staff record and the server's presence record, with this phone's token.
    auto *online = find<QAbstractButton>(&router->window(), rider::names::kOnlineSwitch);
    ASSERT_NE(online, nullptr);
    online->click();
    const QString staffPath = QStringLiteral("restaurants/%1/staff/rider-a").arg(ownerUid);
    const QString presencePath = cloud::functions::DriverPresence::recordPath(ownerUid, "rider-a");
    EXPECT_TRUE(waitUntil([&] { return stored(staffPath).value_or(QVariantMap()).value("isOnline") == QVariant(true); }));
    ASSERT_TRUE(waitUntil([&] { return stored(presencePath).has_value(); }));
    EXPECT_EQ(stored(presencePath)->value("online"), QVariant(true));
    EXPECT_EQ(stored(presencePath)->value("fcmToken"), QVariant("push-token-of-this-phone"));
    EXPECT_EQ(stored(presencePath)->value("name"), QVariant("Arjun"));

    // Rider B's phone, online too; its shell is not the top page, so it only lists the order.
    Device phoneB = device("rider-b");
    const SignInOutcome signedInB = riderSignsIn(phoneB, "9811122244", "2345");
    ASSERT_EQ(signedInB.route.value_or(signedInB.message.value_or("")), "/delivery");
    state::ProviderContainer &riderB = *container;
    windowB = std::make_unique<QWidget>();
    windowB->resize(393, 851);
    shellB = std::make_unique<rider::DeliveryBoyShell>(riderB);
    shellB->setParent(windowB.get());
    shellB->resize(windowB->size());
    windowB->show();
    find<QAbstractButton>(windowB.get(), rider::names::kOnlineSwitch)->click();
    EXPECT_TRUE(waitUntil([&] {
        return stored(cloud::functions::DriverPresence::recordPath(ownerUid, "rider-b"))
                   .value_or(QVariantMap())
                   .value("online") == QVariant(true);
    }));

    // The kitchen has a delivery ready and no rider on it: A's alert rings.
    WaiterOrder order = delivery_testing::deliveryOrder("del-1", "64", OrderStatus::ready,
                                                        testing_support::earlierToday(900), delivery_testing::asha());
    order.waiterId = QStringLiteral("cashier");
    runTask(owner->db.doc(QStringLiteral("restaurants/%1/waiter_orders/del-1").arg(ownerUid)).set(order.toMap()));
    ASSERT_TRUE(waitUntil([&] {
        auto *yes = find<QAbstractButton>(&router->window(), rider::names::kAlertYes);
        return yes && yes->isVisible();
    }));
    EXPECT_GE(chimes, 1) << "the alert chimes as it opens";
    EXPECT_EQ(find<QLabel>(&router->window(), rider::names::kAlertTitle)->text(), "NEW DELIVERY ORDER");
    ASSERT_TRUE(waitUntil([&] { return find<QAbstractButton>(windowB.get(), rider::names::kCardClaim) != nullptr; }));
    EXPECT_EQ(find<QAbstractButton>(windowB.get(), rider::names::kAlertYes), nullptr) << "B's shell is not on top";

    // A taps ACCEPT and B claims from its card at the same moment: one of them gets it.
    find<QAbstractButton>(&router->window(), rider::names::kAlertYes)->click();
    find<QAbstractButton>(windowB.get(), rider::names::kCardClaim)->click();
    const QString orderPath = QStringLiteral("restaurants/%1/waiter_orders/del-1").arg(ownerUid);
    const QString taken = QStringLiteral("Another rider got that one first.");
    ASSERT_TRUE(waitUntil([&] { return snackOf(&router->window()) == taken || snackOf(windowB.get()) == taken; }))
        << "A: " << snackOf(&router->window()).toStdString() << " B: " << snackOf(windowB.get()).toStdString();
    const QString winner = stored(orderPath)->value("assignedDeliveryBoyId").toString();
    if (snackOf(&router->window()) == taken) {
        EXPECT_EQ(winner, "rider-b");
        EXPECT_TRUE(waitUntil([&] { return snackOf(windowB.get()).startsWith("Order #64 is yours"); }));
    } else {
        EXPECT_EQ(winner, "rider-a");
        EXPECT_TRUE(waitUntil([&] { return navigator->location() == "/delivery/order/del-1"; }))
            << "the winner's order screen opens: " << navigator->location().toStdString();
    }
}

}  // namespace
