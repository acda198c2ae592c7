/*
 * Merges what the server said with what this device wrote and keeps the two apart until the server
 * answers. Server states enter the cache through absorb; local writes go to the store, then to the
 * queue, and localDocument replays them over the cache for each read. flushLoop sends the queue
 * one batch at a time, and acknowledge or reject takes the answered batch off the front.
 * Transactions bypass the queue: they read from the server and commit directly, with what they
 * read as preconditions.
 */
#include "cloud/client/client_core.h"

#include "cloud/value/path.h"
#include "cloud/value/value.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"

#include <QRandomGenerator>

#include <algorithm>

// Coroutines here keep every task they await in a named variable: GCC 12 may destroy a
// temporary of a co_await expression twice.

namespace cloud {

namespace {

constexpr int kRetryDelayMs = 2000;
constexpr int kLongestRetryDelayMs = 30'000;

// How long the queue waits before it sends its front batch again, after `refusals` refusals in a
// row (the last with `hintMs`, 0: none): the server's hint when it gave one, else the usual delay,
// doubled for each refusal after the first. A server shedding load hints many devices alike at
// once: each waits up to a quarter more, so they do not all come back in the same instant.
int retryDelayMs(int refusals, int hintMs) {
    const qint64 base = hintMs > 0 ? hintMs : kRetryDelayMs;
    // Without a hint, refusals 1 to 5 give 2000, 4000, 8000, 16000 and 30000 ms, the last cut from
    // 32000. The clamp bounds the shift before the cap applies.
    const qint64 delay = std::min<qint64>(kLongestRetryDelayMs, base << std::clamp(refusals - 1, 0, 10));
    if (hintMs <= 0) return int(delay);
    // The random part comes on top of the cap: a hint of 4000 at the first refusal gives 4000 to
    // 5000 ms, and a capped delay can reach 37500.
    return int(delay + QRandomGenerator::global()->bounded(delay / 4 + 1));
}

// Decides the fate of a refused batch: true keeps it at the front of the queue for another
// attempt, and a code not listed here makes flushLoop drop it for good. Transactions use their
// own, shorter list.
bool isRetryable(ErrorCode code) {
    switch (code) {
        case ErrorCode::Unavailable:
        case ErrorCode::DeadlineExceeded:
        case ErrorCode::Internal:
        case ErrorCode::Unauthenticated:
        case ErrorCode::Aborted:
            return true;
        default:
            return false;
    }
}

void logError(const QString &what, const std::exception &e) {
    logLine(QStringLiteral("[cloud] %1: %2").arg(what, QString::fromUtf8(e.what())));
}

}  // namespace

// Restores the cache and the queue before the connection handler is set and the first flush
// starts, so neither meets a half-loaded client. kickFlush needs shared_from_this, which works
// only once a shared_ptr owns the object; that is why this work is not done in the constructor.
std::shared_ptr<ClientCore> ClientCore::create(std::shared_ptr<Transport> transport, const QString &dataFolder) {
    std::shared_ptr<ClientCore> core(new ClientCore());
    core->transport_ = std::move(transport);
    if (dataFolder.isEmpty()) {
        // Nothing outlives the process: the cache and the queue held here are all there is.
        core->clientId_ = ids::newUuid();
    } else {
        core->store_ = std::make_unique<LocalStore>(dataFolder);
        core->clientId_ = core->store_->clientId();
        for (auto &d : core->store_->loadDocuments()) {
            core->indexPath(d.path);
            core->cache_.emplace(d.path, std::move(d));
        }
        for (auto &b : core->store_->loadBatches()) {
            for (const auto &w : b.writes) {
                // Counts writes, not batches: a batch writing one document twice adds 2. dropFront
                // subtracts in the same way, so the two must stay in step.
                core->queuedPaths_[w.path]++;
                core->indexPath(w.path);
            }
            core->queue_.push_back(Batch{b.id, std::move(b.writes), nullptr});
        }
        core->nextBatchId_ = core->store_->nextBatchId();
    }
    // The core owns the transport, so a handler holding a strong pointer would form a cycle and
    // keep both alive.
    std::weak_ptr<ClientCore> weak = core;
    core->transport_->setConnectionHandler([weak](bool online) {
        if (auto self = weak.lock()) self->onConnection(online);
    });
    core->kickFlush();
    return core;
}

// transport_ stays null here, so public operations must call requireStarted before they use it.
std::shared_ptr<ClientCore> ClientCore::disabled(const QString &reason) {
    std::shared_ptr<ClientCore> core(new ClientCore());
    core->disabled_ = true;
    core->disabledReason_ = reason;
    return core;
}

// The handler is cleared first so that no connection change arrives during teardown. Waiting
// writers get an error, but their batches are not removed from the store, so create can load them
// again.
ClientCore::~ClientCore() {
    if (transport_) {
        transport_->setConnectionHandler({});
        for (const auto &t : std::as_const(targets_))
            if (t->remoteId) transport_->unlisten(t->remoteId);
    }
    const Error closed(ErrorCode::Unavailable, QStringLiteral("the cloud client was closed; the write stays queued"));
    for (auto &b : queue_)
        if (b.done) b.done->fail(std::make_exception_ptr(closed));
}

void ClientCore::requireStarted() const {
    if (disabled_)
        throw Error(ErrorCode::Unavailable,
                    QStringLiteral("the cloud backend was not started: %1").arg(disabledReason_));
}

// ---- what this device sees ----

ClientCore::Known ClientCore::localDocument(const QString &path) const {
    // Starts from the cached state and applies the queued writes in queue order, so a later write
    // builds on the result of an earlier one. A result that is known but has no doc means the
    // document is known to be missing, which callers treat differently from unknown.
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
                // known is left alone too: a lone update to an uncached document does not make it
                // readable from the cache.
                if (w.kind == Write::Kind::Update && !data) continue;  // nothing known to update
                data = applyWrite(w, data, std::nullopt);
                k.known = true;
            }
        }
    }
    if (data) {
        // The base may be a cached deletion or the empty default that a local write has just
        // filled. Its version and times stay those of the cache, as the server has assigned no new
        // ones.
        base.exists = true;
        base.data = std::move(*data);
        k.doc = LocalDocument{std::move(base), pending};
    }
    return k;
}

