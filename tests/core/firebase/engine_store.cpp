/*
 * Implements the gateway's cloud store directly on an engine, without the client library. Online,
 * commits and reads go straight through, and each read is also remembered in a cache. Offline, a
 * commit joins a queue and its coroutine sleeps until setOffline(false) replays the queue in
 * order, while reads answer from the cache with the queued writes laid on top. Listeners are
 * registered with the engine and kept in a table by id, so that a subscription, breakListeners or
 * the destructor can end them.
 */
#include "engine_store.h"

#include "cloud/value/error.h"
#include "cloud/value/path.h"

// One commit made offline. The queue and the sleeping commit share it, so it lives until both are
// done with it.
struct EngineStore::Queued {
    std::vector<cloud::Write> writes;
    std::coroutine_handle<> waiter;
    std::exception_ptr error;
    bool done = false;
};

// The plain pointer is valid because commit keeps its shared_ptr in the coroutine frame across the
// wait. A failure during the replay is rethrown here, so the caller sees it as if the commit had
// been made online.
struct EngineStore::QueueAwaiter {
    Queued *queued;
    bool await_ready() const noexcept { return queued->done; }
    void await_suspend(std::coroutine_handle<> h) { queued->waiter = h; }
    void await_resume() const {
        if (queued->error) std::rethrow_exception(queued->error);
    }
};

namespace {

firebase::DocSnapshot toSnapshot(const cloud::RemoteDocument &doc) {
    firebase::DocSnapshot s;
    s.path = doc.path;
    s.id = cloud::paths::lastSegment(doc.path);
    s.exists = doc.exists;
    s.data = doc.data;
    return s;
}

}  // namespace

EngineStore::EngineStore(cloud::engine::Engine &engine, QString uid) : engine_(engine), uid_(std::move(uid)) {}

EngineStore::~EngineStore() {
    *alive_ = false;
    // The engine must still exist at this point, so it has to outlive the store.
    for (const auto &[id, onError] : listeners_) engine_.unlisten(id);
}

cloud::Caller EngineStore::caller() const {
    return cloud::Caller{uid_.value_or(QString()), {}, false};
}

// All writes are checked before any is sent, so one bad write stops the whole batch. The counter
// moves only after the engine has accepted the commit; a refused one is not counted.
void EngineStore::apply(const std::vector<cloud::Write> &writes) {
    cloud::CommitRequest request;
    for (const cloud::Write &w : writes) request.writes.push_back(cloud::checkedWrite(w));
    engine_.commit(caller(), request);
    ++commits_;
}

QCoro::Task<> EngineStore::commit(std::vector<cloud::Write> writes) {
    if (!offline_) {
        apply(writes);
        co_return;
    }
    auto queued = std::make_shared<Queued>();
    queued->writes = std::move(writes);
    queue_.push_back(queued);
    co_await QueueAwaiter{queued.get()};
}

// Going online clears the flag first, so a resumed caller that commits again goes straight to the
// engine. The queue is moved out beforehand because such a caller may change it during the loop.
void EngineStore::setOffline(bool offline) {
    offline_ = offline;
    if (offline) return;
    std::vector<std::shared_ptr<Queued>> queue = std::exchange(queue_, {});
    for (const auto &queued : queue) {
        try {
            apply(queued->writes);
        } catch (...) {
            // Kept for the commit it belongs to; the later ones are still replayed.
            queued->error = std::current_exception();
        }
        queued->done = true;
        // The handle is cleared before resuming, so it cannot be resumed twice.
        if (auto w = std::exchange(queued->waiter, {})) w.resume();
    }
}

