#include "cloud/client/client_core.h"

#include "cloud/value/path.h"
#include "cloud/value/value.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <algorithm>

// Coroutines here keep every task they await in a named variable: GCC 12 may destroy a
// temporary of a co_await expression twice.

namespace cloud {

namespace {

constexpr int kRetryDelayMs = 2000;

bool isRetryable(ErrorCode code) {
    switch (code) {
        case ErrorCode::Unavailable:
        case ErrorCode::DeadlineExceeded:
        case ErrorCode::Internal:
        case ErrorCode::Unauthenticated:
        case ErrorCode::Aborted: return true;
        default: return false;
    }
}

void logError(const QString &what, const std::exception &e) {
    logLine(QStringLiteral("[cloud] %1: %2").arg(what, QString::fromUtf8(e.what())));
}

}  // namespace

struct ClientCore::Listener {
    qint64 id = 0;
    std::optional<QueryView> view;  // a query listener
    QString documentPath;           // a document listener
    std::function<void(const QuerySnapshot &)> onQuery;
    std::function<void(const DocumentSnapshot &)> onDocument;
    ErrorCallback onError;

    qint64 remoteId = 0;
    bool current = false;      // in step with the server's result
    QSet<QString> members;     // the server's result set
    QSet<QString> provisional;  // shown because the cache is newer than the server's result
    qint64 version = 0;

