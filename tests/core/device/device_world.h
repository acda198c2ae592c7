#pragma once

// Devices of one restaurant "u1" on one in-process cloud engine. Each device has its own box
// folder and its own cloud client; use() makes one of them the running application (the box
// store, the cloud client and the gateway's store are process-wide), as if that device's
// application started: every in-memory cache of the device and counter code starts empty.

#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "core/database/database_service.h"
#include "core/device/counter_identity.h"
#include "core/device/device_info_box.h"
#include "core/device/device_info_service.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "support/server_writes.h"
#include "support/test_device.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

struct TestDevice {
    QTemporaryDir folder;
    std::shared_ptr<cloud::InProcessTransport> link;
    cloud::Firestore db = cloud::Firestore::notStarted(QStringLiteral("not connected"));
    std::unique_ptr<firebase::ClientCloudStore> store;
};

class DeviceWorld : public ::testing::Test {
public:
    DeviceWorld() : engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())) {
        FirebaseService::resetForTests();
        session.insert(QStringLiteral("uid"), QStringLiteral("u1"));
    }
    ~DeviceWorld() override {
        DatabaseService::shutdown();
        FirebaseService::setStore(nullptr);
        FirebaseService::resetForTests();
        cloud::Firestore::setInstance(cloud::Firestore::notStarted(QStringLiteral("the test ended")));
        resetDeviceState();
    }

    TestDevice &addDevice() {
        TestDevice &d = devices.emplace_back();
        d.link = std::make_shared<cloud::InProcessTransport>(engine, cloud::Caller{QStringLiteral("u1"), {}, false});
        d.db = cloud::Firestore::connect(d.link);
        d.store = std::make_unique<firebase::ClientCloudStore>(d.db, [] { return std::optional<QString>(); });
        return d;
    }

    // Starts `device`'s application over its own boxes and cloud client.
    void use(TestDevice &device) {
        DatabaseService::shutdown();
        testing_support::runTask(DatabaseService::initialize(BoxStorage::Places{device.folder.filePath("local"), {}}));
        cloud::Firestore::setInstance(device.db);
        FirebaseService::setStore(device.store.get());
        resetDeviceState();
        onDeviceStarted();
    }

    // What the server holds (none when missing).
    std::optional<QVariantMap> stored(const QString &path) const {
        return testing_support::storedOnServer(*engine, path);
    }
    // Writes straight into the server, as another party would.
    void putOnServer(const QString &path, const QVariantMap &data) {
        testing_support::putAsServer(*engine, path, data);
    }
    void putClaimOnServer(const QString &counter, const QString &deviceId, const QString &deviceName,
                          std::optional<DateTime> claimedAt) {
        QVariantMap claim{{"counterId", counter}, {"deviceId", deviceId}, {"deviceName", deviceName}};
        if (claimedAt) claim.insert("claimedAt", QVariant::fromValue(cloud::Timestamp::fromDateTime(*claimedAt)));
        putOnServer(QStringLiteral("restaurants/u1/counter_claims/") + counter, claim);
    }
    std::optional<QString> claimHolder(const QString &counter) const {
        const auto claim = stored(QStringLiteral("restaurants/u1/counter_claims/") + counter);
        if (!claim) return std::nullopt;
        return claim->value("deviceId").toString();
    }

    QString deviceIdOfCurrent() { return testing_support::runTask(DeviceInfoService::deviceId()); }

    // The value the running device keeps under `key` in "device_info".
    box::Value deviceInfoValue(const QString &key) {
        box::UntypedBox *infoBox = testing_support::runTask(device::openDeviceInfoBox());
        return infoBox->get(box::Key(key));
    }

    // Starts `task` now; the clock or the links decide when it ends.
    template <typename T>
    static std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task) {
        auto result = std::make_shared<std::optional<T>>();
        [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> { *out = co_await t; }(
                                                                        std::move(task), result);
        return result;
    }
    // Lets every queued answer and write arrive.
    static void settle() {
        for (int i = 0; i < 20; ++i) testing_support::drainEvents();
    }
    // Moves the clock in steps, letting queued answers arrive between them.
    void advance(int64_t ms, int64_t step = 100) {
        testing_support::drainEvents();
        for (int64_t done = 0; done < ms; done += step) {
            clock->advance(std::min(step, ms - done));
            testing_support::drainEvents();
        }
    }

protected:
    virtual void onDeviceStarted() {}
    static void resetDeviceState() {
        DeviceInfoService::resetForTests();
        CounterIdentity::resetForTests();
    }

    ScopedManualClock clock;
    std::shared_ptr<cloud::engine::Engine> engine;
    std::deque<TestDevice> devices;
    testing_support::TestDevice deviceSession;
    QVariantMap &session = deviceSession.session;
    LogCapture log;
};