QCoro::Task<firebase::DocSnapshot> EngineStore::get(QString path) {
    if (offline_) {
        // Only a path read earlier while online can be answered, even if a queued write would
        // create the document.
        auto it = cache_.find(path);
        if (it == cache_.end())
            throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("offline and not in the cache"));
        firebase::DocSnapshot cached = it->second;
        cached.fromCache = true;
        // Writes are applied in queue order, each to the result of the one before. An empty result
        // means the document is deleted, and a following write then starts from nothing. The cache
        // itself stays as it was, since this works on a copy.
        for (const auto &queued : queue_) {
            for (const cloud::Write &w : queued->writes) {
                if (w.path != path) continue;
                cached.hasPendingWrites = true;
                auto applied =
                    cloud::applyWrite(w, cached.exists ? std::optional(cached.data) : std::nullopt, std::nullopt);
                cached.exists = applied.has_value();
                cached.data = applied.value_or(QVariantMap());
            }
        }
        co_return cached;
    }
    firebase::DocSnapshot snap = toSnapshot(engine_.getDocument(caller(), path));
    cache_[path] = snap;
    co_return snap;
}

state::Subscription EngineStore::track(cloud::engine::ListenerId id, firebase::ListenErrorHandler onError) {
    listeners_[id] = std::move(onError);
    std::weak_ptr<bool> alive = alive_;
    return state::Subscription([this, alive, id] {
        // A subscription may outlive the store; this check comes before any use of this.
        if (alive.expired()) return;
        // Erasing finds nothing if breakListeners has already taken the entry, so the engine is
        // not told twice.
        if (listeners_.erase(id)) engine_.unlisten(id);
    });
}

state::Subscription EngineStore::listenDocument(QString path, firebase::DocumentListener onSnapshot,
                                                firebase::ListenErrorHandler onError) {
    cloud::ListenTarget target;
    target.documentPath = path;
    const auto id = engine_.listen(caller(), target, [onSnapshot](const cloud::TargetChange &change) {
        // A document that is gone arrives among the departed, and the listener still gets a
        // snapshot of it. A change with neither list is not passed on.
        if (!change.members.empty())
            onSnapshot(toSnapshot(change.members.back()));
        else if (!change.departed.empty())
            onSnapshot(toSnapshot(change.departed.back()));
    });
    return track(id, std::move(onError));
}

state::Subscription EngineStore::listenCollection(QString path, firebase::CollectionListener onSnapshot,
                                                  firebase::ListenErrorHandler onError) {
    cloud::QuerySpec query;
    query.collectionId = cloud::paths::lastSegment(path);
    // For restaurants/u1/bills the parent is restaurants/u1; a top-level collection has no slash
    // and gets an empty parent.
    query.parentPath = path.contains(QLatin1Char('/')) ? cloud::paths::parentOf(path) : QString();
    cloud::ListenTarget target;
    target.query = query;
    // A change carries only differences, so the full membership is kept here between calls and the
    // listener is given the complete list each time.
    auto members = std::make_shared<std::map<QString, firebase::DocSnapshot>>();
    const auto id = engine_.listen(caller(), target, [members, onSnapshot](const cloud::TargetChange &change) {
        if (change.reset) members->clear();
        for (const auto &d : change.departed) members->erase(d.path);
        for (const auto &d : change.members) (*members)[d.path] = toSnapshot(d);
        std::vector<firebase::DocSnapshot> list;
        for (const auto &[p, s] : *members) list.push_back(s);
        // The map is ordered by plain string comparison, which need not match the order of
        // document paths.
        std::sort(list.begin(), list.end(),
                  [](const auto &a, const auto &b) { return cloud::paths::compareDocumentPaths(a.path, b.path) < 0; });
        onSnapshot(list);
    });
    return track(id, std::move(onError));
}

std::optional<QString> EngineStore::currentUserId() {
    if (accountThrows_) throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud was not started"));
    return uid_;
}

void EngineStore::breakListeners(const cloud::Error &error) {
    // The table is emptied first, so a handler may listen again at once without its new listener
    // being broken in the same pass.
    auto listeners = std::exchange(listeners_, {});
    for (const auto &[id, onError] : listeners) {
        engine_.unlisten(id);
        onError(std::make_exception_ptr(error));
    }
}