    bool dirty = false;
    bool emitted = false;
    std::vector<LocalDocument> lastSlice;
    std::optional<LocalDocument> lastDoc;
    SnapshotMetadata lastMeta;
};

std::shared_ptr<ClientCore> ClientCore::create(std::shared_ptr<Transport> transport, const QString &dataFolder) {
    std::shared_ptr<ClientCore> core(new ClientCore());
    core->transport_ = std::move(transport);
    core->store_ = std::make_unique<LocalStore>(dataFolder);
    core->clientId_ = core->store_->clientId();
    for (auto &d : core->store_->loadDocuments()) {
        core->indexPath(d.path);
        core->cache_.emplace(d.path, std::move(d));
    }
    for (auto &b : core->store_->loadBatches()) {
        for (const auto &w : b.writes) {
            core->queuedPaths_[w.path]++;
            core->indexPath(w.path);
        }
        core->queue_.push_back(Batch{b.id, std::move(b.writes), nullptr});
    }
    core->nextBatchId_ = core->store_->nextBatchId();
    std::weak_ptr<ClientCore> weak = core;
    core->transport_->setConnectionHandler([weak](bool online) {
        if (auto self = weak.lock()) self->onConnection(online);
    });
    core->kickFlush();
    return core;
}

std::shared_ptr<ClientCore> ClientCore::disabled(const QString &reason) {
    std::shared_ptr<ClientCore> core(new ClientCore());
    core->disabled_ = true;
    core->disabledReason_ = reason;
    return core;
}

ClientCore::~ClientCore() {
    if (transport_) {
        transport_->setConnectionHandler({});
        for (auto &[id, l] : listeners_)
            if (l->remoteId) transport_->unlisten(l->remoteId);
    }
    const Error closed(ErrorCode::Unavailable, QStringLiteral("the cloud client was closed; the write stays queued"));
    for (auto &b : queue_)
        if (b.done) b.done->fail(std::make_exception_ptr(closed));
}

void ClientCore::requireStarted() const {
    if (disabled_)
        throw Error(ErrorCode::Unavailable, QStringLiteral("the cloud backend was not started: %1").arg(disabledReason_));
}

// ---- what this device sees ----

ClientCore::Known ClientCore::localDocument(const QString &path) const {
    Known k;
    std::optional<QVariantMap> data;
    RemoteDocument base{path, false, {}, 0, {}, {}};
    if (auto it = cache_.find(path); it != cache_.end()) {
        k.known = true;
        base = it->second;
        if (base.exists) data = base.data;
    }
    const bool pending = queuedPaths_.contains(path);
    if (pending) {
        for (const auto &b : queue_) {
            for (const auto &w : b.writes) {
                if (w.path != path) continue;
                if (w.kind == Write::Kind::Update && !data) continue;  // nothing known to update
                data = applyWrite(w, data, std::nullopt);
                k.known = true;
            }
        }
    }
    if (data) {
        base.exists = true;
        base.data = std::move(*data);
        k.doc = LocalDocument{std::move(base), pending};
    }
    return k;
}

DocumentSnapshot ClientCore::snapshotOf(const QString &path, const std::optional<LocalDocument> &doc, bool fromCache) {
    DocumentSnapshot s;
    s.core_ = shared_from_this();
    s.path_ = path;
    s.metadata_.fromCache = fromCache;
    s.metadata_.hasPendingWrites = queuedPaths_.contains(path);
    if (doc) {
        s.exists_ = true;
        s.data_ = doc->doc.data;
        s.version_ = doc->doc.version;
        s.createTime_ = doc->doc.createTime;
        s.updateTime_ = doc->doc.updateTime;
    } else if (auto it = cache_.find(path); it != cache_.end()) {
        s.version_ = it->second.version;
    }
    return s;
}

void ClientCore::indexPath(const QString &path) {
    const QString parent = paths::parentOf(path);
    pathsByCollection_[parent].insert(path);
    pathsByGroup_[paths::lastSegment(parent)].insert(path);
}

const QSet<QString> *ClientCore::knownPathsOf(const QuerySpec &q) const {
    const auto &index = q.collectionGroup ? pathsByGroup_ : pathsByCollection_;
    auto it = index.constFind(q.collectionGroup ? q.collectionId : q.collectionPath());
    return it == index.constEnd() ? nullptr : &*it;
}

namespace {

// A document of a query result as this device shows it: when the server's result set is
// known, only its members, documents with queued writes, and cached states newer than that
// result; without it (offline), everything cached.
struct ResultSet {
    const QSet<QString> *members = nullptr;
    qint64 version = 0;
};

}  // namespace

void ClientCore::absorb(const std::vector<RemoteDocument> &docs) {
    std::vector<RemoteDocument> changed;
    QSet<QString> paths;
    for (const auto &d : docs) {
        auto it = cache_.find(d.path);
        if (it != cache_.end() && it->second.version >= d.version) continue;
        RemoteDocument c = d;
        if (!c.exists) c.data.clear();
        cache_[d.path] = c;
        indexPath(d.path);
        paths.insert(d.path);
        changed.push_back(std::move(c));
    }
    if (store_ && !changed.empty()) {
        try {
            store_->saveDocuments(changed);
        } catch (const Error &e) {
            logError(QStringLiteral("cache write failed"), e);
        }
    }
    touch(paths);
}

bool ClientCore::candidate(const Listener &l, const QString &path) const {
    if (!l.current) return true;
    if (l.members.contains(path) || queuedPaths_.contains(path)) return true;
    auto it = cache_.find(path);
    return it != cache_.end() && it->second.version > l.version;
}

void ClientCore::refresh(Listener &l, const QString &path) {
    if (!l.view || !inScope(l.view->query(), path)) return;
    std::optional<LocalDocument> entry;
    if (candidate(l, path)) {
        Known k = localDocument(path);
        if (k.doc && l.view->matches(path, k.doc->doc.data)) entry = std::move(k.doc);
    }
    if (entry && l.current && !l.members.contains(path) && !queuedPaths_.contains(path)) l.provisional.insert(path);
    else l.provisional.remove(path);
    if (entry || l.view->contains(path)) {
        l.view->put(path, std::move(entry));
        markDirty(l);
    }
}

void ClientCore::rebuild(Listener &l) {
    if (!l.view) return;
    l.view->clear();
    l.provisional.clear();
    if (const QSet<QString> *known = knownPathsOf(l.view->query()))
        for (const auto &path : *known) refresh(l, path);
    markDirty(l);
}

void ClientCore::touch(const QSet<QString> &paths) {
    for (const auto &path : paths) {
        const QString parent = paths::parentOf(path);
        for (qint64 id : listenersByDocument_.value(path))
            if (auto it = listeners_.find(id); it != listeners_.end()) markDirty(*it->second);
        for (const auto *index : {&listenersByCollection_, &listenersByGroup_}) {
            const QString key = index == &listenersByCollection_ ? parent : paths::lastSegment(parent);
            for (qint64 id : index->value(key))
                if (auto it = listeners_.find(id); it != listeners_.end()) refresh(*it->second, path);
        }
    }
}

void ClientCore::markDirty(Listener &l) {
    l.dirty = true;
    if (emitScheduled_) return;
    emitScheduled_ = true;
    std::weak_ptr<ClientCore> weak = weak_from_this();
    postToEventLoop([weak]() {
        if (auto self = weak.lock()) self->emitSnapshots();
    });
}

void ClientCore::emitSnapshots() {
    emitScheduled_ = false;
    std::vector<qint64> ids;
    for (auto &[id, l] : listeners_)
        if (l->dirty) ids.push_back(id);
    for (qint64 id : ids) {
        auto it = listeners_.find(id);
        if (it == listeners_.end()) continue;
        it->second->dirty = false;
        if (it->second->view) emitQuery(*it->second);
        else emitDocument(*it->second);
    }
}

namespace {

// A new server revision under queued writes shows nothing new unless the data changed.
bool sameDocument(const LocalDocument &a, const LocalDocument &b) {
    return a.hasPendingWrites == b.hasPendingWrites && (a.hasPendingWrites || a.doc.version == b.doc.version) &&
           mapsEqual(a.doc.data, b.doc.data);
}

}  // namespace

void ClientCore::emitQuery(Listener &l) {
    std::vector<LocalDocument> slice = l.view->slice();
    SnapshotMetadata meta{!l.current, false};
    for (const auto &d : slice) meta.hasPendingWrites = meta.hasPendingWrites || d.hasPendingWrites;
    // Online, an empty result from the cache says nothing yet: wait for the server.
    if (!l.emitted && meta.fromCache && l.remoteId && slice.empty()) return;

    std::vector<DocumentChange> changes;
    QHash<QString, const LocalDocument *> before, after;
    for (const auto &d : l.lastSlice) before.insert(d.doc.path, &d);
    for (const auto &d : slice) after.insert(d.doc.path, &d);
    // Indexes as if the changes were applied one by one: removals first, then the rest in result order.
    std::vector<LocalDocument> tracker = l.lastSlice;
    auto indexOf = [&](const QString &path) {
        for (size_t i = 0; i < tracker.size(); ++i)
            if (tracker[i].doc.path == path) return int(i);
        return -1;
    };
    for (const auto &d : l.lastSlice) {
        if (after.contains(d.doc.path)) continue;
        const int oldIndex = indexOf(d.doc.path);
        tracker.erase(tracker.begin() + oldIndex);
        changes.push_back({DocumentChange::Type::Removed, snapshotOf(d.doc.path, d, meta.fromCache), oldIndex, -1});
    }
    for (const auto &d : slice) {
        auto was = before.constFind(d.doc.path);
        DocumentChange c;
        if (was == before.constEnd()) {
            c.type = DocumentChange::Type::Added;
        } else {
            if (sameDocument(**was, d)) continue;
            c.type = DocumentChange::Type::Modified;
            c.oldIndex = indexOf(d.doc.path);
            tracker.erase(tracker.begin() + c.oldIndex);
        }
        auto at = std::lower_bound(tracker.begin(), tracker.end(), d,
                                   [&](const LocalDocument &a, const LocalDocument &b) { return l.view->compare(a, b) < 0; });
        c.newIndex = int(at - tracker.begin());
        tracker.insert(at, d);
        c.doc = snapshotOf(d.doc.path, d, meta.fromCache);
        changes.push_back(std::move(c));
    }
    if (l.emitted && changes.empty() && meta == l.lastMeta) return;

    QuerySnapshot snap;
    snap.docs_.reserve(slice.size());
    for (const auto &d : slice) snap.docs_.push_back(snapshotOf(d.doc.path, d, meta.fromCache));
    snap.changes_ = std::move(changes);
    snap.metadata_ = meta;
    l.lastSlice = std::move(slice);
    l.lastMeta = meta;
    l.emitted = true;
    const auto callback = l.onQuery;  // the callback may remove its own listener
    try {
        callback(snap);
    } catch (const std::exception &e) {
        logError(QStringLiteral("listener callback failed"), e);
    }
}

void ClientCore::emitDocument(Listener &l) {
    Known k = localDocument(l.documentPath);
    const SnapshotMetadata meta{!l.current, queuedPaths_.contains(l.documentPath)};
    if (!l.emitted && meta.fromCache && l.remoteId && !k.known) return;
    const bool same = l.emitted && meta == l.lastMeta && l.lastDoc.has_value() == k.doc.has_value() &&
                      (!k.doc || sameDocument(*l.lastDoc, *k.doc));
    if (same) return;
    DocumentSnapshot snap = snapshotOf(l.documentPath, k.doc, meta.fromCache);
    l.lastDoc = std::move(k.doc);
    l.lastMeta = meta;
    l.emitted = true;
    const auto callback = l.onDocument;
    try {
        callback(snap);
    } catch (const std::exception &e) {
        logError(QStringLiteral("listener callback failed"), e);
    }
}

// ---- listeners ----

qint64 ClientCore::addListener(std::unique_ptr<Listener> owned) {
    const qint64 id = nextListener_++;
    owned->id = id;
    Listener &l = *owned;
    listeners_.emplace(id, std::move(owned));
    if (l.view) {
        const QuerySpec &q = l.view->query();
        if (q.collectionGroup) listenersByGroup_[q.collectionId].insert(id);
        else listenersByCollection_[q.collectionPath()].insert(id);
        rebuild(l);
    } else {
        listenersByDocument_[l.documentPath].insert(id);
        markDirty(l);
    }
    if (transport_->isOnline()) subscribe(l);
    return id;
}

qint64 ClientCore::listenQuery(QuerySpec query, std::function<void(const QuerySnapshot &)> onNext,
                               ErrorCallback onError) {
    try {
        requireStarted();
        checkQuery(query);
    } catch (const Error &e) {
        if (onError) postToEventLoop([onError, e]() { onError(e); });
        return 0;
    }
    auto l = std::make_unique<Listener>();
    l->view.emplace(std::move(query));
    l->onQuery = std::move(onNext);
    l->onError = std::move(onError);
    return addListener(std::move(l));
}

qint64 ClientCore::listenDocument(QString path, std::function<void(const DocumentSnapshot &)> onNext,
                                  ErrorCallback onError) {
    auto l = std::make_unique<Listener>();
    try {
        requireStarted();
        l->documentPath = paths::checkDocument(path);
    } catch (const Error &e) {
        if (onError) postToEventLoop([onError, e]() { onError(e); });
        return 0;
    }
    l->onDocument = std::move(onNext);
    l->onError = std::move(onError);
    return addListener(std::move(l));
}

void ClientCore::removeListener(qint64 id) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    Listener &l = *it->second;
    if (l.remoteId) transport_->unlisten(l.remoteId);
    if (!l.view) {
        listenersByDocument_[l.documentPath].remove(id);
    } else {
        const QuerySpec &q = l.view->query();
        if (q.collectionGroup) listenersByGroup_[q.collectionId].remove(id);
        else listenersByCollection_[q.collectionPath()].remove(id);
    }
    listeners_.erase(it);
}

