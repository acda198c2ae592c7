// The listener half of ClientCore: targets shared by equal queries, the views of each
// listener, and the snapshots they are sent.
#include "cloud/client/client_core.h"

#include "cloud/value/codec.h"
#include "cloud/value/path.h"
#include "cloud/value/value.h"
#include "core/utils/async.h"
#include "core/utils/log.h"

#include <QCborArray>

#include <algorithm>

namespace cloud {

namespace {

void logError(const QString &what, const std::exception &e) {
    logLine(QStringLiteral("[cloud] %1: %2").arg(what, QString::fromUtf8(e.what())));
}

QCborValue cursorForm(const std::optional<Cursor> &c) {
    if (!c) return QCborValue(nullptr);
    return QCborArray{codec::toCbor(c->values), c->inclusive};
}

// Equal queries share one target: the key names everything that decides the result.
QString targetKey(const ListenTarget &t) {
    if (!t.query) return QStringLiteral("d:") + t.documentPath;
    const QuerySpec &q = *t.query;
    QCborArray form{q.parentPath, q.collectionId, q.collectionGroup, q.limit.value_or(-1), q.limitToLast,
                    cursorForm(q.startAt), cursorForm(q.endAt)};
    for (const auto &f : q.filters) form.append(QCborArray{f.field.toString(), int(f.op), codec::toCbor(f.value)});
    form.append(QStringLiteral("|"));
    for (const auto &o : q.orders) form.append(QCborArray{o.field.toString(), int(o.direction)});
    return QStringLiteral("q:") + QString::fromLatin1(QCborValue(form).toCbor().toHex());
}

// A new server revision under queued writes shows nothing new unless the data changed.
bool sameDocument(const LocalDocument &a, const LocalDocument &b) {
    return a.hasPendingWrites == b.hasPendingWrites && (a.hasPendingWrites || a.doc.version == b.doc.version) &&
           mapsEqual(a.doc.data, b.doc.data);
}

}  // namespace

// ---- views ----

bool ClientCore::candidate(const Target &t, const QString &path) const {
    if (!t.current) return true;  // no server result: show what the cache has
    if (t.members.contains(path) || queuedPaths_.contains(path)) return true;
    auto it = cache_.find(path);
    return it != cache_.end() && it->second.version > t.version;
}

void ClientCore::refresh(Listener &l, const QString &path) {
    if (!l.view || !inScope(l.view->query(), path)) return;
    const Target &t = *l.target;
    std::optional<LocalDocument> entry;
    if (candidate(t, path)) {
        Known k = localDocument(path);
        if (k.doc && l.view->matches(path, k.doc->doc.data)) entry = std::move(k.doc);
    }
    if (entry && t.current && !t.members.contains(path) && !queuedPaths_.contains(path)) l.provisional.insert(path);
    else l.provisional.remove(path);
    if (entry || l.view->contains(path)) {
        l.view->put(path, std::move(entry));
        markDirty(l);
    }
}

void ClientCore::rebuild(Listener &l) {
    if (!l.view) {
        markDirty(l);
        return;
    }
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
        for (qint64 id : listenersByCollection_.value(parent))
            if (auto it = listeners_.find(id); it != listeners_.end()) refresh(*it->second, path);
        for (qint64 id : listenersByGroup_.value(paths::lastSegment(parent)))
            if (auto it = listeners_.find(id); it != listeners_.end()) refresh(*it->second, path);
    }
}

// ---- snapshots ----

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
        auto it = listeners_.find(id);  // an earlier callback may have removed it
        if (it == listeners_.end()) continue;
        it->second->dirty = false;
        if (it->second->view) emitQuery(*it->second);
        else emitDocument(*it->second);
    }
}

