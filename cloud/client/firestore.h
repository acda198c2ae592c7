#pragma once

// The cloud document store as the application sees it.
//
//   auto db = cloud::Firestore::instance();             // set once at start; tests swap it
//   co_await db.collection("restaurants").doc(uid).set(data, cloud::SetOptions::merge());
//   auto snap = co_await db.doc("restaurants/x/bills/y").get();
//   snap.exists(); snap.data(); snap.metadata().fromCache; snap.metadata().hasPendingWrites;
//   auto q = db.collection(path).where("status", cloud::Op::In, QVariantList{...})
//                .orderBy("createdAt", cloud::Desc).limit(50);
//   auto reg = q.listen([](const cloud::QuerySnapshot &s) {...}, [](const cloud::Error &e) {...});
//   reg.remove();
//   auto batch = db.batch(); batch.set(ref, data); batch.update(ref, fields); co_await batch.commit();
//   co_await db.runTransaction([&](cloud::Transaction &t) -> QCoro::Task<void> {
//       auto s = co_await t.get(ref); t.update(ref, {...}); });
//
// Names: `remove()` deletes a document (delete is a keyword); `create()` writes only when the
// document is missing; `cloud::FieldValue` holds the markers (serverTimestamp, deleteField,
// increment, arrayUnion, arrayRemove); `unchangedSince(snapshot)` is the precondition of a
// claim. Every call fails with cloud::Error; a write completes when the server has taken it,
// while it shows at once on this device and stays queued (on disk) through a time-out, a
// lost connection or a restart. Listeners and callbacks run on the event loop.
//
// With GCC 12, keep a task in a named variable before awaiting it inside a try block
// (`auto w = ref.set(d); co_await w;`): that compiler may destroy temporaries of a co_await
// expression twice. A coroutine lambda must outlive its run: never start one from a
// temporary lambda that captures (`[&]() -> QCoro::Task<> {...}()` loses its captures).