QuerySnapshot ClientCore::allAdded(std::vector<DocumentSnapshot> docs, SnapshotMetadata meta) {
    QuerySnapshot snap;
    snap.changes_.reserve(docs.size());
    // The new index is the number of changes already stored, so two documents get 0 and 1; -1 says
    // there was no earlier position. The changes are copied before docs is moved away.
    for (const DocumentSnapshot &d : docs)
        snap.changes_.push_back({DocumentChange::Type::Added, d, -1, int(snap.changes_.size())});
    snap.docs_ = std::make_shared<const std::vector<DocumentSnapshot>>(std::move(docs));
    snap.metadata_ = meta;
    return snap;
}

DocumentSnapshot ClientCore::snapshotOf(const QString &path, const std::optional<LocalDocument> &doc, bool fromCache) {
    DocumentSnapshot s;
    s.core_ = weak_from_this();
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
        // A missing document still reports the version of its cached deletion, if there is one.
        s.version_ = it->second.version;
    }
    return s;
}

// Files a document such as rooms/r1/messages/m1 under collection rooms/r1/messages and under group
// messages. A path may belong to a deleted document, so readers must still ask localDocument.
void ClientCore::indexPath(const QString &path) {
    const QString parent = paths::parentOf(path);
    pathsByCollection_[parent].insert(path);
    pathsByGroup_[paths::lastSegment(parent)].insert(path);
}

// Returns null when nothing is known in that scope. The pointer leads into the hash, and a later
// indexPath can invalidate it, so do not hold it across an absorb, a write or a co_await.
const QSet<QString> *ClientCore::knownPathsOf(const QuerySpec &q) const {
    const auto &index = q.collectionGroup ? pathsByGroup_ : pathsByCollection_;
    auto it = index.constFind(q.collectionGroup ? q.collectionId : q.collectionPath());
    return it == index.constEnd() ? nullptr : &*it;
}