void ClientCore::subscribe(Listener &l) {
    ListenTarget target;
    if (l.view) target.query = l.view->query();
    else target.documentPath = l.documentPath;
    std::weak_ptr<ClientCore> weak = weak_from_this();
    const qint64 lid = l.id;
    auto remoteId = std::make_shared<qint64>(0);
    l.remoteId = transport_->listen(
        target,
        [weak, lid, remoteId](const TargetChange &change) {
            if (auto self = weak.lock()) self->onTargetChange(lid, *remoteId, change);
        },
        [weak, lid, remoteId](const Error &error) {
            if (auto self = weak.lock()) self->onTargetError(lid, *remoteId, error);
        });
    *remoteId = l.remoteId;
}

void ClientCore::onTargetChange(qint64 listenerId, qint64 remoteId, const TargetChange &change) {
    auto it = listeners_.find(listenerId);
    if (it == listeners_.end() || it->second->remoteId != remoteId) return;
    Listener &l = *it->second;
    const bool wasCurrent = l.current;
    if (change.reset) {
        // Documents that left the result while we were away may have changed or gone:
        // read them again so the cache does not keep a stale copy.
        QSet<QString> now;
        for (const auto &d : change.members) now.insert(d.path);
        for (const auto &path : std::as_const(l.members))
            if (!now.contains(path)) async::fireAndForget(refetch(shared_from_this(), path), QStringLiteral("cloud"));
        l.members.clear();
    }
    for (const auto &d : change.members) l.members.insert(d.path);
    for (const auto &d : change.departed) l.members.remove(d.path);
    l.version = change.reset ? change.version : std::max(l.version, change.version);
    l.current = true;
    std::vector<RemoteDocument> docs = change.members;
    docs.insert(docs.end(), change.departed.begin(), change.departed.end());
    absorb(docs);
    if (change.reset || !wasCurrent) {
        rebuild(l);
    } else {
        for (const auto &d : docs) refresh(l, d.path);
        const QSet<QString> provisional = l.provisional;
        for (const auto &path : provisional) refresh(l, path);
    }
    markDirty(l);
}

