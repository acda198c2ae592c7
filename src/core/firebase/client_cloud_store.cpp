/*
 * Implements the app's cloud store on top of the Firestore client. Paths, filters and writes go in
 * as plain values and are turned into client references, queries and batches; results come back as
 * DocSnapshot copies, so callers do not handle client snapshots. One-time reads and listeners
 * share toSnapshot, which gives both the same cache and pending-write flags. Failures of awaited
 * calls reach the caller as exceptions, while listener failures go to the error handler.
 */
#include "core/firebase/client_cloud_store.h"

namespace firebase {

namespace {

DocSnapshot toSnapshot(const cloud::DocumentSnapshot &s) {
    DocSnapshot out;
    out.id = s.id();
    out.path = s.path();
    out.exists = s.exists();
    out.data = s.data();
    out.fromCache = s.metadata().fromCache;
    out.hasPendingWrites = s.metadata().hasPendingWrites;
    return out;
}

// Wraps the error in an exception pointer, so a handler rethrows it to get the cloud::Error back.
// An empty handler is allowed and drops the error.
cloud::ErrorCallback passOn(ListenErrorHandler onError) {
    return [onError](const cloud::Error &e) {
        if (onError) onError(std::make_exception_ptr(e));
    };
}

cloud::Source sourceOf(ReadSource source) {
    switch (source) {
        case ReadSource::Server:
            return cloud::Source::Server;
        case ReadSource::Cache:
            return cloud::Source::Cache;
        case ReadSource::Default:
            break;
    }
    // Reached for Default and for a value outside the enum. The switch has no default label, so
    // compilers can warn when a new source is not handled.
    return cloud::Source::Default;
}

// The closure holds the registration, and running it removes the listener. It is mutable because a
// captured copy is otherwise const.
state::Subscription ending(cloud::ListenerRegistration registration) {
    return state::Subscription([registration]() mutable { registration.remove(); });
}

}  // namespace

ClientCloudStore::ClientCloudStore(AccountReader account) : account_(std::move(account)) {}

ClientCloudStore::ClientCloudStore(cloud::Firestore db, AccountReader account)
    : db_(std::move(db)), account_(std::move(account)) {}

// Without a client given at construction, the shared instance is looked up at each call and not
// stored.
cloud::Firestore ClientCloudStore::db() const {
    return db_ ? *db_ : cloud::Firestore::instance();
}

// Gathers the writes in their given order into one batch, which Firestore applies as a whole or
// not at all. One failed precondition therefore rejects the other writes too.
QCoro::Task<> ClientCloudStore::commit(std::vector<cloud::Write> writes) {
    const cloud::Firestore store = db();
    cloud::WriteBatch batch = store.batch();
    for (const cloud::Write &w : writes) {
        const cloud::DocumentReference ref = store.doc(w.path);
        switch (w.kind) {
            case cloud::Write::Kind::Set:
                // Only a Set looks at the merge flag: with it the listed fields are merged into
                // the document, without it the document is replaced.
                batch.set(ref, w.data, w.merge ? cloud::SetOptions::merge() : cloud::SetOptions{}, w.precondition);
                break;
            case cloud::Write::Kind::Update:
                batch.update(ref, w.data, w.precondition);
                break;
            case cloud::Write::Kind::Delete:
                batch.remove(ref, w.precondition);
                break;
        }
    }
    co_await batch.commit();
}

QCoro::Task<DocSnapshot> ClientCloudStore::get(QString path) {
    const cloud::DocumentSnapshot snap = co_await db().doc(path).get();
    co_return toSnapshot(snap);
}

// onSnapshot is called without a check and must not be empty, unlike onError.
state::Subscription ClientCloudStore::listenDocument(QString path, DocumentListener onSnapshot,
                                                     ListenErrorHandler onError) {
    return ending(db().doc(path).listen([onSnapshot](const cloud::DocumentSnapshot &s) { onSnapshot(toSnapshot(s)); },
                                        passOn(std::move(onError))));
}

state::Subscription ClientCloudStore::listenCollection(QString path, CollectionListener onSnapshot,
                                                       ListenErrorHandler onError) {
    return ending(db().collection(path).listen(
        [onSnapshot](const cloud::QuerySnapshot &s) {
            // The handler gets every document in the snapshot, not just the changed ones, so it
            // can replace its list outright.
            std::vector<DocSnapshot> docs;
            docs.reserve(s.docs().size());
            for (const cloud::DocumentSnapshot &d : s.docs()) docs.push_back(toSnapshot(d));
            onSnapshot(docs);
        },
        passOn(std::move(onError))));
}

QCoro::Task<DocSnapshot> ClientCloudStore::getFrom(QString path, ReadSource source) {
    auto read = db().doc(path).get(sourceOf(source));
    const cloud::DocumentSnapshot snap = co_await read;
    co_return toSnapshot(snap);
}

QCoro::Task<std::vector<DocSnapshot>> ClientCloudStore::query(CollectionQuery query) {
    cloud::Query q = db().collection(query.path);
    // where() returns a new query, so the result is assigned back. Filters add up: a document must
    // match all of them, and with none the whole collection is read.
    for (const DocFilter &f : query.filters) q = q.where(f.field, f.op, f.value);
    auto read = q.get(sourceOf(query.source));
    const cloud::QuerySnapshot snap = co_await read;
    std::vector<DocSnapshot> docs;
    docs.reserve(snap.docs().size());
    for (const cloud::DocumentSnapshot &d : snap.docs()) docs.push_back(toSnapshot(d));
    co_return docs;
}

// An empty account reader answers as if nobody were signed in.
std::optional<QString> ClientCloudStore::currentUserId() {
    return account_ ? account_() : std::nullopt;
}

}  // namespace firebase