// With version 7 cached, an incoming 5 or 7 is skipped and 8 is taken. Deletions are cached too,
// without data, so that a late older answer cannot bring the document back. touch runs after the
// whole list is in, so no listener is evaluated against half of it.
QSet<QString> ClientCore::absorb(const std::vector<RemoteDocument> &docs) {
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
            // The memory cache already holds the new states, so a failed save costs only their
            // copy on disk and must not fail the read that brought them.
            logError(QStringLiteral("cache write failed"), e);
        }
    }
    touch(paths);
    return paths;
}

// ---- reads ----

QCoro::Task<DocumentSnapshot> ClientCore::getDocument(std::shared_ptr<ClientCore> self, QString path, Source source) {
    // self is a by-value parameter, here and in the other static coroutines, so the coroutine
    // frame keeps the client alive while it is suspended.
    self->requireStarted();
    path = paths::checkDocument(path);
    if (source == Source::Server || (source == Source::Default && self->transport_->isOnline())) {
        try {
            auto reply = self->transport_->getDocument(path);
            const RemoteDocument remote = co_await reply;
            self->absorb({remote});
            // Reads back through localDocument instead of returning the reply, so queued writes
            // show on top and a newer cached version wins over a late answer.
            co_return self->snapshotOf(path, self->localDocument(path).doc, false);
        } catch (const Error &e) {
            // Only a default read that finds the server unavailable goes on to the cache; other
            // errors, such as a denied read, reach the caller.
            if (source == Source::Server || e.code() != ErrorCode::Unavailable) throw;
        }
    }
    Known k = self->localDocument(path);
    // A document known to be missing does not throw: it yields a snapshot that does not exist.
    if (!k.known)
        throw Error(ErrorCode::Unavailable,
                    source == Source::Cache ? QStringLiteral("%1 is not in the cache").arg(path)
                                            : QStringLiteral("the client is offline and %1 is not cached").arg(path));
    co_return self->snapshotOf(path, k.doc, true);
}

bool ClientCore::queuesWritesIn(const QuerySpec &q) const {
    for (auto it = queuedPaths_.constBegin(); it != queuedPaths_.constEnd(); ++it)
        if (inScope(q, it.key())) return true;
    return false;
}

QCoro::Task<QuerySnapshot> ClientCore::getQuery(std::shared_ptr<ClientCore> self, QuerySpec query, Source source) {
    self->requireStarted();
    checkQuery(query);
    // The projection is taken off the query because the cache and the matching need whole
    // documents; it is applied to the results at the end.
    const std::optional<std::vector<FieldPath>> select = std::move(query.select);
    query.select.reset();
    // Queued writes in scope rule out the server's projection, since a local write has to be
    // applied to, and matched against, the full data.
    if (select && !self->queuesWritesIn(query) &&
        (source == Source::Server || (source == Source::Default && self->transport_->isOnline()))) {
        // The server's projection, as it stands: partial documents never reach the cache.
        QuerySpec asked = query;
        asked.select = select;
        try {
            auto reply = self->transport_->runQuery(asked);
            const QueryResult result = co_await reply;
            std::vector<DocumentSnapshot> docs;
            for (const auto &d : result.documents) docs.push_back(self->snapshotOf(d.path, LocalDocument{d, false}, false));
            co_return allAdded(std::move(docs), {});
        } catch (const Error &e) {
            if (source == Source::Server || e.code() != ErrorCode::Unavailable) throw;
            // Keeps the code below from asking the server a second time in the same call.
            source = Source::Cache;
        }
    }
    QueryView view(query);
    Target answer;  // what the server answered, judged like a listener's target
    if (source == Source::Server || (source == Source::Default && self->transport_->isOnline())) {
        try {
            auto reply = self->transport_->runQuery(query);
            const QueryResult result = co_await reply;
            self->absorb(result.documents);
            answer.current = true;
            answer.what.query = query;
            answer.reflect(result.version, result.documents);
            for (const auto &d : result.documents) answer.members.insert(d.path);
        } catch (const Error &e) {
            if (source == Source::Server || e.code() != ErrorCode::Unavailable) throw;
        }
    }
    // Walks all known paths in scope, not just the server's documents, so that a document that
    // matches only through a queued write is included and one that no longer matches is left out.
    if (const QSet<QString> *known = self->knownPathsOf(query)) {
        for (const auto &path : *known) {
            if (!self->candidate(answer, path)) continue;
            Known k = self->localDocument(path);
            if (k.doc && view.matches(path, k.doc->doc.data)) view.put(path, std::move(k.doc));
        }
    }
    // Without a server answer, current is still false and the result is marked as coming from the
    // cache.
    SnapshotMetadata meta{!answer.current, false};
    std::vector<DocumentSnapshot> docs;
    for (auto d : view.slice()) {
        if (select) d.doc.data = projected(d.doc.data, *select);
        meta.hasPendingWrites = meta.hasPendingWrites || d.hasPendingWrites;
        docs.push_back(self->snapshotOf(d.doc.path, d, !answer.current));
    }
    co_return allAdded(std::move(docs), meta);
}