void ClientCore::onTargetError(qint64 listenerId, qint64 remoteId, const Error &error) {
    auto it = listeners_.find(listenerId);
    if (it == listeners_.end() || it->second->remoteId != remoteId) return;
    Listener &l = *it->second;
    l.remoteId = 0;
    if (error.code() == ErrorCode::Unavailable) {
        // The link is gone: show the cache until it is back.
        l.current = false;
        rebuild(l);
        return;
    }
    const ErrorCallback onError = l.onError;
    removeListener(listenerId);
    logError(QStringLiteral("listener ended"), error);
    if (!onError) return;
    try {
        onError(error);
    } catch (const std::exception &e) {
        logError(QStringLiteral("listener error callback failed"), e);
    }
}

void ClientCore::onConnection(bool online) {
    for (auto &[id, l] : listeners_) {
        if (online) {
            if (!l->remoteId) subscribe(*l);
            continue;
        }
        if (l->remoteId) transport_->unlisten(l->remoteId);
        l->remoteId = 0;
        l->current = false;
        if (l->view) rebuild(*l);
        else markDirty(*l);
    }
    if (online) kickFlush();
}

// ---- reads ----

QCoro::Task<void> ClientCore::refetch(std::shared_ptr<ClientCore> self, QString path) {
    auto reply = self->transport_->getDocument(path);
    const RemoteDocument remote = co_await reply;
    self->absorb({remote});
}