#include "cloud/model/protocol.h"
#include "cloud/value/error.h"
#include "cloud/value/field_value.h"
#include "cloud/value/timestamp.h"

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace cloud {

class ClientCore;
class Transport;
class DocumentReference;
class CollectionReference;

struct SnapshotMetadata {
    bool fromCache = false;         // not (yet) confirmed as the server's current state
    bool hasPendingWrites = false;  // shows writes of this device the server has not taken yet
    bool operator==(const SnapshotMetadata &) const = default;
};

// Where a read may answer from: the server when online and the cache otherwise, the server
// only, or the cache only.
enum class Source { Default, Server, Cache };

struct SetOptions {
    bool mergeMaps = false;
    static SetOptions merge() { return {true}; }
};

class DocumentSnapshot {
public:
    DocumentSnapshot() = default;

    QString id() const;
    const QString &path() const { return path_; }
    DocumentReference reference() const;
    bool exists() const { return exists_; }
    // The fields (empty when the document does not exist).
    const QVariantMap &data() const { return data_; }
    // A field by dotted path; an invalid QVariant when missing (a stored null is a null QVariant).
    QVariant get(const QString &field) const;
    bool contains(const QString &field) const;
    const SnapshotMetadata &metadata() const { return metadata_; }
    Timestamp createTime() const { return createTime_; }
    Timestamp updateTime() const { return updateTime_; }
    // The server's revision of the document this snapshot shows (0 when never confirmed).
    qint64 version() const { return version_; }

private:
    friend class ClientCore;
    // Not owning: a listener's last result keeps its snapshots to hand on, and they would keep
    // the client alive through it. A reference made once the client is closed fails unavailable.
    std::weak_ptr<ClientCore> core_;
    QString path_;
    bool exists_ = false;
    QVariantMap data_;
    SnapshotMetadata metadata_;
    qint64 version_ = 0;
    Timestamp createTime_;
    Timestamp updateTime_;
};

// The precondition of a claim: the document must still be as `snapshot` saw it (or still missing).
Precondition unchangedSince(const DocumentSnapshot &snapshot);

struct DocumentChange {
    enum class Type { Added, Modified, Removed };
    Type type = Type::Added;
    DocumentSnapshot doc;
    int oldIndex = -1;  // -1 for added
    int newIndex = -1;  // -1 for removed
};

class QuerySnapshot {
public:
    const std::vector<DocumentSnapshot> &docs() const;
    std::size_t size() const { return docs().size(); }
    bool empty() const { return docs().empty(); }
    // Against the previous snapshot of the same listener (all added for the first, and for a get).
    const std::vector<DocumentChange> &docChanges() const { return changes_; }
    const SnapshotMetadata &metadata() const { return metadata_; }

private:
    friend class ClientCore;
    // Shared with the listener's target and the snapshots after it while none of them changes
    // it: a result of hundreds of documents is not copied for every change heard.
    std::shared_ptr<const std::vector<DocumentSnapshot>> docs_;
    std::vector<DocumentChange> changes_;
    SnapshotMetadata metadata_;
};

using ErrorCallback = std::function<void(const Error &)>;

// Ends a listener; removing twice, or after the listener failed, does nothing.
class ListenerRegistration {
public:
    ListenerRegistration() = default;
    void remove();
    bool isActive() const;

private:
    friend class Query;
    friend class DocumentReference;
    std::weak_ptr<ClientCore> core_;
    qint64 id_ = 0;
};

class Query {
public:
    Query where(const QString &field, Op op, const QVariant &value) const;
    Query orderBy(const QString &field, Direction direction = Asc) const;
    Query limit(qint64 n) const;
    Query limitToLast(qint64 n) const;
    // Answers carry only these fields (a read, not a listen). The server sends what it holds,
    // not kept in the cache; with writes of this device still queued for the collection, or
    // without the server, the query is answered whole on the device and cut down to the fields.
    Query select(const QStringList &fields) const;
    // Cursors by the values of the order fields, or by a document of the result.
    Query startAt(const QVariantList &values) const { return withCursor(values, true, true); }
    Query startAfter(const QVariantList &values) const { return withCursor(values, true, false); }
    Query endAt(const QVariantList &values) const { return withCursor(values, false, true); }
    Query endBefore(const QVariantList &values) const { return withCursor(values, false, false); }
    Query startAt(const DocumentSnapshot &doc) const { return withCursor(cursorValues(doc), true, true); }
    Query startAfter(const DocumentSnapshot &doc) const { return withCursor(cursorValues(doc), true, false); }
    Query endAt(const DocumentSnapshot &doc) const { return withCursor(cursorValues(doc), false, true); }
    Query endBefore(const DocumentSnapshot &doc) const { return withCursor(cursorValues(doc), false, false); }

    QCoro::Task<QuerySnapshot> get(Source source = Source::Default) const;
    // Number of matching documents, from the server.
    QCoro::Task<qint64> count() const;
    ListenerRegistration listen(std::function<void(const QuerySnapshot &)> onNext, ErrorCallback onError = {}) const;

    const QuerySpec &querySpec() const { return spec_; }

protected:
    Query(std::shared_ptr<ClientCore> core, QuerySpec target, std::optional<Error> invalid);
    Query withCursor(const QVariantList &values, bool start, bool inclusive) const;
    QVariantList cursorValues(const DocumentSnapshot &doc) const;
    Query withError(const Error &e) const;

    std::shared_ptr<ClientCore> core_;
    QuerySpec spec_;
    std::optional<Error> invalid_;  // a bad argument met while building; reported by get and listen

    friend class Firestore;
};

class CollectionReference : public Query {
public:
    QString id() const { return spec_.collectionId; }
    QString path() const { return spec_.collectionPath(); }
    // A new document with an automatic id, or the named one.
    DocumentReference doc() const;
    DocumentReference doc(const QString &id) const;
    // Writes a new document with an automatic id; completes when the server has it.
    QCoro::Task<DocumentReference> add(const QVariantMap &data) const;

private:
    friend class Firestore;
    friend class DocumentReference;
    CollectionReference(std::shared_ptr<ClientCore> core, const QString &path);
};

class DocumentReference {
public:
    DocumentReference() = default;
    QString id() const;
    const QString &path() const { return path_; }
    CollectionReference parent() const;
    CollectionReference collection(const QString &relativePath) const;

    QCoro::Task<DocumentSnapshot> get(Source source = Source::Default) const;
    QCoro::Task<void> set(const QVariantMap &data, SetOptions options = {}, Precondition pre = {}) const;
    // Changes fields (dotted paths reach into maps); fails with not-found when the document is missing.
    QCoro::Task<void> update(const QVariantMap &fields, Precondition pre = {}) const;
    // Writes only when the document does not exist yet (else already-exists).
    QCoro::Task<void> create(const QVariantMap &data) const;
    QCoro::Task<void> remove(Precondition pre = {}) const;
    ListenerRegistration listen(std::function<void(const DocumentSnapshot &)> onNext, ErrorCallback onError = {}) const;

    bool operator==(const DocumentReference &o) const { return path_ == o.path_; }

private:
    friend class Firestore;
    friend class CollectionReference;
    friend class DocumentSnapshot;
    friend class WriteBatch;
    friend class Transaction;
    DocumentReference(std::shared_ptr<ClientCore> core, const QString &path);

    std::shared_ptr<ClientCore> core_;
    QString path_;
    std::optional<Error> invalid_;
};

// Writes applied all together or not at all.
class WriteBatch {
public:
    WriteBatch &set(const DocumentReference &ref, const QVariantMap &data, SetOptions options = {},
                    Precondition pre = {});
    WriteBatch &update(const DocumentReference &ref, const QVariantMap &fields, Precondition pre = {});
    WriteBatch &create(const DocumentReference &ref, const QVariantMap &data);
    WriteBatch &remove(const DocumentReference &ref, Precondition pre = {});
    QCoro::Task<void> commit() const;

private:
    friend class Firestore;
    explicit WriteBatch(std::shared_ptr<ClientCore> core) : core_(std::move(core)) {}
    void add(const DocumentReference &ref, Write w);

    std::shared_ptr<ClientCore> core_;
    std::vector<Write> writes_;
    std::optional<Error> invalid_;
};

// Reads from the server, then writes that apply only if nothing read has changed meanwhile.
class Transaction {
public:
    QCoro::Task<DocumentSnapshot> get(const DocumentReference &ref);
    Transaction &set(const DocumentReference &ref, const QVariantMap &data, SetOptions options = {});
    Transaction &update(const DocumentReference &ref, const QVariantMap &fields);
    Transaction &remove(const DocumentReference &ref);

private:
    friend class ClientCore;
    explicit Transaction(std::shared_ptr<ClientCore> core) : core_(std::move(core)) {}
    void add(const DocumentReference &ref, Write w);

    std::shared_ptr<ClientCore> core_;
    std::map<QString, Precondition> reads_;  // what each read saw
    std::vector<Write> writes_;
    std::optional<Error> invalid_;
};

class Firestore {
public:
    // The application's store; before setInstance, one whose every call fails with unavailable.
    static Firestore instance();
    static void setInstance(const Firestore &db);

    // A client over `transport`, keeping its cache and queue in `dataFolder` (in memory when empty).
    // Fails with internal when the folder's store cannot be opened.
    static Firestore connect(std::shared_ptr<Transport> transport, const QString &dataFolder = {});
    // The cloud could not be started: every call fails at once with unavailable naming `reason`.
    static Firestore notStarted(const QString &reason);

    bool isStarted() const;
    // Writes of this device the server has not taken yet (queued, also from before a restart).
    int unsentWriteCount() const;
    CollectionReference collection(const QString &path) const;
    DocumentReference doc(const QString &path) const;
    Query collectionGroup(const QString &collectionId) const;
    WriteBatch batch() const { return WriteBatch(core_); }

    // Runs `body` (reads first, then writes) and commits it; runs it again, up to
    // `maxAttempts` times, when a document it read changed before the commit (then aborted).
    QCoro::Task<void> runTransaction(std::function<QCoro::Task<void>(Transaction &)> body, int maxAttempts = 5) const;
    template <typename T>
    QCoro::Task<T> runTransaction(std::function<QCoro::Task<T>(Transaction &)> body, int maxAttempts = 5) const {
        auto result = std::make_shared<std::optional<T>>();
        std::function<QCoro::Task<void>(Transaction &)> keepResult = [body,
                                                                      result](Transaction &t) -> QCoro::Task<void> {
            auto run = body(t);
            *result = co_await run;
        };
        auto all = runTransaction(std::move(keepResult), maxAttempts);
        co_await all;
        co_return std::move(**result);
    }

private:
    explicit Firestore(std::shared_ptr<ClientCore> core) : core_(std::move(core)) {}
    std::shared_ptr<ClientCore> core_;
};

}  // namespace cloud