void ClientCore::emitQuery(Listener &l) {
    std::vector<LocalDocument> slice = l.view->slice();
    SnapshotMetadata meta{!l.target->current, false};
    for (const auto &d : slice) meta.hasPendingWrites = meta.hasPendingWrites || d.hasPendingWrites;
    // Online, an empty result from the cache says nothing yet: wait for the server.
    if (!l.emitted && meta.fromCache && l.target->remoteId && slice.empty()) return;

    // Indexes as if the changes were applied one by one: removals first, then the rest in result order.
    QHash<QString, const LocalDocument *> before;
    QSet<QString> after;
    for (const auto &d : l.lastSlice) before.insert(d.doc.path, &d);
    for (const auto &d : slice) after.insert(d.doc.path);
    std::vector<LocalDocument> tracker = l.lastSlice;
    auto indexOf = [&](const QString &path) {
        for (size_t i = 0; i < tracker.size(); ++i)
            if (tracker[i].doc.path == path) return int(i);
        return -1;
    };
    std::vector<DocumentChange> changes;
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
        auto at = std::lower_bound(tracker.begin(), tracker.end(), d, [&](const LocalDocument &a, const LocalDocument &b) {
            return l.view->compare(a, b) < 0;
        });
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
    const SnapshotMetadata meta{!l.target->current, queuedPaths_.contains(l.documentPath)};
    if (!l.emitted && meta.fromCache && l.target->remoteId && !k.known) return;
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

// ---- listeners and their targets ----

qint64 ClientCore::addListener(std::unique_ptr<Listener> owned) {
    const qint64 id = nextListener_++;
    owned->id = id;
    Listener &l = *owned;
    ListenTarget what;
    if (l.view) what.query = l.view->query();
    else what.documentPath = l.documentPath;
    const QString key = targetKey(what);
    auto &target = targets_[key];
    const bool fresh = !target;
    if (fresh) target = std::make_shared<Target>(Target{key, what, 0, false, {}, 0, {}});
    target->listeners.insert(id);
    l.target = target;
    listeners_.emplace(id, std::move(owned));
    if (l.view) {
        const QuerySpec &q = l.view->query();
        if (q.collectionGroup) listenersByGroup_[q.collectionId].insert(id);
        else listenersByCollection_[q.collectionPath()].insert(id);
    } else {
        listenersByDocument_[l.documentPath].insert(id);
    }
    rebuild(l);
    if (fresh && transport_->isOnline()) subscribe(*target);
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
    if (!l.view) {
        listenersByDocument_[l.documentPath].remove(id);
    } else {
        const QuerySpec &q = l.view->query();
        if (q.collectionGroup) listenersByGroup_[q.collectionId].remove(id);
        else listenersByCollection_[q.collectionPath()].remove(id);
    }
    std::shared_ptr<Target> target = l.target;
    listeners_.erase(it);
    target->listeners.remove(id);
    if (target->listeners.isEmpty()) {
        if (target->remoteId) transport_->unlisten(target->remoteId);
        targets_.erase(target->key);
    }
}

void ClientCore::subscribe(Target &t) {
    std::weak_ptr<ClientCore> weak = weak_from_this();
    const QString key = t.key;
    auto remoteId = std::make_shared<qint64>(0);
    t.remoteId = transport_->listen(
        t.what,
        [weak, key, remoteId](const TargetChange &change) {
            if (auto self = weak.lock()) self->onTargetChange(key, *remoteId, change);
        },
        [weak, key, remoteId](const Error &error) {
            if (auto self = weak.lock()) self->onTargetError(key, *remoteId, error);
        });
    *remoteId = t.remoteId;
}

void ClientCore::forEachListener(const Target &t, const std::function<void(Listener &)> &fn) {
    for (qint64 id : t.listeners)
        if (auto it = listeners_.find(id); it != listeners_.end()) fn(*it->second);
}

void ClientCore::onTargetChange(const QString &key, qint64 remoteId, const TargetChange &change) {
    auto found = targets_.find(key);
    if (found == targets_.end() || found->second->remoteId != remoteId) return;
    std::shared_ptr<Target> t = found->second;
    const bool wasCurrent = t->current;
    if (change.reset) {
        // Documents that left the result while we were away may have changed or gone:
        // read them again so the cache keeps no stale copy.
        QSet<QString> now;
        for (const auto &d : change.members) now.insert(d.path);
        for (const auto &path : std::as_const(t->members))
            if (!now.contains(path)) async::fireAndForget(refetch(shared_from_this(), path), QStringLiteral("cloud"));
        t->members.clear();
    }
    for (const auto &d : change.members) t->members.insert(d.path);
    for (const auto &d : change.departed) t->members.remove(d.path);
    t->version = change.reset ? change.version : std::max(t->version, change.version);
    t->current = true;
    std::vector<RemoteDocument> docs = change.members;
    docs.insert(docs.end(), change.departed.begin(), change.departed.end());
    const QSet<QString> cached = absorb(docs);  // refreshes every listener that sees these documents
    forEachListener(*t, [&](Listener &l) {
        if (change.reset || !wasCurrent) {
            rebuild(l);
            return;
        }
        // The target's own view of documents whose cached copy did not change.
        for (const auto &d : docs)
            if (!cached.contains(d.path)) refresh(l, d.path);
        const QSet<QString> provisional = l.provisional;
        for (const auto &path : provisional) refresh(l, path);
        markDirty(l);
    });
}

void ClientCore::onTargetError(const QString &key, qint64 remoteId, const Error &error) {
    auto found = targets_.find(key);
    if (found == targets_.end() || found->second->remoteId != remoteId) return;
    std::shared_ptr<Target> t = found->second;
    t->remoteId = 0;
    if (error.code() == ErrorCode::Unavailable) {
        // The link is gone: show the cache until it is back.
        t->current = false;
        forEachListener(*t, [&](Listener &l) { rebuild(l); });
        return;
    }
    logError(QStringLiteral("listener ended"), error);
    std::vector<ErrorCallback> callbacks;
    const QSet<qint64> ids = t->listeners;
    for (qint64 id : ids) {
        if (auto it = listeners_.find(id); it != listeners_.end()) callbacks.push_back(it->second->onError);
        removeListener(id);
    }
    for (const auto &cb : callbacks) {
        if (!cb) continue;
        try {
            cb(error);
        } catch (const std::exception &e) {
            logError(QStringLiteral("listener error callback failed"), e);
        }
    }
}

void ClientCore::onConnection(bool online) {
    for (auto &[key, t] : targets_) {
        if (online) {
            if (!t->remoteId) subscribe(*t);
            continue;
        }
        if (t->remoteId) transport_->unlisten(t->remoteId);
        t->remoteId = 0;
        t->current = false;
        forEachListener(*t, [&](Listener &l) { rebuild(l); });
    }
    if (online) kickFlush();
}

QCoro::Task<void> ClientCore::refetch(std::shared_ptr<ClientCore> self, QString path) {
    auto reply = self->transport_->getDocument(path);
    const RemoteDocument remote = co_await reply;
    self->absorb({remote});
}

}  // namespace cloud