QCoro::Task<DocumentSnapshot> ClientCore::getDocument(std::shared_ptr<ClientCore> self, QString path, Source source) {
    self->requireStarted();
    path = paths::checkDocument(path);
    if (source == Source::Server || (source == Source::Default && self->transport_->isOnline())) {
        try {
            auto reply = self->transport_->getDocument(path);
            const RemoteDocument remote = co_await reply;
            self->absorb({remote});
            co_return self->snapshotOf(path, self->localDocument(path).doc, false);
        } catch (const Error &e) {
            if (source == Source::Server || e.code() != ErrorCode::Unavailable) throw;
        }
    }
    Known k = self->localDocument(path);
    if (!k.known)
        throw Error(ErrorCode::Unavailable, source == Source::Cache
                                                ? QStringLiteral("%1 is not in the cache").arg(path)
                                                : QStringLiteral("the client is offline and %1 is not cached").arg(path));
    co_return self->snapshotOf(path, k.doc, true);
}

QCoro::Task<QuerySnapshot> ClientCore::getQuery(std::shared_ptr<ClientCore> self, QuerySpec query, Source source) {
    self->requireStarted();
    checkQuery(query);
    Listener view;  // a one-off view, filled like a listener's
    view.view.emplace(query);
    if (source == Source::Server || (source == Source::Default && self->transport_->isOnline())) {
        try {
            auto reply = self->transport_->runQuery(query);
            const QueryResult result = co_await reply;
            self->absorb(result.documents);
            view.current = true;
            view.version = result.version;
            for (const auto &d : result.documents) view.members.insert(d.path);
        } catch (const Error &e) {
            if (source == Source::Server || e.code() != ErrorCode::Unavailable) throw;
        }
    }
    if (const QSet<QString> *known = self->knownPathsOf(query)) {
        for (const auto &path : *known) {
            if (!self->candidate(view, path)) continue;
            Known k = self->localDocument(path);
            if (k.doc && view.view->matches(path, k.doc->doc.data)) view.view->put(path, std::move(k.doc));
        }
    }
    QuerySnapshot snap;
    snap.metadata_.fromCache = !view.current;
    int index = 0;
    for (const auto &d : view.view->slice()) {
        DocumentSnapshot s = self->snapshotOf(d.doc.path, d, !view.current);
        snap.metadata_.hasPendingWrites = snap.metadata_.hasPendingWrites || d.hasPendingWrites;
        snap.changes_.push_back({DocumentChange::Type::Added, s, -1, index++});
        snap.docs_.push_back(std::move(s));
    }
    co_return snap;
}

