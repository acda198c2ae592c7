// The desktop and tablet sign-ins against zerbano-cloud's own server on loopback.
#include "cloud/client/firestore.h"
#include "cloud/client/network/network_transport.h"
#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/functions_client.h"
#include "cloud/engine/access_rules.h"
#include "cloud/engine/sqlite_storage.h"
#include "cloud/server/app/register_services.h"
#include "cloud/server/server_fixture.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/security/pin_hash.h"
#include "features/auth/auth_providers.h"
#include "features/auth/current_staff.h"
#include "features/auth/desktop_sign_in.h"
#include "features/auth/staff_pin_sign_in.h"
#include "support/local_boxes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using server_testing::waitUntil;
using testing_support::runTask;

class SignInLoopback : public ::testing::Test {
protected:
    SignInLoopback()
        : engine(std::make_shared<cloud::engine::Engine>(
              std::make_unique<cloud::engine::SqliteStorage>(dir.filePath("engine.sqlite")))),
          server(engine, nullptr) {
        engine->setAccessRule(cloud::engine::restaurantAccessRule());
        server.start();
        qputenv("ZERBANO_TEST_PHONE_NUMBERS", "+919876543210=111111");
        settings.port = server.port();
        settings.dataDir = dir.path();
        cloud::server::ServiceContext context{server, *engine, settings, QByteArray(40, 'z')};
        cloud::server::registerServices(context);
        qunsetenv("ZERBANO_TEST_PHONE_NUMBERS");
    }
    ~SignInLoopback() override {
        FirebaseService::setStore(nullptr);
        FirebaseService::hooks() = FirebaseHooks();
        FirebaseService::resetForTests();
    }

    // A device over the network, as the application connects to a zerbano-cloud address.
    struct Device {
        std::shared_ptr<cloud::NetworkTransport> link;
        std::shared_ptr<cloud::AuthClient> auth;
        std::shared_ptr<cloud::FunctionsClient> functions;
        cloud::Firestore db = cloud::Firestore::notStarted("unused");
    };
    Device device(const QString &name) {
        Device d;
        cloud::NetworkOptions options;
        options.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.port()));
        d.link = std::make_shared<cloud::NetworkTransport>(options);
        auto web = std::make_shared<cloud::HttpWebLink>(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())));
        d.auth = cloud::AuthClient::create(web, dir.filePath(name + "/auth.json"));
        std::weak_ptr<cloud::NetworkTransport> link = d.link;
        d.auth->addIdTokenListener([link](const QString &token) {
            if (auto l = link.lock()) l->setToken(token);
        });
        d.functions = std::make_shared<cloud::FunctionsClient>(d.link, web);
        d.db = cloud::Firestore::connect(d.link);
        d.link->start();
        EXPECT_TRUE(waitUntil([&] { return d.link->isOnline(); }));
        return d;
    }
    // This device's gateway, session and sign-in services.
    void becomeThisDevice(Device &d) {
        FirebaseService::resetForTests();
        FirebaseService::useDeviceStore();
        auto auth = d.auth;
        gateway = std::make_unique<firebase::ClientCloudStore>(d.db, [auth]() -> std::optional<QString> {
            if (const auto user = auth->currentUser()) return user->uid;
            return std::nullopt;
        });
        FirebaseService::setStore(gateway.get());
        cloud::Firestore::setInstance(d.db);
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            cloudAuthProvider.overrideWith([auth](state::Ref &) { return auth; }),
            cloudFunctionsProvider.overrideWith([f = d.functions](state::Ref &) { return f; })});
        flows = container->read(signInServicesProvider);
    }

    QTemporaryDir dir;
    testing_support::LocalBoxes boxes;
    std::shared_ptr<cloud::engine::Engine> engine;
    cloud::server::CloudServer server;
    cloud::server::ServerSettings settings;
    std::unique_ptr<firebase::ClientCloudStore> gateway;
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<SignInServices> flows;
    std::function<bool()> shown = [] { return true; };
};

TEST_F(SignInLoopback, DesktopPairingCashierAndTabletWaiter) {
    // The owner's phone: signed in by its code, the restaurant and its staff written.
    Device phone = device("phone");
    QString verificationId;
    phone.auth->verifyPhoneNumber("+919876543210", 120'000, std::nullopt,
                                  {[&](const QString &id, std::optional<qint64>) { verificationId = id; }, {}, {}, {}});
    ASSERT_TRUE(waitUntil([&] { return !verificationId.isEmpty(); }));
    const QString owner = runTask(phone.auth->signInWithPhoneCredential({verificationId, "111111"})).uid;
    waitUntil([] { return false; }, 50);
    runTask(phone.db.doc("restaurants/" + owner).set({{"restaurantName", "Spice Hut"}, {"country", "IN"}}));
    for (const auto &[id, role, mobile] :
         {std::tuple{"staff-c", "cashier", "501111111"}, std::tuple{"staff-w", "waiter", "502222222"}})
        runTask(phone.db.doc(QStringLiteral("restaurants/%1/staff/%2").arg(owner, id))
                    .set({{"id", id},
                          {"name", "Sam"},
                          {"mobile", mobile},
                          {"role", role},
                          {"isActive", true},
                          {"pinHash", PinHash::hashLegacy("1234")}}));
    const QString code = runTask(phone.functions->call("generateWindowsPairingCode", {{"businessId", ""}}, 25'000))
                             .value("code")
                             .toString();

    // A desktop pairs and reaches the dashboard with the restaurant restored.
    Device desktop = device("desktop");
    becomeThisDevice(desktop);
    container->read(authProvider);
    const auto loaded = container->notifier(authProvider).loadedSignal();
    EXPECT_TRUE(waitUntil([&] { return loaded->isCompleted(); }));
    const SignInOutcome paired = runTask(desktop_sign_in::pair(*container, flows, code, shown));
    EXPECT_EQ(paired.route.value_or(paired.message.value_or("")), "/dashboard");
    EXPECT_EQ(container->read(authProvider)->uid, owner);
    EXPECT_TRUE(DatabaseService::hasSettings());

    // A cashier's PIN on another desktop.
    Device till = device("till");
    becomeThisDevice(till);
    const SignInOutcome cashier = runTask(desktop_sign_in::staffLogin(*container, flows, "501111111", "1234", shown));
    EXPECT_EQ(cashier.route.value_or(cashier.message.value_or("")), "/cashier");

    // A waiter on a tablet.
    Device tablet = device("tablet");
    becomeThisDevice(tablet);
    const SignInOutcome waiter = runTask(
        staff_pin_sign_in::signIn(*container, flows, tablet_sign_in::LoginRole::waiter, "502222222", "1234", shown));
    EXPECT_EQ(waiter.route.value_or(waiter.message.value_or("")), "/waiter/tables");
    EXPECT_EQ(container->read(currentWaiterProvider)->id, "staff-w");
    waitUntil([] { return false; }, 200);  // the background restore
    cloud::Firestore::setInstance(cloud::Firestore::notStarted("the test ended"));
}

}  // namespace
