#pragma once

// zerbano-cloud's own server on loopback over a SQLite store, and devices that reach it over the
// network as the application does with a cloud address.
#include "cloud/server/server_fixture.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/firebase/services/client_services.h"
#include "features/auth/auth_client_account.h"
#include "features/auth/auth_providers.h"
#include "features/auth/route_session_overrides.h"
#include "support/local_boxes.h"
#include "support/signed_in_gateway.h"
#include "support/services_on_loopback.h"
#include "support/test_device.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using server_testing::waitUntil;

class LoopbackWorld : public ::testing::Test {
protected:
    testing_support::BoxDevice boxDevice;  // every device of the test keeps its session in the boxes

    ~LoopbackWorld() override {
        FirebaseService::setStore(nullptr);
        FirebaseService::resetForTests();
    }

    // A device over the network, as the application connects to a zerbano-cloud address.
    using Device = testing_support::NetworkDevice;
    Device device(const QString &name) {
        Device d(server.server.port(), dir.filePath(name + "/auth.json"));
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
    testing_support::ServicesOnLoopback server{dir};
    std::unique_ptr<firebase::ClientCloudStore> gateway;
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<SignInServices> flows;
    std::function<bool()> shown = [] { return true; };
};