QCoro::Task<qint64> ClientCore::count(std::shared_ptr<ClientCore> self, QuerySpec query) {
    self->requireStarted();
    checkQuery(query);
    auto reply = self->transport_->count(query);
    const qint64 n = co_await reply;
    co_return n;
}

// ---- writes ----

QCoro::Task<void> ClientCore::write(std::vector<Write> writes) {
    try {
        requireStarted();
        std::vector<Write> checked;
        for (auto &w : writes) checked.push_back(checkedWrite(std::move(w)));
        auto done = std::make_shared<Completion<void>>();
        if (checked.empty()) {
            done->resolve();
            return awaitCompletion(done);
        }
        Batch batch{nextBatchId_++, std::move(checked), done};
        store_->appendBatch(PendingBatch{batch.id, batch.writes});
        QSet<QString> paths;
        for (const auto &w : batch.writes) {
            queuedPaths_[w.path]++;
            indexPath(w.path);
            paths.insert(w.path);
        }
        queue_.push_back(std::move(batch));
        touch(paths);
        kickFlush();
        return awaitCompletion(done);
    } catch (...) {
        return failedTask<void>(std::current_exception());
    }
}

void ClientCore::kickFlush() {
    if (flushing_ || disabled_ || queue_.empty() || !transport_->isOnline()) return;
    flushing_ = true;
    async::fireAndForget(flushLoop(shared_from_this()), QStringLiteral("cloud"));
}