// Counts on the server alone: there is no fallback to the cache, and queued writes are not added.
QCoro::Task<qint64> ClientCore::count(std::shared_ptr<ClientCore> self, QuerySpec query) {
    self->requireStarted();
    checkQuery(query);
    auto reply = self->transport_->count(query);
    const qint64 n = co_await reply;
    co_return n;
}

// ---- writes ----

QCoro::Task<void> ClientCore::write(std::vector<Write> writes) {
    // Every write is checked before an id is taken, so one invalid write keeps the whole batch out
    // of the queue. Errors come back as a failed task, not as an exception from the call. An empty
    // list completes at once and queues nothing.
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
        // If saving throws, the queue and the counts are still untouched and only a batch id is
        // skipped.
        if (store_) store_->appendBatch(PendingBatch{batch.id, batch.writes});
        QSet<QString> paths;
        for (const auto &w : batch.writes) {
            queuedPaths_[w.path]++;
            indexPath(w.path);
            paths.insert(w.path);
        }
        queue_.push_back(std::move(batch));
        // Must follow push_back, so that the listeners' re-evaluation finds the new writes.
        touch(paths);
        kickFlush();
        return awaitCompletion(done);
    } catch (...) {
        return failedTask<void>(std::current_exception());
    }
}

// flushing_ allows one flushLoop at a time. dropFront and pop_front rely on it: the answered batch
// must still be the front one.
void ClientCore::kickFlush() {
    // A write made meanwhile waits behind the refused one: the server's hint holds for it too.
    if (flushing_ || retryTimer_ || disabled_ || queue_.empty() || !transport_->isOnline()) return;
    // Set before the start, because the loop may run to its end within the call and clear the
    // flag; setting it afterwards would block all later flushes.
    flushing_ = true;
    async::fireAndForget(flushLoop(shared_from_this()), QStringLiteral("cloud"));
}

QCoro::Task<void> ClientCore::flushLoop(std::shared_ptr<ClientCore> self) {
    while (!self->queue_.empty() && self->transport_->isOnline()) {
        const Batch &front = self->queue_.front();
        // The writes are copied because the batch stays queued, and visible locally, until the
        // server answers. Each attempt carries the same client id and batch id.
        CommitRequest request{front.writes, self->clientId_, front.id};
        bool retryLater = false;
        int hintMs = 0;
        try {
            auto reply = self->transport_->commit(std::move(request));
            const CommitResult result = co_await reply;
            self->refusals_ = 0;
            self->acknowledge(result);
        } catch (const Error &e) {
            // Signed out, nothing will let the server take the write: it fails like any refusal.
            const bool signedOut = e.code() == ErrorCode::Unauthenticated && !self->transport_->carriesSignIn();
            if (isRetryable(e.code()) && !signedOut) {
                retryLater = true;
                hintMs = e.retryAfterMs();
            } else {
                self->refusals_ = 0;
                self->reject(e);
            }
        }
        // Whether taken or rejected, the front batch is gone, so the loop goes on with the next
        // one.
        if (!retryLater) continue;
        // Offline no timer is set, as kickFlush would return at once. The count is raised before
        // use, so the first refusal passes 1.
        if (self->transport_->isOnline() && !self->retryTimer_) {
            std::weak_ptr<ClientCore> weak = self;
            self->retryTimer_ = Clock::instance().schedule(retryDelayMs(++self->refusals_, hintMs), [weak]() {
                if (auto s = weak.lock()) {
                    // Must be cleared first, since kickFlush does nothing while a timer is
                    // recorded.
                    s->retryTimer_ = 0;
                    s->kickFlush();
                }
            });
        }
        break;
    }
    self->flushing_ = false;
}

