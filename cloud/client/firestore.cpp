/*
 * Turns the calls of an application into work for a shared ClientCore and holds no documents of
 * its own beyond the snapshots it hands out. Queries and references are values: each building step
 * returns a changed copy. A bad path, field or value does not throw there but is kept as the first
 * error, and comes out when the query or reference is read, written or listened to. Batches and
 * transactions gather writes the same way. A batch passes them on at commit, while a transaction
 * also notes the version of each document it read, and all its reads must come before its writes.
 */
#include "cloud/client/firestore.h"

#include "cloud/client/client_core.h"
#include "cloud/value/path.h"
#include "cloud/value/value.h"

namespace cloud {

namespace {

// Holds the one client that Firestore::instance() hands out. It starts empty, and being local to
// the function it exists by the time of its first use.
std::shared_ptr<ClientCore> &installed() {
    static std::shared_ptr<ClientCore> core;
    return core;
}

// Puts the error into the task, so callers meet it where they await and not at the call itself.
template <typename T>
QCoro::Task<T> failWith(const Error &e) {
    return failedTask<T>(std::make_exception_ptr(e));
}

}  // namespace

// ---- snapshots ----

QString DocumentSnapshot::id() const {
    return paths::lastSegment(path_);
}

// A snapshot holds its client weakly and may outlive it. The reference then gets a disabled client
// instead of a null pointer, so it can still be used and carries the reason.
DocumentReference DocumentSnapshot::reference() const {
    std::shared_ptr<ClientCore> core = core_.lock();
    if (!core) core = ClientCore::disabled(QStringLiteral("the cloud client this document was read through is closed"));
    return DocumentReference(std::move(core), path_);
}

// A snapshot that was never filled has no list and gives a shared empty one. Otherwise the
// reference is to the snapshot's own list, so it must not be used after the snapshot is gone.
const std::vector<DocumentSnapshot> &QuerySnapshot::docs() const {
    static const std::vector<DocumentSnapshot> none;
    return docs_ ? *docs_ : none;
}

// A missing field and a malformed field path both give an invalid QVariant; contains() tells
// whether the field is there.
QVariant DocumentSnapshot::get(const QString &field) const {
    try {
        const QVariant *v = lookupField(data_, FieldPath::parse(field));
        return v ? *v : QVariant();
    } catch (const Error &) {
        return QVariant();
    }
}

bool DocumentSnapshot::contains(const QString &field) const {
    try {
        return lookupField(data_, FieldPath::parse(field)) != nullptr;
    } catch (const Error &) {
        return false;
    }
}

// Builds the condition for a write that must not overwrite a later change. A snapshot at version 7
// asks for version 7; a missing document, or one without a version above 0, asks that there be
// none.
Precondition unchangedSince(const DocumentSnapshot &snapshot) {
    if (snapshot.exists() && snapshot.version() > 0) return Precondition::atVersion(snapshot.version());
    return Precondition::missing();
}

// Letting go of the client makes a second call do nothing.
void ListenerRegistration::remove() {
    if (auto core = core_.lock()) core->removeListener(id_);
    core_.reset();
}

// Also false once the client is gone, or after the listener was ended by an error and so removed
// by the client.
bool ListenerRegistration::isActive() const {
    auto core = core_.lock();
    return core && core->hasListener(id_);
}

// ---- queries ----

Query::Query(std::shared_ptr<ClientCore> core, QuerySpec target, std::optional<Error> invalid)
    : core_(std::move(core)), spec_(std::move(target)), invalid_(std::move(invalid)) {}

// Keeps the first error of a chain, as later ones may only follow from it.
Query Query::withError(const Error &e) const {
    Query q = *this;
    if (!q.invalid_) q.invalid_ = e;
    return q;
}

// Filters add up over repeated calls. The field is parsed and the value normalized here, so a bad
// one is noted at the step that brought it in.
Query Query::where(const QString &field, Op op, const QVariant &value) const {
    try {
        Query q = *this;
        q.spec_.filters.push_back({FieldPath::parse(field), op, normalizeValue(value, field, false)});
        return q;
    } catch (const Error &e) {
        return withError(e);
    }
}

// Each call appends, so the first order given is the leading one and later ones break its ties.
Query Query::orderBy(const QString &field, Direction direction) const {
    try {
        Query q = *this;
        q.spec_.orders.push_back({FieldPath::parse(field), direction});
        return q;
    } catch (const Error &e) {
        return withError(e);
    }
}

// Shares its number with limitToLast, so of the two the one called last counts.
Query Query::limit(qint64 n) const {
    Query q = *this;
    q.spec_.limit = n;
    q.spec_.limitToLast = false;
    return q;
}

Query Query::select(const QStringList &fields) const {
    try {
        Query q = *this;
        // Begins a new list, so a second select replaces the first. An empty list still counts as
        // a selection, unlike never calling select.
        q.spec_.select.emplace();
        for (const QString &f : fields) q.spec_.select->push_back(FieldPath::parse(f));
        return q;
    } catch (const Error &e) {
        return withError(e);
    }
}

Query Query::limitToLast(qint64 n) const {
    Query q = *this;
    q.spec_.limit = n;
    q.spec_.limitToLast = true;
    return q;
}

// Sets one end of the range, replacing an earlier cursor at that end. Values are matched to the
// orders by position, so their sequence has to be kept.
Query Query::withCursor(const QVariantList &values, bool start, bool inclusive) const {
    try {
        Query q = *this;
        QVariantList normalized;
        for (const auto &v : values) normalized.append(normalizeValue(v, QStringLiteral("cursor"), false));
        (start ? q.spec_.startAt : q.spec_.endAt) = Cursor{normalized, inclusive};
        return q;
    } catch (const Error &e) {
        return withError(e);
    }
}

// Reads a document's place in the query's effective order, for use as a cursor. Ordered by a, then
// b, then the document id, a document without b gives only the value of a. The loop stops there
// because skipping b would put the id in b's position. A missing document gives an empty list.
QVariantList Query::cursorValues(const DocumentSnapshot &doc) const {
    QVariantList values;
    if (!doc.exists()) return values;
    for (const auto &o : effectiveOrder(spec_)) {
        if (o.field.isDocumentId()) {
            values.append(doc.path());
        } else {
            const QVariant *v = lookupField(doc.data(), o.field);
            if (!v) break;  // the document cannot stand in this order; the cursor keeps the fields it has
            values.append(*v);
        }
    }
    return values;
}

QCoro::Task<QuerySnapshot> Query::get(Source source) const {
    if (invalid_) return failWith<QuerySnapshot>(*invalid_);
    return ClientCore::getQuery(core_, spec_, source);
}

QCoro::Task<qint64> Query::count() const {
    if (invalid_) return failWith<qint64>(*invalid_);
    return ClientCore::count(core_, spec_);
}

// An invalid query returns a registration without a client, which is never active and can be
// removed without effect. The error is still sent in a later turn, as with a listen the client
// refuses.
ListenerRegistration Query::listen(std::function<void(const QuerySnapshot &)> onNext, ErrorCallback onError) const {
    ListenerRegistration reg;
    if (invalid_) {
        if (onError) postToEventLoop([onError, e = *invalid_]() { onError(e); });
        return reg;
    }
    reg.core_ = core_;
    reg.id_ = core_->listenQuery(spec_, std::move(onNext), std::move(onError));
    return reg;
}

// ---- references ----

namespace {

// Splits a checked path: users/u1/posts gives the parent users/u1 and the collection posts. On a
// bad path the error goes into invalid, with a filler id so that the collection id is not empty.
QuerySpec collectionSpec(const QString &path, std::optional<Error> &invalid) {
    QuerySpec target;
    try {
        const QString p = paths::checkCollection(path);
        target.parentPath = paths::parentOf(p);
        target.collectionId = paths::lastSegment(p);
    } catch (const Error &e) {
        invalid = e;
        target.collectionId = QStringLiteral("invalid");
    }
    return target;
}

}  // namespace

CollectionReference::CollectionReference(std::shared_ptr<ClientCore> core, const QString &path)
    : Query(std::move(core), {}, std::nullopt) {
    // Done in the body because it writes into invalid_, a member of the base that has to be built
    // first.
    spec_ = collectionSpec(path, invalid_);
}

// The id is made here, so the reference and its path are known before anything is written.
DocumentReference CollectionReference::doc() const {
    return doc(paths::autoId());
}

DocumentReference CollectionReference::doc(const QString &id) const {
    DocumentReference ref(core_, paths::join(path(), id));
    // The collection's own error replaces what the joined path may have raised, so the caller sees
    // the cause and not its result.
    if (invalid_) ref.invalid_ = invalid_;
    return ref;
}

// The lambda captures nothing: a coroutine's captures would be gone with the lambda while it
// waits, whereas its parameters live in its frame. The write has already been handed to the client
// when the waiting starts.
QCoro::Task<DocumentReference> CollectionReference::add(const QVariantMap &data) const {
    DocumentReference ref = doc();
    return [](QCoro::Task<void> written, DocumentReference ref) -> QCoro::Task<DocumentReference> {
        co_await std::move(written);
        co_return ref;
    }(ref.set(data), ref);
}

DocumentReference::DocumentReference(std::shared_ptr<ClientCore> core, const QString &path) : core_(std::move(core)) {
    try {
        path_ = paths::checkDocument(path);
    } catch (const Error &e) {
        // The path is kept as given, so path() still shows what was asked for.
        path_ = path;
        invalid_ = e;
    }
}

QString DocumentReference::id() const {
    return paths::lastSegment(path_);
}

// For users/u1 this is users, and for users/u1/posts/p1 it is users/u1/posts.
CollectionReference DocumentReference::parent() const {
    return CollectionReference(core_, paths::parentOf(path_));
}

CollectionReference DocumentReference::collection(const QString &relativePath) const {
    return CollectionReference(core_, paths::join(path_, relativePath));
}

QCoro::Task<DocumentSnapshot> DocumentReference::get(Source source) const {
    if (invalid_) return failWith<DocumentSnapshot>(*invalid_);
    return ClientCore::getDocument(core_, path_, source);
}

// Goes to the client as a list of one, the same way a batch does. mergeMaps goes along in the
// write and is not acted on here.
QCoro::Task<void> DocumentReference::set(const QVariantMap &data, SetOptions options, Precondition pre) const {
    if (invalid_) return failWith<void>(*invalid_);
    return core_->write({Write{Write::Kind::Set, path_, data, options.mergeMaps, pre}});
}

QCoro::Task<void> DocumentReference::update(const QVariantMap &fields, Precondition pre) const {
    if (invalid_) return failWith<void>(*invalid_);
    return core_->write({Write{Write::Kind::Update, path_, fields, false, pre}});
}

// A plain set on the condition that the document is missing; that condition is all that tells it
// from set().
QCoro::Task<void> DocumentReference::create(const QVariantMap &data) const {
    if (invalid_) return failWith<void>(*invalid_);
    return core_->write({Write{Write::Kind::Set, path_, data, false, Precondition::missing()}});
}

QCoro::Task<void> DocumentReference::remove(Precondition pre) const {
    if (invalid_) return failWith<void>(*invalid_);
    return core_->write({Write{Write::Kind::Delete, path_, {}, false, pre}});
}

ListenerRegistration DocumentReference::listen(std::function<void(const DocumentSnapshot &)> onNext,
                                               ErrorCallback onError) const {
    ListenerRegistration reg;
    if (invalid_) {
        if (onError) postToEventLoop([onError, e = *invalid_]() { onError(e); });
        return reg;
    }
    reg.core_ = core_;
    reg.id_ = core_->listenDocument(path_, std::move(onNext), std::move(onError));
    return reg;
}

// ---- batches and transactions ----

void WriteBatch::add(const DocumentReference &ref, Write w) {
    // The write is added even for a bad reference, as the kept error makes commit fail before any
    // write of the batch is passed on.
    if (ref.invalid_ && !invalid_) invalid_ = ref.invalid_;
    writes_.push_back(std::move(w));
}

WriteBatch &WriteBatch::set(const DocumentReference &ref, const QVariantMap &data, SetOptions options,
                            Precondition pre) {
    add(ref, Write{Write::Kind::Set, ref.path(), data, options.mergeMaps, pre});
    return *this;
}

WriteBatch &WriteBatch::update(const DocumentReference &ref, const QVariantMap &fields, Precondition pre) {
    add(ref, Write{Write::Kind::Update, ref.path(), fields, false, pre});
    return *this;
}

WriteBatch &WriteBatch::create(const DocumentReference &ref, const QVariantMap &data) {
    add(ref, Write{Write::Kind::Set, ref.path(), data, false, Precondition::missing()});
    return *this;
}

WriteBatch &WriteBatch::remove(const DocumentReference &ref, Precondition pre) {
    add(ref, Write{Write::Kind::Delete, ref.path(), {}, false, pre});
    return *this;
}

// Passes on a copy and leaves the batch as it was, so a second commit sends the same writes again.
QCoro::Task<void> WriteBatch::commit() const {
    if (invalid_) return failWith<void>(*invalid_);
    return core_->write(writes_);
}

void Transaction::add(const DocumentReference &ref, Write w) {
    if (ref.invalid_ && !invalid_) invalid_ = ref.invalid_;
    writes_.push_back(std::move(w));
}

// Refuses a read once a write was added. Each read leaves a precondition under its path: version 7
// if it found the document at 7, or missing if there was none. Reading the same document again
// replaces the earlier one.
QCoro::Task<DocumentSnapshot> Transaction::get(const DocumentReference &ref) {
    if (!writes_.empty())
        return failWith<DocumentSnapshot>(Error(ErrorCode::InvalidArgument, QStringLiteral("read after a write")));
    if (ref.invalid_) return failWith<DocumentSnapshot>(*ref.invalid_);
    auto *reads = &reads_;  // the transaction outlives the body that awaits this read
    return [](QCoro::Task<DocumentSnapshot> read,
              std::map<QString, Precondition> *reads) -> QCoro::Task<DocumentSnapshot> {
        DocumentSnapshot s = co_await std::move(read);
        (*reads)[s.path()] = s.exists() ? Precondition::atVersion(s.version()) : Precondition::missing();
        co_return s;
    }(ClientCore::readForTransaction(core_, ref.path()), reads);
}

Transaction &Transaction::set(const DocumentReference &ref, const QVariantMap &data, SetOptions options) {
    // Writes of a transaction carry no condition of their own; what they depend on stands in
    // reads_, from the documents read before.
    add(ref, Write{Write::Kind::Set, ref.path(), data, options.mergeMaps, {}});
    return *this;
}

Transaction &Transaction::update(const DocumentReference &ref, const QVariantMap &fields) {
    add(ref, Write{Write::Kind::Update, ref.path(), fields, false, {}});
    return *this;
}

Transaction &Transaction::remove(const DocumentReference &ref) {
    add(ref, Write{Write::Kind::Delete, ref.path(), {}, false, {}});
    return *this;
}

// ---- the store ----

Firestore Firestore::instance() {
    // Never returns a store without a client. If none was set, a disabled one is installed and
    // stays until setInstance replaces it.
    auto &core = installed();
    if (!core) core = ClientCore::disabled(QStringLiteral("the cloud was never initialised"));
    return Firestore(core);
}

// Changes only what later calls of instance() return. Handles given out before keep the client
// they were made with.
void Firestore::setInstance(const Firestore &db) {
    installed() = db.core_;
}

Firestore Firestore::connect(std::shared_ptr<Transport> transport, const QString &dataFolder) {
    return Firestore(ClientCore::create(std::move(transport), dataFolder));
}

Firestore Firestore::notStarted(const QString &reason) {
    return Firestore(ClientCore::disabled(reason));
}

bool Firestore::isStarted() const {
    return core_->isStarted();
}

int Firestore::unsentWriteCount() const {
    return core_->unsentWriteCount();
}

CollectionReference Firestore::collection(const QString &path) const {
    return CollectionReference(core_, path);
}

DocumentReference Firestore::doc(const QString &path) const {
    return DocumentReference(core_, path);
}

// The parent path stays empty, as a group is named by its id alone: posts will do, while
// users/u1/posts or an empty id is an error, reported when the query is run or listened to.
Query Firestore::collectionGroup(const QString &collectionId) const {
    QuerySpec target;
    target.collectionId = collectionId;
    target.collectionGroup = true;
    std::optional<Error> invalid;
    if (collectionId.isEmpty() || collectionId.contains(QLatin1Char('/')))
        invalid = Error(ErrorCode::InvalidArgument, QStringLiteral("bad collection id \"%1\"").arg(collectionId));
    return Query(core_, target, invalid);
}

QCoro::Task<void> Firestore::runTransaction(std::function<QCoro::Task<void>(Transaction &)> body,
                                            int maxAttempts) const {
    return ClientCore::runTransaction(core_, std::move(body), maxAttempts);
}

}  // namespace cloud
