// The listener half of ClientCore: targets shared by equal queries and documents, their
// views, and the snapshots their listeners are sent.
#include "cloud/client/client_core.h"

#include "cloud/value/codec.h"
#include "cloud/value/path.h"
#include "cloud/value/value.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QCborArray>

#include <algorithm>
#include <utility>

namespace cloud {

namespace {

// Takes the exception by its std base, so the callers' std::exception handlers and the cloud Error
// of an ended listener can both use it.
void logError(const QString &what, const std::exception &e) {
    logLine(QStringLiteral("[cloud] %1: %2").arg(what, QString::fromUtf8(e.what())));
}

// A missing cursor becomes null and a present one a pair of values and inclusive flag, so a cursor
// with an empty value list still gives another key than no cursor at all.
QCborValue cursorForm(const std::optional<Cursor> &c) {
    if (!c) return QCborValue(nullptr);
    return QCborArray{codec::toCbor(c->values), c->inclusive};
}

// Equal queries share one target: the key names everything that decides the result.
QString targetKey(const ListenTarget &t) {
    // The prefixes d: and q: keep document and query keys apart in the one targets_ map. Filters
    // and orders go in as given, so two queries that list the same filters in another order get a
    // target each.
    if (!t.query) return QStringLiteral("d:") + t.documentPath;
    const QuerySpec &q = *t.query;
    // No limit is written as -1, which keeps the positions of the fields after it the same in each
    // key.
    QCborArray form{q.parentPath,  q.collectionId,        q.collectionGroup,  q.limit.value_or(-1),
                    q.limitToLast, cursorForm(q.startAt), cursorForm(q.endAt)};
    for (const auto &f : q.filters) form.append(QCborArray{f.field.toString(), int(f.op), codec::toCbor(f.value)});
    form.append(QStringLiteral("|"));
    for (const auto &o : q.orders) form.append(QCborArray{o.field.toString(), int(o.direction)});
    return QStringLiteral("q:") + QString::fromLatin1(QCborValue(form).toCbor().toHex());
}

// A new server revision under queued writes shows nothing new unless the data changed.
bool sameDocument(const LocalDocument &a, const LocalDocument &b) {
    // With writes pending on both sides, versions 5 and 7 with equal data count as the same
    // document. With none pending they count as different, even if the data is equal, so the new
    // version reaches the listeners.
    return a.hasPendingWrites == b.hasPendingWrites && (a.hasPendingWrites || a.doc.version == b.doc.version) &&
           mapsEqual(a.doc.data, b.doc.data);
}

}  // namespace

// ---- views ----

void ClientCore::Target::reflect(qint64 version, const std::vector<RemoteDocument> &documents) {
    // Known versions only rise here: with 12 known for a root, a document at 9 leaves it at 12,
    // and one at 15 moves it to 15. A reset in onTargetChange is what empties the map.
    if (version > 0) {
        qint64 &known = versions[orderRoot(what)];
        known = std::max(known, version);
    }
    for (const auto &d : documents) {
        qint64 &known = versions[paths::rootDocumentOf(d.path)];
        known = std::max(known, d.version);
    }
}

// Says whether a path may appear in the target at all; refresh still tests the document against
// the query. The answer depends on current, members, versions and queuedPaths_, so a path must be
// refreshed again after one of these changes for it.
bool ClientCore::candidate(const Target &t, const QString &path) const {
    if (!t.current) return true;  // no server result: show what the cache has
    if (t.members.contains(path) || queuedPaths_.contains(path)) return true;
    // Newer than the server's result only under a root document the result told the state of:
    // versions under different roots do not compare, and a root it told nothing of is its own.
    auto it = cache_.find(path);
    if (it == cache_.end()) return false;
    // With 12 known for the root, a cached copy at 15 passes, while one at 12 or below is taken as
    // already judged by the server and left out.
    const auto known = t.versions.constFind(paths::rootDocumentOf(path));
    return known != t.versions.constEnd() && it->second.version > *known;
}

// Works out afresh whether one path belongs in the target's view, and records it in touched so
// that advanceQuery compares just that path. A document target has no view: it is only marked, and
// advanceDocument reads the document when the snapshot is due.
void ClientCore::refresh(Target &t, const QString &path) {
    if (!t.view) {
        markDirty(t);
        return;
    }
    if (!inScope(t.view->query(), path)) return;
    std::optional<LocalDocument> entry;
    if (candidate(t, path)) {
        Known k = localDocument(path);
        if (k.doc && t.view->matches(path, k.doc->doc.data)) entry = std::move(k.doc);
    }
    // Provisional paths are shown only because their cached copy is newer than the server's
    // result. onTargetChange judges them again after each change, since the known version may by
    // then have passed theirs.
    if (entry && t.current && !t.members.contains(path) && !queuedPaths_.contains(path))
        t.provisional.insert(path);
    else
        t.provisional.remove(path);
    // An empty entry for a path the view holds takes that document out. A path that neither
    // belongs nor was there is skipped, so it causes no snapshot.
    if (entry || t.view->contains(path)) {
        t.view->put(path, std::move(entry));
        t.touched.insert(path);
        markDirty(t);
    }
}

// Marks the target before anything else, because refresh marks a query target only when it puts
// something, and a result that became empty must be sent too. Used when the rule for what may be
// shown changes as a whole, such as going from cache to server.
void ClientCore::rebuild(Target &t) {
    markDirty(t);
    if (!t.view) return;
    // Clearing the view leaves no trace in touched of what was there, so the next comparison has
    // to go through the whole result.
    t.reviewAll = true;
    t.view->clear();
    t.provisional.clear();
    if (const QSet<QString> *known = knownPathsOf(t.view->query()))
        for (const auto &path : *known) refresh(t, path);
}

// Finds the targets a changed document can matter to through three indexes. For users/u1/posts/p1
// it looks up that path among document targets, users/u1/posts among collection queries and posts
// among group queries. The keys must match those indexTarget files under.
void ClientCore::touch(const QSet<QString> &paths) {
    auto visit = [&](const QHash<QString, QSet<QString>> &index, const QString &key, const QString &path) {
        auto keys = index.constFind(key);
        if (keys == index.constEnd()) return;
        // This walks the index's own set, so refresh must not add or remove targets.
        for (const auto &k : *keys)
            if (auto t = targets_.value(k)) refresh(*t, path);
    };
    for (const auto &path : paths) {
        const QString parent = paths::parentOf(path);
        visit(targetsByDocument_, path, path);
        visit(targetsByCollection_, parent, path);
        visit(targetsByGroup_, paths::lastSegment(parent), path);
    }
}

// ---- snapshots ----

void ClientCore::markDirty(Target &t) {
    // The flag on the target says what to send and emitScheduled_ that a turn is already posted,
    // so any number of changes before that turn end in one pass over the targets.
    t.dirty = true;
    if (emitScheduled_) return;
    emitScheduled_ = true;
    // The posted call holds the client weakly: if it is destroyed before the turn comes, nothing
    // is sent and its life is not prolonged.
    std::weak_ptr<ClientCore> weak = weak_from_this();
    postToEventLoop([weak]() {
        if (auto self = weak.lock()) self->emitSnapshots();
    });
}

// Brings each dirty target to its next generation and hands the result to its listeners. The
// schedule flag is cleared first, so that a callback which dirties a target gets a new turn
// posted.
void ClientCore::emitSnapshots() {
    emitScheduled_ = false;
    // Callbacks may add or remove listeners and with them entries of targets_, so the dirty
    // targets are gathered first and kept alive by shared pointers.
    std::vector<std::shared_ptr<Target>> dirty;
    for (const auto &t : std::as_const(targets_))
        if (t->dirty) dirty.push_back(t);
    for (const auto &t : dirty) {
        // A callback that runs a nested event loop may have let another emit serve this target
        // already.
        if (!t->dirty) continue;
        // Cleared before the callbacks run, so a change made by one of them stays marked for the
        // next turn.
        t->dirty = false;
        std::optional<QuerySnapshot> changes;
        if (t->view)
            changes = advanceQuery(*t);
        else
            advanceDocument(*t);
        // Runs even when nothing changed, because a listener that joined a settled target still
        // has to get the current result.
        deliver(*t, changes);
    }
}

// Compares with what was sent only the documents put in the view since (all of them after a
// rebuild, and the slice's edges under a limit), so a turn costs what changed.
std::optional<QuerySnapshot> ClientCore::advanceQuery(Target &t) {
    const QueryView &view = *t.view;
    const bool limited = view.query().limit.has_value();
    std::vector<LocalDocument> limitedSlice;
    // These pointers lead into limitedSlice, which must not be resized from here on.
    QHash<QString, const LocalDocument *> inSlice;
    if (limited) {
        limitedSlice = view.slice();
        for (const auto &d : limitedSlice) inSlice.insert(d.doc.path, &d);
    }
    const std::vector<LocalDocument> &result = limited ? limitedSlice : view.documents();
    auto now = [&](const QString &path) { return limited ? inSlice.value(path) : view.find(path); };
    const bool fromCache = !t.current;
    // Online, an empty result from the cache says nothing yet: wait for the server.
    if (t.generation == 0 && fromCache && t.remoteId && result.empty()) return std::nullopt;

    // Each document snapshot carries fromCache, so when that flips the whole list has to be made
    // again, even if no document changed.
    const bool all = t.reviewAll || fromCache != t.lastMeta.fromCache;
    // The old side is a copy, because shown and shownByPath are rewritten below while it is still
    // being read. The new side points into the current result, which stays as it is throughout
    // this call.
    struct Change {
        std::optional<LocalDocument> was;  // as last sent (nullopt: added)
        const LocalDocument *doc;          // in the result now
    };
    std::vector<LocalDocument> removed;       // in the last result's order
    std::vector<Change> changed;              // in the result's order
    std::vector<const LocalDocument *> kept;  // put again, equal to what was sent
    // A full review counts the pending documents from zero; otherwise the last count is adjusted
    // by what was added, removed or changed.
    int pending = all ? 0 : t.shownPending;
    // Sorts one document of the current result into added, modified or kept. Under a limit it also
    // meets documents that were shown and not touched; those fall through both branches, as
    // nothing about them can have changed.
    auto consider = [&](const QString &path, const LocalDocument *doc) {
        if (all) pending += doc->hasPendingWrites;
        auto was = t.shownByPath.constFind(path);
        if (was == t.shownByPath.constEnd()) {
            if (!all) pending += doc->hasPendingWrites;
            changed.push_back({std::nullopt, doc});
        } else if (all || t.touched.contains(path)) {
            if (sameDocument(*was, *doc)) {
                kept.push_back(doc);
                return;
            }
            if (!all) pending += int(doc->hasPendingWrites) - int(was->hasPendingWrites);
            changed.push_back({*was, doc});
        }
    };
    auto less = [&](const LocalDocument &a, const LocalDocument &b) { return view.compare(a, b) < 0; };
    // Under a limit an untouched document can enter or leave. With limit 3 and a, b, c shown,
    // deleting b brings in d, which is not in touched, so both the last and the new slice are
    // walked. Walking them in order also leaves removed and changed sorted.
    if (all || limited) {
        for (const auto &s : t.shown) {
            if (now(s.doc.path)) continue;
            if (!all) pending -= s.hasPendingWrites;
            removed.push_back(s);
        }
        for (const auto &d : result) consider(d.doc.path, &d);
    } else {
        // touched is a set without order, so both lists need sorting afterwards. A path that was
        // put and taken out again between two snapshots is in neither the view nor shownByPath,
        // and is passed over.
        for (const auto &path : std::as_const(t.touched)) {
            if (const LocalDocument *doc = view.find(path)) {
                consider(path, doc);
            } else if (auto was = t.shownByPath.constFind(path); was != t.shownByPath.constEnd()) {
                pending -= was->hasPendingWrites;
                removed.push_back(*was);
            }
        }
        std::sort(removed.begin(), removed.end(), less);
        std::sort(changed.begin(), changed.end(),
                  [&](const Change &a, const Change &b) { return less(*a.doc, *b.doc); });
    }
    const SnapshotMetadata meta{fromCache, pending > 0};
    // The first result goes out even when it is empty, and a change of metadata alone is enough
    // for a snapshot with an empty list of changes.
    if (t.generation > 0 && removed.empty() && changed.empty() && meta == t.lastMeta)
        return std::nullopt;  // what was put stays to compare next time, as nothing was sent

    // Indexes as if the changes were applied one by one: removals first, then the rest in result
    // order. A document's index then is how many of the last result are before it, less those
    // taken out so far, plus those put in so far.
    std::vector<const LocalDocument *> out;
    // Both lists hold pointers into removed, changed and the result, so none of those may grow any
    // more. take inserts at the lower bound to keep them sorted, which the binary search in below
    // relies on.
    std::vector<const LocalDocument *> in;
    auto lessPtr = [&](const LocalDocument *a, const LocalDocument *b) { return less(*a, *b); };
    auto below = [&](const std::vector<const LocalDocument *> &v, const LocalDocument &d) {
        return int(std::lower_bound(v.begin(), v.end(), &d, lessPtr) - v.begin());
    };
    auto shownAt = [&](const LocalDocument &d) {
        return std::size_t(std::lower_bound(t.shown.begin(), t.shown.end(), d, less) - t.shown.begin());
    };
    // Say a, b, c, d were shown, b is removed and d now sorts first. b has index 1. The old d has
    // 3 - 1 + 0 = 2, as b is already out, and the new d has 0 - 0 + 0 = 0. A new e at the end then
    // gets 4 - 2 + 1 = 3, its place in d, a, c, e.
    auto index = [&](const LocalDocument &d) { return int(shownAt(d)) - below(out, d) + below(in, d); };
    auto take = [&](std::vector<const LocalDocument *> &v, const LocalDocument *d) {
        v.insert(std::lower_bound(v.begin(), v.end(), d, lessPtr), d);
    };
    std::vector<DocumentChange> changes;
    changes.reserve(removed.size() + changed.size());
    for (const auto &d : removed) {
        // A removed document is reported with the content last sent, and with -1 as it has no new
        // place.
        changes.push_back({DocumentChange::Type::Removed, snapshotOf(d.doc.path, d, fromCache), index(d), -1});
        take(out, &d);
    }
    for (const auto &c : changed) {
        DocumentChange change;
        // An added document sets neither type nor oldIndex, so the defaults of DocumentChange have
        // to describe an addition.
        if (c.was) {
            change.type = DocumentChange::Type::Modified;
            // The old index is taken before the document goes out and the new one after, since the
            // new place is counted in a list that no longer holds the old copy.
            change.oldIndex = index(*c.was);
            take(out, &*c.was);
        }
        change.newIndex = index(*c.doc);
        take(in, c.doc);
        change.doc = snapshotOf(c.doc->doc.path, *c.doc, fromCache);
        changes.push_back(std::move(change));
    }

    // The last result becomes this one: rebuilt whole, or only where it changed. The snapshots
    // sent before keep theirs: a copy is changed when one of them still holds the list.
    if (!t.shownDocs || t.shownDocs.use_count() > 1)
        t.shownDocs = all || !t.shownDocs ? std::make_shared<std::vector<DocumentSnapshot>>()
                                          : std::make_shared<std::vector<DocumentSnapshot>>(*t.shownDocs);
    // From here on docs and t.shown must stay equal in length and order: a position found by
    // searching shown is used for both. shownByPath holds the same documents by path.
    std::vector<DocumentSnapshot> &docs = *t.shownDocs;
    if (all) {
        t.shown.assign(result.begin(), result.end());
        docs.clear();
        docs.reserve(result.size());
        t.shownByPath.clear();
        for (const auto &d : result) {
            docs.push_back(snapshotOf(d.doc.path, d, fromCache));
            t.shownByPath.insert(d.doc.path, d);
        }
    } else {
        // Searches with the document as last sent, since that is what shown is sorted by. The path
        // is compared before erasing, so that a search which lands on a neighbour removes nothing.
        auto erase = [&](const LocalDocument &d) {
            const std::size_t at = shownAt(d);
            if (at == t.shown.size() || t.shown[at].doc.path != d.doc.path) return;
            t.shown.erase(t.shown.begin() + std::ptrdiff_t(at));
            docs.erase(docs.begin() + std::ptrdiff_t(at));
        };
        // All old copies leave before any new one enters. Each search needs a sorted list, and an
        // old copy beside new ones could be found at the wrong place.
        for (const auto &d : removed) erase(d);
        for (const auto &c : changed)
            if (c.was) erase(*c.was);
        for (size_t i = 0; i < changed.size(); ++i) {
            const LocalDocument &d = *changed[i].doc;
            const std::size_t at = shownAt(d);
            t.shown.insert(t.shown.begin() + std::ptrdiff_t(at), d);
            // changes lists the removals first, so the snapshot for changed[i] follows them: with
            // 2 removals, changed[0] is changes[2].
            docs.insert(docs.begin() + std::ptrdiff_t(at), changes[removed.size() + i].doc);
        }
        // Kept documents are no change to a listener, but may carry a newer version under pending
        // writes. Storing them makes the next comparison start from the version now held.
        for (const LocalDocument *d : kept) {
            const std::size_t at = shownAt(*d);
            if (at == t.shown.size() || t.shown[at].doc.path != d->doc.path) continue;
            t.shown[at] = *d;
            docs[at] = snapshotOf(d->doc.path, *d, fromCache);
        }
        for (const auto &d : removed) t.shownByPath.remove(d.doc.path);
        for (const auto &c : changed) t.shownByPath.insert(c.doc->doc.path, *c.doc);
        for (const LocalDocument *d : kept) t.shownByPath.insert(d->doc.path, *d);
    }
    t.shownPending = pending;
    // Cleared only once a snapshot is made; the early returns above leave the marks for the next
    // turn.
    t.touched.clear();
    t.reviewAll = false;

    QuerySnapshot snap;
    // The snapshot shares the list rather than copying it, which is why the use count is looked at
    // before the list is next changed.
    snap.docs_ = t.shownDocs;
    snap.changes_ = std::move(changes);
    snap.metadata_ = meta;
    t.lastMeta = meta;
    // Steps by exactly one for each snapshot; deliver relies on this to tell who can be sent just
    // the changes.
    ++t.generation;
    return snap;
}

// The document counterpart of advanceQuery: it keeps the new state in lastDoc and lastMeta for
// deliver to send. Returns whether a new generation was made.
bool ClientCore::advanceDocument(Target &t) {
    const QString &path = t.what.documentPath;
    Known k = localDocument(path);
    const SnapshotMetadata meta{!t.current, queuedPaths_.contains(path)};
    // While subscribed, a document the cache knows nothing of waits for the server. One known to
    // be missing is reported from the cache at once.
    if (t.generation == 0 && meta.fromCache && t.remoteId && !k.known) return false;
    const bool same = t.generation > 0 && meta == t.lastMeta && t.lastDoc.has_value() == k.doc.has_value() &&
                      (!k.doc || sameDocument(*t.lastDoc, *k.doc));
    if (same) return false;
    t.lastDoc = std::move(k.doc);
    t.lastMeta = meta;
    ++t.generation;
    return true;
}

// Sends each listener of the target what it has not seen: the changes just made, or the
// whole result as added for a listener that joined since.
void ClientCore::deliver(Target &t, const std::optional<QuerySnapshot> &changes) {
    // No result exists yet, so the listeners wait for the first one.
    if (t.generation == 0) return;
    std::optional<QuerySnapshot> whole;
    std::optional<DocumentSnapshot> document;
    // A copy, since a callback that removes a listener changes the target's own set.
    const QSet<qint64> ids = t.listeners;
    for (qint64 id : ids) {
        auto it = listeners_.find(id);  // an earlier callback may have removed it
        if (it == listeners_.end() || it->second->generation == t.generation) continue;
        Listener &l = *it->second;
        // With the target at generation 5, a listener at 4 gets the changes and one further behind
        // gets the whole result, as changes it cannot place would give it a wrong list.
        const bool caughtUp = changes && l.generation == t.generation - 1;
        // Set before the callback runs: one that throws is not sent the same result again, and the
        // listener may no longer exist when the callback returns.
        l.generation = t.generation;
        try {
            if (!t.view) {
                if (!document) document = snapshotOf(t.what.documentPath, t.lastDoc, t.lastMeta.fromCache);
                const auto callback = l.onDocument;  // the callback may remove its own listener
                callback(*document);
                continue;
            }
            if (!caughtUp && !whole) {
                // Built at most once, for the first listener that needs it, and then shared by the
                // others.
                std::vector<DocumentSnapshot> docs;
                for (const LocalDocument &d : t.shown) docs.push_back(snapshotOf(d.doc.path, d, t.lastMeta.fromCache));
                whole = allAdded(std::move(docs), t.lastMeta);
            }
            const auto callback = l.onQuery;
            callback(caughtUp ? *changes : *whole);
        } catch (const std::exception &e) {
            // Caught for each listener, so one that fails does not keep the rest from their
            // snapshot.
            logError(QStringLiteral("listener callback failed"), e);
        }
    }
}

// ---- listeners and their targets ----

void ClientCore::indexTarget(const Target &t, bool add) {
    // Files a target under exactly one index: a document by its path, a collection query by its
    // collection path, a group query by its collection id. The same scope is worked out for adding
    // and removing, so what must not change while it is filed.
    QHash<QString, QSet<QString>> *index = &targetsByDocument_;
    QString scope = t.what.documentPath;
    if (t.what.query) {
        const QuerySpec &q = *t.what.query;
        index = q.collectionGroup ? &targetsByGroup_ : &targetsByCollection_;
        scope = q.collectionGroup ? q.collectionId : q.collectionPath();
    }
    if (add) {
        (*index)[scope].insert(t.key);
        return;
    }
    auto it = index->find(scope);
    if (it == index->end()) return;
    it->remove(t.key);
    // Drops a scope with its last target, so the index does not fill with empty sets.
    if (it->isEmpty()) index->erase(it);
}

// Joins the target that equal listens share, or makes it. Only a new target is indexed, filled
// from the cache and subscribed; the first snapshot comes in a later turn either way, never inside
// this call.
qint64 ClientCore::addListener(std::unique_ptr<Listener> owned, const ListenTarget &what) {
    const qint64 id = nextListener_++;
    owned->id = id;
    const QString key = targetKey(what);
    std::shared_ptr<Target> &slot = targets_[key];
    const bool fresh = !slot;
    if (fresh) {
        slot = std::make_shared<Target>();
        slot->key = key;
        slot->what = what;
        if (what.query) slot->view.emplace(*what.query);
        indexTarget(*slot, true);
    }
    // Keeps the target by its own pointer, as the slot is a reference into targets_ and lasts only
    // until that map changes.
    std::shared_ptr<Target> t = slot;
    t->listeners.insert(id);
    owned->target = t;
    listeners_.emplace(id, std::move(owned));
    if (fresh)
        rebuild(*t);
    else
        markDirty(*t);  // the newcomer gets the current result
    // A target made offline stays unsubscribed until onConnection finds it without a remote id.
    if (fresh && transport_->isOnline()) subscribe(*t);
    return id;
}

// A refused listen returns 0 and reports its error in a later turn, so the caller has its return
// value before onError runs.
qint64 ClientCore::listenQuery(QuerySpec query, std::function<void(const QuerySnapshot &)> onNext,
                               ErrorCallback onError) {
    try {
        requireStarted();
        checkQuery(query);
        // Selected fields are no part of targetKey, so such a listen would share a target, and its
        // documents, with one that did not select.
        if (query.select) throw Error(ErrorCode::InvalidArgument, QStringLiteral("a listen cannot select fields"));
    } catch (const Error &e) {
        if (onError) postToEventLoop([onError, e]() { onError(e); });
        return 0;
    }
    auto l = std::make_unique<Listener>();
    l->onQuery = std::move(onNext);
    l->onError = std::move(onError);
    return addListener(std::move(l), ListenTarget{{}, std::move(query)});
}

qint64 ClientCore::listenDocument(QString path, std::function<void(const DocumentSnapshot &)> onNext,
                                  ErrorCallback onError) {
    ListenTarget what;
    try {
        requireStarted();
        // The path as checked is what names the target, so it is used from here on instead of the
        // argument.
        what.documentPath = paths::checkDocument(path);
    } catch (const Error &e) {
        if (onError) postToEventLoop([onError, e]() { onError(e); });
        return 0;
    }
    auto l = std::make_unique<Listener>();
    l->onDocument = std::move(onNext);
    l->onError = std::move(onError);
    return addListener(std::move(l), what);
}

// An unknown id is ignored, so removing twice does no harm. When the last listener goes, the
// subscription, the index entry and the target go with it.
void ClientCore::removeListener(qint64 id) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) return;
    // Taken before the listener is erased, as the listener holds a pointer to the target that is
    // still needed below.
    std::shared_ptr<Target> t = it->second->target;
    listeners_.erase(it);
    t->listeners.remove(id);
    if (!t->listeners.isEmpty()) return;
    if (t->remoteId) transport_->unlisten(t->remoteId);
    indexTarget(*t, false);
    targets_.remove(t->key);
}