QCoro::Task<void> ClientCore::flushLoop(std::shared_ptr<ClientCore> self) {
    while (!self->queue_.empty() && self->transport_->isOnline()) {
        const Batch &front = self->queue_.front();
        CommitRequest request{front.writes, self->clientId_, front.id};
        bool retryLater = false;
        try {
            auto reply = self->transport_->commit(std::move(request));
            const CommitResult result = co_await reply;
            self->acknowledge(result);
        } catch (const Error &e) {
            if (isRetryable(e.code())) retryLater = true;
            else self->reject(e);
        }
        if (!retryLater) continue;
        if (self->transport_->isOnline() && !self->retryScheduled_) {
            self->retryScheduled_ = true;
            std::weak_ptr<ClientCore> weak = self;
            Clock::instance().schedule(kRetryDelayMs, [weak]() {
                if (auto s = weak.lock()) {
                    s->retryScheduled_ = false;
                    s->kickFlush();
                }
            });
        }
        break;
    }
    self->flushing_ = false;
}

void ClientCore::dropFront() {
    Batch &b = queue_.front();
    try {
        store_->removeBatch(b.id);
    } catch (const Error &e) {
        logError(QStringLiteral("queue update failed"), e);
    }
    for (const auto &w : b.writes)
        if (--queuedPaths_[w.path] <= 0) queuedPaths_.remove(w.path);
}

void ClientCore::acknowledge(const CommitResult &result) {
    dropFront();
    Batch b = std::move(queue_.front());
    queue_.pop_front();
    absorb(result.documents);
    QSet<QString> paths;
    for (const auto &w : b.writes) paths.insert(w.path);
    touch(paths);
    if (b.done) b.done->resolve();
}

void ClientCore::reject(const Error &error) {
    dropFront();
    Batch b = std::move(queue_.front());
    queue_.pop_front();
    logError(QStringLiteral("write rejected"), error);
    QSet<QString> paths;
    for (const auto &w : b.writes) paths.insert(w.path);
    touch(paths);
    if (b.done) b.done->fail(std::make_exception_ptr(error));
}

// ---- transactions ----

QCoro::Task<DocumentSnapshot> ClientCore::readForTransaction(std::shared_ptr<ClientCore> self, QString path) {
    self->requireStarted();
    path = paths::checkDocument(path);
    auto reply = self->transport_->getDocument(path);
    const RemoteDocument remote = co_await reply;
    self->absorb({remote});
    DocumentSnapshot s;
    s.core_ = self;
    s.path_ = path;
    s.exists_ = remote.exists;
    s.data_ = remote.data;
    s.version_ = remote.version;
    s.createTime_ = remote.createTime;
    s.updateTime_ = remote.updateTime;
    co_return s;
}

QCoro::Task<void> ClientCore::runTransaction(std::shared_ptr<ClientCore> self,
                                             std::function<QCoro::Task<void>(Transaction &)> body, int maxAttempts) {
    self->requireStarted();
    QString lastError;
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        Transaction t(self);
        auto run = body(t);
        co_await run;
        if (t.invalid_) throw *t.invalid_;
        if (t.writes_.empty()) co_return;
        std::vector<Write> writes = t.writes_;
        for (auto &w : writes) {
            auto read = t.reads_.find(w.path);
            if (read != t.reads_.end() && w.precondition.kind == Precondition::Kind::None) w.precondition = read->second;
        }
        try {
            CommitRequest request{std::move(writes), {}, 0};
            auto reply = self->transport_->commit(std::move(request));
            const CommitResult result = co_await reply;
            self->absorb(result.documents);
            co_return;
        } catch (const Error &e) {
            if (e.code() != ErrorCode::FailedPrecondition && e.code() != ErrorCode::Aborted) throw;
            lastError = e.toString();
        }
    }
    throw Error(ErrorCode::Aborted,
                QStringLiteral("the transaction met concurrent changes %1 times (%2)").arg(maxAttempts).arg(lastError));
}

}  // namespace cloud
