#pragma once

#include "cloud/client/firestore.h"
#include "cloud/client/in_process_transport.h"
#include "cloud/engine/engine.h"
#include "cloud/engine/memory_storage.h"
#include "cloud/engine/sqlite_storage.h"
#include "engine_writes.h"
#include "support/test_support.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace cloud_testing {

enum class StorageKind { Memory, Sqlite };

inline std::string storageName(const ::testing::TestParamInfo<StorageKind> &info) {
    return info.param == StorageKind::Memory ? "Memory" : "Sqlite";
}

// One device: a client with its own link to the shared engine.
struct Device {
    std::shared_ptr<cloud::InProcessTransport> link;
    cloud::Firestore db = cloud::Firestore::notStarted("unused");
};

// An engine over the chosen storage and the devices attached to it.
class CloudWorld {
public:
    explicit CloudWorld(StorageKind kind) : kind_(kind) { openEngine(); }

    void openEngine() {
        std::unique_ptr<cloud::engine::Storage> storage;
        if (kind_ == StorageKind::Memory)
            storage = std::make_unique<cloud::engine::MemoryStorage>();
        else
            storage = std::make_unique<cloud::engine::SqliteStorage>(dir_.filePath("engine.sqlite"));
        engine = std::make_shared<cloud::engine::Engine>(std::move(storage));
    }

    // A device whose cache and queue live in `folder` (in memory when empty).
    Device device(const QString &folder = {}, bool online = true) {
        Device d;
        d.link = std::make_shared<cloud::InProcessTransport>(engine);
        d.link->setOnline(online);
        d.db = cloud::Firestore::connect(d.link, folder);
        return d;
    }

    QString folder(const QString &name) const { return dir_.filePath(name); }

    // Lets every answer and listener event in flight arrive.
    void settle() { testing_support::drainEvents(); }

    // The engine's own copy of a document (nullopt when missing).
    std::optional<QVariantMap> stored(const QString &path) const {
        auto doc = engine->storage().get(path);
        if (!doc) return std::nullopt;
        return doc->data;
    }

    std::shared_ptr<cloud::engine::Engine> engine;

private:
    StorageKind kind_;
    QTemporaryDir dir_;
};

// Runs a task to its end on the event loop. The waiting coroutine gets what it needs as
// parameters: the captures of a temporary lambda would be gone once it first suspends.
template <typename T>
T await(QCoro::Task<T> task) {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        QEventLoop loop;
    } state;
    auto wait = [](QCoro::Task<T> t, State *s) -> QCoro::Task<void> {
        try {
            s->value.emplace(co_await std::move(t));
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
        s->loop.quit();
    };
    auto waiting = wait(std::move(task), &state);
    if (!state.done) state.loop.exec();
    if (state.error) std::rethrow_exception(state.error);
    return std::move(*state.value);
}

inline void await(QCoro::Task<void> task) {
    auto asValue = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    await(asValue(std::move(task)));
}

// The error code a task fails with (nullopt when it succeeds).
template <typename T>
std::optional<cloud::ErrorCode> failure(QCoro::Task<T> task) {
    try {
        await(std::move(task));
    } catch (const cloud::Error &e) {
        return e.code();
    }
    return std::nullopt;
}

// Collects what a listener delivers.
template <typename Snapshot>
struct Events {
    std::vector<Snapshot> snapshots;
    std::vector<cloud::Error> errors;
    std::function<void(const Snapshot &)> onNext() {
        return [this](const Snapshot &s) { snapshots.push_back(s); };
    }
    cloud::ErrorCallback onError() {
        return [this](const cloud::Error &e) { errors.push_back(e); };
    }
};

struct QueryEvents : Events<cloud::QuerySnapshot> {
    QStringList lastIds() const {
        QStringList ids;
        if (!snapshots.empty())
            for (const auto &d : snapshots.back().docs()) ids << d.id();
        return ids;
    }
};
using DocEvents = Events<cloud::DocumentSnapshot>;

inline QStringList idsOf(const cloud::QuerySnapshot &s) {
    QStringList ids;
    for (const auto &d : s.docs()) ids << d.id();
    return ids;
}

}  // namespace cloud_testing
