#pragma once

#include "cloud/auth/device_fixture.h"
#include "support/local_boxes.h"
#include "support/signed_in_gateway.h"
#include "support/test_device.h"

#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/security/pin_hash.h"

#include <QVariantMap>

#include <memory>

// The embedded cloud on a manual clock, the device's boxes in a temporary folder, and a tablet
// whose gateway reads the cloud through its own client with the session of `session`.
class SignInWorld : public device_testing::EmbeddedCloud {
protected:
    SignInWorld() : tablet(device(QStringLiteral("tablet"))) {
        FirebaseService::resetForTests();
        auto auth = tablet.auth;
        gateway = testing_support::signedInGateway(tablet.db, auth);
        FirebaseService::setStore(gateway.get());
    }
    ~SignInWorld() override {
        FirebaseService::setStore(nullptr);
        FirebaseService::resetForTests();
    }

    // A staff document as the staff form writes it.
    void addStaff(const QString &root, const QString &id, const QString &name, const QString &mobile,
                  const QString &pin, const QString &role, bool active = true) {
        put(root + "/staff/" + id, {{"id", id},
                                    {"name", name},
                                    {"mobile", mobile},
                                    {"pinHash", pin.isEmpty() ? QString() : PinHash::hashLegacy(pin)},
                                    {"role", role},
                                    {"isActive", active},
                                    {"createdAt", qint64(1'700'000'000'000)}});
    }
    // The tablet signed in as the owner `uid` with the session naming it.
    void ownerSignedIn(const QString &uid) {
        testing_support::runTask(tablet.auth->signInWithCustomToken(services.auth().mintCustomToken(uid, {})));
        testing_support::drainEvents();
        session.insert("uid", uid);
    }

    testing_support::LocalBoxes boxes;
    device_testing::Device tablet;
    std::unique_ptr<firebase::ClientCloudStore> gateway;
    testing_support::TestDevice deviceSession;
    QVariantMap &session = deviceSession.session;
};