int ClientCore::unsentWriteCount() const {
    int count = 0;
    for (const Batch &b : queue_) count += static_cast<int>(b.writes.size());
    return count;
}

// Needs a non-empty queue and leaves the batch in it: the caller pops it right after. A count that
// reaches 0 is removed because the mere presence of a path marks it as pending. With two queued
// writes to a document, the first drop leaves 1 and the document stays pending.
void ClientCore::dropFront() {
    Batch &b = queue_.front();
    try {
        if (store_) store_->removeBatch(b.id);
    } catch (const Error &e) {
        logError(QStringLiteral("queue update failed"), e);
    }
    for (const auto &w : b.writes)
        if (--queuedPaths_[w.path] <= 0) queuedPaths_.remove(w.path);
}

// The batch leaves the queue before its result is absorbed; otherwise the write would be replayed
// over a state that already contains it. The second touch covers documents whose cached version
// did not change but whose pending mark did. The writer resumes last, when all of this is in
// place.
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

// The cache never held the refused write, so re-evaluating its paths is enough to undo it on
// screen. Batches behind it stay queued. For a batch loaded from disk, which has no waiting
// caller, the log line is the only report.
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
    // Built from the reply itself, not through snapshotOf, so that queued local writes cannot leak
    // into what the transaction decides on.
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

// Each attempt starts with a fresh Transaction and runs the body again, so the body must tolerate
// being repeated. Commits refused because of concurrent changes lead to another attempt at once,
// without a delay; other errors end the transaction.
QCoro::Task<void> ClientCore::runTransaction(std::shared_ptr<ClientCore> self,
                                             std::function<QCoro::Task<void>(Transaction &)> body, int maxAttempts) {
    self->requireStarted();
    QString lastError;
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        Transaction t(self);
        auto run = body(t);
        co_await run;
        // Thrown even when the body returned normally, and before anything is sent.
        if (t.invalid_) throw *t.invalid_;
        if (t.writes_.empty()) co_return;
        std::vector<Write> writes = t.writes_;
        bool readMissing = false;  // a write relies on a document having been absent when read
        for (auto &w : writes) {
            auto read = t.reads_.find(w.path);
            // A write with its own precondition keeps it; otherwise the state seen by the read
            // becomes the condition, so the commit fails if the document has changed since.
            if (read != t.reads_.end() && w.precondition.kind == Precondition::Kind::None) {
                w.precondition = read->second;
                readMissing = readMissing || read->second.kind == Precondition::Kind::Missing;
            }
        }
        try {
            // The empty client id and batch id 0 belong to no queued batch, and a failed commit
            // leaves nothing behind to be sent later.
            CommitRequest request{std::move(writes), {}, 0};
            auto reply = self->transport_->commit(std::move(request));
            const CommitResult result = co_await reply;
            self->absorb(result.documents);
            co_return;
        } catch (const Error &e) {
            // A document another client created after this one read it as absent is a change
            // like any other: read again.
            const bool createdMeanwhile = readMissing && e.code() == ErrorCode::AlreadyExists;
            if (e.code() != ErrorCode::FailedPrecondition && e.code() != ErrorCode::Aborted && !createdMeanwhile) throw;
            lastError = e.toString();
        }
    }
    // With maxAttempts 5 this follows five refused commits and quotes the last refusal; with 0 the
    // body never runs.
    throw Error(ErrorCode::Aborted,
                QStringLiteral("the transaction met concurrent changes %1 times (%2)").arg(maxAttempts).arg(lastError));
}

}  // namespace cloud
