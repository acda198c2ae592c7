#pragma once

// For tests that link the cloud client and engine: restaurant "u1" on an in-process engine,
// devices signed in as its owner, the gateway's scope on "u1", time on a manual clock.

#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "support/server_writes.h"
#include "support/test_device.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdlib>
#include <functional>
#include <ctime>
#include <memory>
#include <optional>

namespace testing_support {

// One device of the restaurant: its own cloud client on the shared engine.
struct EngineDevice {
    std::shared_ptr<cloud::InProcessTransport> link;
    cloud::Firestore db = cloud::Firestore::notStarted("unused");
};

class EngineWorld : public ::testing::Test {
protected:
    // First: the engine and the clients read the time from it.
    ScopedManualClock clock;

    explicit EngineWorld(int64_t startMicros)
        : clock(startMicros),
          engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())) {
        FirebaseService::resetForTests();
    }
    ~EngineWorld() override {
        settle();
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("test over"));
        FirebaseService::resetForTests();
    }

    EngineDevice device() {
        EngineDevice d;
        d.link = std::make_shared<cloud::InProcessTransport>(engine, cloud::Caller{QStringLiteral("u1"), {}, false});
        d.db = cloud::Firestore::connect(d.link);
        return d;
    }
    // The services talk to `d` from now on (a call started earlier keeps its own client).
    void use(const EngineDevice &d) { cloud::Firestore::setInstance(d.db); }
    // The gateway of `d` on restaurant "u1", made the gateway's store (the fixture sets none back
    // before the store goes).
    std::unique_ptr<firebase::ClientCloudStore> gatewayOf(const EngineDevice &d) {
        auto store = std::make_unique<firebase::ClientCloudStore>(
            d.db, []() -> std::optional<QString> { return QStringLiteral("u1"); });
        FirebaseService::setStore(store.get());
        return store;
    }

    // Lets every answer and event in flight arrive (a transaction may take a few rounds).
    void settle() {
        for (int i = 0; i < 20; ++i) drainEvents();
    }
    void advance(int64_t ms) {
        settle();
        clock->advance(ms);
        settle();
    }

    // Moves the clock on in steps of `stepMs` until `shown` holds; the time it took, or -1 after
    // `limitMs`.
    int64_t msUntil(const std::function<bool()> &shown, int64_t stepMs = 50, int64_t limitMs = 3'000) {
        for (int64_t waited = 0; waited <= limitMs; waited += stepMs) {
            if (shown()) return waited;
            advance(stepMs);
        }
        return -1;
    }

    std::optional<QVariantMap> stored(const QString &path) const {
        auto doc = engine->storage().get(path);
        if (!doc) return std::nullopt;
        return doc->data;
    }
    // Writes a document as the server would.
    void put(const QString &path, const QVariantMap &data) { commitAsServer({cloud::Write::Kind::Set, path, data, false, {}}); }
    void removeDocument(const QString &path) { commitAsServer({cloud::Write::Kind::Delete, path, {}, false, {}}); }
    void commitAsServer(const cloud::Write &w) {
        testing_support::commitAsServer(*engine, w);
        settle();
    }

    template <typename T>
    T run(QCoro::Task<T> task) {
        return runTask(std::move(task));
    }
    void run(QCoro::Task<void> task) { runTask(std::move(task)); }

    // Starts a task without waiting; the value is there once it ended.
    template <typename T>
    std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task) {
        return testing_support::startTask(std::move(task));
    }

    std::shared_ptr<cloud::engine::Engine> engine;
    bool signedIn = true;
    // The device's session box: "uid" u1 while signed in, and what a test puts in.
    class WorldSession : public SessionMap {
    public:
        explicit WorldSession(const bool &signedIn) : signedIn_(signedIn) {}
        std::optional<QVariant> sessionValue(const QString &key) const override {
            if (key == QLatin1String("uid"))
                return signedIn_ ? std::optional<QVariant>(QStringLiteral("u1")) : std::nullopt;
            return SessionMap::sessionValue(key);
        }

    private:
        const bool &signedIn_;
    };
    Installed<WorldSession> deviceSession{signedIn};
    LogCapture log;
};

// Pins the process's time zone for a scope.
class ZoneScope {
public:
    explicit ZoneScope(const char *zone) : previous_(qgetenv("TZ")) {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        setenv("TZ", previous_.constData(), 1);
        tzset();
    }

private:
    QByteArray previous_;
};

}  // namespace testing_support
