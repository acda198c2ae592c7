#pragma once

#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "core/database/database_service.h"
#include "core/device/counter_identity.h"
#include "core/firebase/client_cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "support/local_boxes.h"
#include "support/server_writes.h"
#include "support/test_device.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QVariantMap>

#include <memory>
#include <optional>

// A link that can hold back this device's writes (they stay queued, as on a flaky line) while
// its reads still reach the server.
class WriteHoldingTransport final : public cloud::Transport {
public:
    explicit WriteHoldingTransport(std::shared_ptr<cloud::InProcessTransport> link) : link_(std::move(link)) {}

    void holdWrites(bool hold) { hold_ = hold; }

    bool isOnline() const override { return link_->isOnline(); }
    void setConnectionHandler(std::function<void(bool)> handler) override {
        link_->setConnectionHandler(std::move(handler));
    }
    QCoro::Task<cloud::RemoteDocument> getDocument(QString path) override { return link_->getDocument(path); }
    QCoro::Task<cloud::QueryResult> runQuery(cloud::QuerySpec query) override { return link_->runQuery(query); }
    QCoro::Task<qint64> count(cloud::QuerySpec query) override { return link_->count(query); }
    QCoro::Task<cloud::CommitResult> commit(cloud::CommitRequest request) override {
        if (hold_) throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("write held"));
        auto committing = link_->commit(std::move(request));
        co_return co_await committing;
    }
    QCoro::Task<QVariant> callFunction(QString name, QVariant data) override { return link_->callFunction(name, data); }
    qint64 listen(cloud::ListenTarget target, ChangeHandler onChange, ErrorHandler onError) override {
        return link_->listen(std::move(target), std::move(onChange), std::move(onError));
    }
    void unlisten(qint64 id) override { link_->unlisten(id); }

private:
    std::shared_ptr<cloud::InProcessTransport> link_;
    bool hold_ = false;
};

// One device: its own cloud client on the shared engine, signed in as `account`.
struct PullDevice {
    std::shared_ptr<cloud::InProcessTransport> link;
    std::shared_ptr<WriteHoldingTransport> holding;
    std::unique_ptr<firebase::ClientCloudStore> store;
    std::shared_ptr<std::optional<QString>> account = std::make_shared<std::optional<QString>>("u1");
};

// Restaurant "u1" on an in-process engine; `writer` is the owner's other device, `till` the
// device under test with its boxes in a temporary folder and the session box as a map.
class PullTest : public ::testing::Test {
protected:
    PullTest() : engine(std::make_shared<cloud::engine::Engine>(std::make_unique<cloud::engine::MemoryStorage>())) {
        FirebaseService::resetForTests();
        CounterIdentity::resetForTests();
        session.insert(QStringLiteral("uid"), QStringLiteral("u1"));
        issuedNumbersAtStart = DatabaseService::issuedNumbersGeneration();
        writer = device();
        till = device();
        use(till);
    }
    ~PullTest() override {
        testing_support::drainEvents();
        CounterIdentity::resetForTests();
        FirebaseService::setStore(nullptr);
        FirebaseService::resetForTests();
    }

    PullDevice device() {
        PullDevice d;
        d.link = std::make_shared<cloud::InProcessTransport>(engine);
        d.holding = std::make_shared<WriteHoldingTransport>(d.link);
        auto account = d.account;
        d.store = std::make_unique<firebase::ClientCloudStore>(cloud::Firestore::connect(d.holding),
                                                               [account] { return *account; });
        return d;
    }
    void use(PullDevice &d) { FirebaseService::setStore(d.store.get()); }

    // Writes a document as the server's own work.
    void put(const QString &path, const QVariantMap &data) { testing_support::putAsServer(*engine, path, data); }
    std::optional<QVariantMap> stored(const QString &path) const {
        return testing_support::storedOnServer(*engine, path);
    }

    std::shared_ptr<RestaurantSettings> localSettings() const {
        return DatabaseService::settingsBox().get(QString::fromLatin1(DatabaseService::kSettingsKey));
    }
    void storeLocalSettings(RestaurantSettings s) {
        testing_support::runTask(
            DatabaseService::settingsBox().put(QString::fromLatin1(DatabaseService::kSettingsKey), std::move(s)));
    }

    // Lets queued writes go through one after the other.
    static void settle() {
        for (int i = 0; i < 400; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    bool restore(RestoreOptions options = {}) {
        return testing_support::runTask(FirebaseService::restoreAllData(std::move(options)));
    }
    bool sync(SyncOptions options = {}) { return testing_support::runTask(FirebaseService::syncFromCloud(options)); }

    ScopedManualClock clock;
    testing_support::LocalBoxes boxes;
    std::shared_ptr<cloud::engine::Engine> engine;
    PullDevice writer;
    PullDevice till;
    // The session box keeps what the restore stores in it.
    class PullSession : public testing_support::SessionMap {
    public:
        QCoro::Task<> storeSessionText(QString key, QString value) override {
            session.insert(key, value);
            co_return;
        }
    };
    testing_support::Installed<PullSession> deviceSession;
    QVariantMap &session = deviceSession.session;
    uint64_t issuedNumbersAtStart = 0;
    // How often the bill numbering was told to read the issued numbers again.
    uint64_t floorInvalidations() const { return DatabaseService::issuedNumbersGeneration() - issuedNumbersAtStart; }
    LogCapture log;
};