void ClientCore::subscribe(Target &t) {
    std::weak_ptr<ClientCore> weak = weak_from_this();
    const QString key = t.key;
    // The callbacks need the id that listen has yet to return, so they share a box that is filled
    // afterwards. They hold the key and not the target, which can therefore be dropped while the
    // transport still has them.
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

// Applies one change from the server. Members and versions are brought up to date before absorb,
// because the refreshes it sets off ask candidate, which reads both.
void ClientCore::onTargetChange(const QString &key, qint64 remoteId, const TargetChange &change) {
    std::shared_ptr<Target> t = targets_.value(key);
    // Drops an answer for a target that is gone or has been subscribed anew under another id.
    if (!t || t->remoteId != remoteId) return;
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
    if (change.reset) t->versions.clear();
    t->current = true;
    std::vector<RemoteDocument> docs = change.members;
    docs.insert(docs.end(), change.departed.begin(), change.departed.end());
    // Departed documents count too. One that left at version 15 raises its root to at least 15, so
    // its cached copy is no longer newer than the result and drops out of the view, unless a write
    // is queued for it.
    t->reflect(change.version, docs);
    const QSet<QString> cached = absorb(docs);  // refreshes every target that sees these documents
    // A target that was not current showed all matching documents of the cache. Now that members
    // decide, each path has to be judged again, not just those in this change.
    if (change.reset || !wasCurrent) {
        rebuild(*t);
        return;
    }
    // This target's own view of documents whose cached copy did not change.
    for (const auto &d : docs)
        if (!cached.contains(d.path)) refresh(*t, d.path);
    // Copied because refresh changes the set. A provisional document at 15 goes when its root has
    // risen to 16 and the server did not name it.
    const QSet<QString> provisional = t->provisional;
    for (const auto &path : provisional) refresh(*t, path);
    markDirty(*t);
}

void ClientCore::onTargetError(const QString &key, qint64 remoteId, const Error &error) {
    std::shared_ptr<Target> t = targets_.value(key);
    if (!t || t->remoteId != remoteId) return;
    // Zeroed first, so that removeListener does not unlisten a subscription that has already
    // ended.
    t->remoteId = 0;
    if (error.code() == ErrorCode::Unavailable) {
        // The link is gone: show the cache until it is back.
        t->current = false;
        // Members are kept through the outage: the reset that may follow compares them with the
        // new result to find what left meanwhile.
        rebuild(*t);
        return;
    }
    logError(QStringLiteral("listener ended"), error);
    // The callbacks are gathered first and run after all listeners are gone, so one that listens
    // again gets a new target and not the one being taken down.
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

// Going online subscribes the targets that have no remote id. Going offline ends each
// subscription, and the zeroed id makes late answers fail the check in onTargetChange while the
// view falls back to the cache.
void ClientCore::onConnection(bool online) {
    const auto all = targets_.values();
    for (const auto &t : all) {
        if (online) {
            if (!t->remoteId) subscribe(*t);
            continue;
        }
        if (t->remoteId) transport_->unlisten(t->remoteId);
        t->remoteId = 0;
        t->current = false;
        rebuild(*t);
    }
    if (!online) return;
    // A new link: the queue goes at once, not after a wait for the link it had.
    if (retryTimer_) Clock::instance().cancel(std::exchange(retryTimer_, 0));
    kickFlush();
}

// Takes the client and the path by value, so both live in the coroutine's frame until the answer
// comes. If the read fails, the await throws and the cached copy stays as it was.
QCoro::Task<void> ClientCore::refetch(std::shared_ptr<ClientCore> self, QString path) {
    auto reply = self->transport_->getDocument(path);
    const RemoteDocument remote = co_await reply;
    self->absorb({remote});
}

}  // namespace cloud
