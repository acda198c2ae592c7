#pragma once

// zerbano-cloud's own server on loopback over a SQLite store, and devices that reach it over the
// network as the application does with a cloud address.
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
#include "core/firebase/services/client_services.h"
#include "features/auth/auth_client_account.h"
#include "features/auth/auth_providers.h"
#include "features/auth/route_session_overrides.h"
#include "support/local_boxes.h"
#include "support/signed_in_gateway.h"
#include "support/test_device.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using server_testing::waitUntil;

class LoopbackWorld : public ::testing::Test {
protected:
    testing_support::BoxDevice boxDevice;  // every device of the test keeps its session in the boxes

    LoopbackWorld()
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
    ~LoopbackWorld() override {
        FirebaseService::setStore(nullptr);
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
        auto auth = d.auth;
        gateway = testing_support::signedInGateway(d.db, auth);
        FirebaseService::setStore(gateway.get());
        cloud::Firestore::setInstance(d.db);
        firebase::connectCloudServices(d.functions, d.auth, nullptr);
        container.reset();
        std::vector<state::Override> overrides = routeSessionOverrides();
        overrides.push_back(cloudAuthProvider.overrideWith([auth](state::Ref &) { return auth; }));
        overrides.push_back(cloudFunctionsProvider.overrideWith([f = d.functions](state::Ref &) { return f; }));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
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
