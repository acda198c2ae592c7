/*
 * Builds a whole cloud inside the test process and attaches devices to it. Each device gets its
 * own transport, web link and sign-in client, while the engine, services and clock are shared, so
 * one device sees what another has stored. The sign-in file lies in a folder named after the
 * device, so a second device() call with the same name starts from the first one's saved sign-in.
 * Work is queued on the event loop, and the helpers drain it before they return.
 */
#pragma once

#include "cloud/auth/server_docs.h"
#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/functions_client.h"
#include "cloud/client/services/in_process_sign_in.h"
#include "cloud/client/services/storage_client.h"
#include "cloud/engine/memory_storage.h"
#include "cloud/functions/cloud_services.h"
#include "core/utils/clock.h"
#include "cloud/server_own_docs.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace device_testing {

// Accepts every message and drops it. The text of a code cannot be read back here, so sign-ins
// rely on the test numbers with fixed codes.
class NoSms final : public cloud::auth::SmsSender {
public:
    QCoro::Task<void> send(QString, QString) override { co_return; }
};

// One device of the embedded cloud: its sign-in (kept in its own folder), documents,
// functions and files, all in-process.
struct Device {
    std::shared_ptr<cloud::InProcessTransport> link;
    std::shared_ptr<cloud::InProcessWebLink> web;
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::FunctionsClient> functions;
    std::shared_ptr<cloud::StorageClient> files;
    // Holds a handle that is not started until device() connects it, so a Device filled in by hand
    // has no working documents.
    cloud::Firestore db = cloud::Firestore::notStarted("unused");
};

// The cloud's services in-process, on a manual clock, with devices attached to them.
class EmbeddedCloud : public ::testing::Test {
protected:
    explicit EmbeddedCloud(std::unique_ptr<cloud::engine::Storage> storage = std::make_unique<cloud::engine::MemoryStorage>())
        : engine(std::make_shared<cloud::engine::Engine>(std::move(storage))),
          services(*engine, QByteArray(40, 'k'), settings(dir), std::make_shared<NoSms>()) {}

    static cloud::functions::ServicesSettings settings(const QTemporaryDir &dir) {
        cloud::functions::ServicesSettings s;
        s.storageFolder = dir.filePath("files");
        s.publicBaseUrl = "http://127.0.0.1:9";
        s.testPhoneNumbers.insert("+919876543210", "111111");
        s.testPhoneNumbers.insert("+919000000001", "333333");
        s.testPhoneNumbers.insert("+971501234567", "222222");
        // The same number is among the test numbers above, so a maker can sign in with a fixed
        // code too.
        s.makerPhoneNumbers << "+971501234567";
        s.paymentPageUrl = "https://pay.example/checkout";
        return s;
    }

    Device device(const QString &name) {
        Device d;
        d.link = std::make_shared<cloud::InProcessTransport>(engine);
        d.web = std::make_shared<cloud::InProcessWebLink>(services.handler());
        d.auth = cloud::AuthClient::create(d.web, dir.filePath(name + "/auth.json"));
        // Ties the link's caller to the sign-in, so later document and function calls are made as
        // whoever is signed in.
        cloud::followSignIn(*d.auth, d.link, services.auth().tokens());
        d.functions = std::make_shared<cloud::FunctionsClient>(d.link, d.web);
        d.files = std::make_shared<cloud::StorageClient>(d.web, d.auth);
        d.db = cloud::Firestore::connect(d.link);
        // Lets a stored sign-in finish its refresh, so the caller is already set when the device
        // is handed out.
        testing_support::drainEvents();
        return d;
    }

    // Signs `d` in with the phone code of a test number, as the code entry does.
    cloud::AuthUser signInByPhone(Device &d, const QString &phone, const QString &code) {
        QString verificationId;
        // Only the code-sent handler is filled in. It writes to a local by reference, which works
        // because the drain below delivers the answer before this function ends.
        d.auth->verifyPhoneNumber(phone, 120'000, std::nullopt,
                                  {[&](const QString &id, std::optional<qint64>) { verificationId = id; }, {}, {}, {}});
        testing_support::drainEvents();
        EXPECT_FALSE(verificationId.isEmpty());
        auto user = testing_support::runTask(d.auth->signInWithPhoneCredential({verificationId, code}));
        // Carries the new identity to the link before the caller goes on to use it.
        testing_support::drainEvents();
        return user;
    }

    // Writes documents as the server would (no access rules).
    void put(const QString &path, const QVariantMap &data) { cloud_testing::putByServer(*engine, path, data); }
    std::optional<QVariantMap> stored(const QString &path) { return cloud_testing::storedByServer(*engine, path); }

    // The order of these members matters. The clock and folder must exist before the services are
    // built from settings(dir), and the engine before the services that refer to it; destruction
    // runs the other way round.
    ScopedManualClock clock;
    QTemporaryDir dir;
    std::shared_ptr<cloud::engine::Engine> engine;
    cloud::functions::CloudServices services;
};

}  // namespace device_testing
