#pragma once

#include "cloud/engine/access.h"
#include "cloud/engine/listener_hub.h"
#include "cloud/engine/storage.h"
#include "cloud/engine/turn_lock.h"

#include <QCoroTask>
#include <QHash>

#include <array>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <variant>
#include <vector>

namespace cloud::engine {

class StaffStanding;

// A server function: gets its caller and its data, answers with data or throws cloud::Error.
using CloudFunction = std::function<QCoro::Task<QVariant>(const Caller &caller, const QVariant &data)>;

// The document store every device of a restaurant shares: atomic commits with
// preconditions and transforms, queries, and live listeners. Every call is synchronous and
// throws cloud::Error; calls from several threads take turns (one at a time). Commits are
// numbered under each root document they write (a restaurant's tree), in the order they are
// stored there. On a storage that stages commits, commits of different documents are prepared
// side by side, numbered side by side for different root documents, and take their turn only to
// be told; they are told once durable, in the order they were stored under each root document,
// and no answer shows a commit before it is durable. Listeners and commit
// observers are called from inside a commit (maybe another's than theirs), on a thread that
// commits, while the engine is held: they must not wait for another thread that uses it, nor commit.
// A listener's first change (and what it heard while that waited for the disk) comes from the
// thread that called listen(), without the engine.
class Engine {
public:
    explicit Engine(std::unique_ptr<Storage> storage);

    // The document (exists false when there is none; then version is the store's current one).
    RemoteDocument getDocument(const Caller &caller, const QString &path);
    QueryResult runQuery(const Caller &caller, const QuerySpec &query);
    qint64 count(const Caller &caller, const QuerySpec &query);
    // Applies every write or none. Server timestamps take one commit time for the batch.
    CommitResult commit(const Caller &caller, const CommitRequest &request);

    // Several commits, each applied or refused on its own as by commit(), made durable by the
    // storage in one step; listeners hear of them once all are stored. When the storage fails
    // the group, each commit is tried again alone, so a failure is only ever its own.
    struct Prepared;
    struct CommitCall {
        Caller caller;
        CommitRequest request;
        // Set by prepare(): the request is checked, and what it comes to is partly worked out.
        std::shared_ptr<const Prepared> prepared;
    };
    std::vector<std::variant<CommitResult, Error>> commitGroup(const std::vector<CommitCall> &calls);
    // A commit made ready for commitGroup() without the engine, on any thread: its request
    // checked (throws for one past the limits), and its writes of wide documents kept as last
    // read applied, checked and made into the storage's rows. Its turn then only sees that those
    // documents are unchanged (it works them out again when one is not), so a one-field change
    // of the widest document holds no other commit while 20,000 fields are copied and encoded.
    CommitCall prepare(Caller caller, CommitRequest request) const;
    // How many groups may be committed at once (from as many threads): more than one only on a
    // storage that stages commits.
    int commitLanes() const { return storage_->stagesCommits() ? storage_->stages() : 1; }

    // Sends the first (reset) change to `sink` before returning, once what it shows is durable
    // (outside the engine), then one change per commit that alters the target's result, in
    // version order: those told while the first waits for the disk follow it.
    ListenerId listen(const Caller &caller, const ListenTarget &target, TargetSink sink);
    void unlisten(ListenerId id);
    std::size_t listenerCount() const;

    void setAccessRule(AccessRule rule) { rule_ = std::move(rule); }
    // Narrows what every read, query, listener and commit answer shows a caller (none: whole).
    void setReadView(ReadView view) { view_ = std::move(view); }
    // Whose staff entry must still stand for a staff token to call a function (none: anyone's).
    void setStaffStanding(std::shared_ptr<StaffStanding> standing) { standing_ = std::move(standing); }
    // Whether the caller's staff entry stands (see setStaffStanding), for a function or a file
    // operation outside the engine's calls: a read it needs takes its turn with the engine.
    bool allowsStaff(const Caller &caller) const;
    void registerFunction(const QString &name, CloudFunction fn) { functions_.insert(name, std::move(fn)); }
    // Told of every commit made through this engine (not those of other engines on a shared
    // storage), with the documents it changed; runs inside commit(), so it must not commit.
    using CommitObserver = std::function<void(const std::vector<RemoteDocument> &documents)>;
    void addCommitObserver(CommitObserver observer) { observers_.push_back(std::move(observer)); }
    QCoro::Task<QVariant> callFunction(const Caller &caller, const QString &name, const QVariant &data);

    // Runs `work` later in the turn of `owner` (a restaurant's uid), from any thread: on that
    // restaurant's worker while a server runs the engine's work (its runner set under its own
    // key), on the event loop otherwise. For what runs after a commit, outside it.
    using TurnRunner = std::function<void(const QString &owner, std::function<void()> work)>;
    void setTurnRunner(const void *key, TurnRunner runner);
    // Takes the runner set under `key` away again (a later one stays).
    void clearTurnRunner(const void *key);
    void runInTurn(const QString &owner, std::function<void()> work) const;

    // The newest version under any root document, and the last under `root`.
    qint64 version() const;
    qint64 version(const QString &root) const;
    // The storage, for what runs inside the engine's calls (access rules); from outside them,
    // read it through withStorage().
    const Storage &storage() const { return *storage_; }
    template <class F>
    auto withStorage(F &&read) const {
        std::lock_guard hold(mutex_);
        return read(*storage_);
    }

private:
    void check(const Caller &caller, const AccessRequest &request) const;
    // The documents as `caller` is shown them (see setReadView); false: not its to see.
    bool shown(const Caller &caller, RemoteDocument &doc, QString *view = nullptr) const;
    void showAnswer(const Caller &caller, std::vector<RemoteDocument> &documents) const;
    TargetChange shownChange(const Caller &caller, const TargetChange &change) const;
    // The answer to a batch applied before: its version and time, and those of its documents
    // the caller may read.
    CommitResult replay(const Caller &caller, const AppliedBatch &batch, const std::vector<QString> &paths) const;
    // Under which name the storage keeps the last batch of `clientId` sent by `caller`.
    static QString batchKey(const Caller &caller, const QString &clientId);
    // The stored document, from the wide documents kept as last read while the storage still
    // holds that version (a version costs a small read; building 20,000 fields does not recur).
    // `keep`: what is read is kept (false inside a group not stored yet).
    std::optional<RemoteDocument> read(const QString &path, bool keep = true);
    // Keeps a wide document as stored now (forgets one deleted or grown narrow). Only once the
    // storage holds it: a group given up numbers its versions again.
    void remember(const RemoteDocument &doc);
    void rememberStored(const CommitResult &result);
    // The wide document kept for `path`, whatever its version.
    std::optional<RemoteDocument> kept(const QString &path) const;
    // A commit without telling the listeners; `fresh` is false for a batch applied before.
    // `checkedBefore`: the request is checkedRequest()'s already.
    // `prepared`: prepare()'s of this request, used where the documents are as it found them.
    CommitResult apply(const Caller &caller, const CommitRequest &request, bool &fresh, bool checkedBefore = false,
                       const Prepared *prepared = nullptr);
    // The request with its writes checked and normalised; throws for one past the limits.
    static CommitRequest checkedRequest(const CommitRequest &request);
    // The group in one storage step, or each commit alone when the storage fails the step.
    std::vector<std::variant<CommitResult, Error>> commitInGroups(const std::vector<CommitCall> &calls);
    // Applies each commit of a group in turn, answering each in `out` (`fresh`: those stored now);
    // throws when the storage fails the group as a whole.
    void applyEach(const std::vector<CommitCall> &calls, std::vector<std::variant<CommitResult, Error>> &out,
                   std::vector<size_t> &fresh);
    // The group in one storage step; throws when the storage fails it (nothing is kept then).
    std::vector<std::variant<CommitResult, Error>> commitTogether(const std::vector<CommitCall> &calls);
    // The group on a stage of its own, held only to be numbered and told; throws as commitTogether().
    std::vector<std::variant<CommitResult, Error>> commitStaged(const std::vector<CommitCall> &calls);
    // Held: registers the listener and returns its first change, not sent yet.
    std::pair<ListenerId, TargetChange> startListening(const Caller &caller, const ListenTarget &target,
                                                       TargetSink sink);
    // Tells the listeners and observers of a stored commit.
    void tell(const CommitResult &result);
    // Held: tells the stamped commits that are durable now, in the order they were shown.
    void tellDurable();
    // What an answer read while held waits for before it is sent: this engine's commits shown so
    // far, and a flush when it shows a document newer than the engine has learnt of (another
    // server's commit, its notification not read yet).
    struct ReadMark {
        qint64 shown = 0;
        bool ahead = false;
    };
    ReadMark readMark(const std::vector<RemoteDocument> &documents) const;
    // Every commit shown up to `shown` is durable.
    void markDurable(qint64 shown);
    // Returns once what `mark` names is durable, so no answer shows a commit that a crash could
    // take back. At once unless the storage stages commits; throws when it fails.
    void awaitDurable(const ReadMark &mark);

    std::unique_ptr<Storage> storage_;
    ListenerHub hub_;
    AccessRule rule_;
    ReadView view_;
    std::shared_ptr<StaffStanding> standing_;
    QHash<QString, CloudFunction> functions_;
    std::vector<CommitObserver> observers_;
    // Wide documents as last read, by path, and the fields they hold together.
    struct Wide {
        RemoteDocument document;
        qint64 fields = 0;
    };
    QHash<QString, Wide> wide_;  // under wideMutex_ too: prepare() reads it without the engine
    mutable std::mutex wideMutex_;
    // Fields of the documents prepared commits stored, by (path, version), until remembered.
    std::map<std::pair<QString, qint64>, qint64> preparedFields_;
    // Wide documents a commit replaced in wide_, freed once it lets the engine go (a group's in a
    // turn of their own): freeing 20,000 fields holds no other commit.
    std::vector<RemoteDocument> retired_;
    qint64 wideFields_ = 0;
    // Held by every call (a staged commit only to be numbered and told): the storage and the
    // listeners are used by one thread at a time, in the order the threads came.
    mutable TurnLock mutex_;
    // Stamped commits whose listeners are not told yet (they are not known to be durable), in
    // the order they were shown (numbered by shown_), under mutex_.
    struct Untold {
        qint64 shown = 0;
        std::vector<CommitResult> results;
    };
    std::deque<Untold> untold_;
    qint64 shown_ = 0;  // stamps shown so far, counted in this engine only
    // Held by a stage from its stamp until it is shown, without the engine, for each root
    // document it writes (a few roots share a lock): the stamps of one root document go one at a
    // time and are shown (and told) in the order of their versions; other roots' go meanwhile.
    static constexpr size_t kStampLocks = 64;
    std::array<std::mutex, kStampLocks> stampLocks_;
    std::mutex durableMutex_;
    std::condition_variable durableMoved_;
    qint64 durable_ = 0;  // every stamp shown up to here is durable
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    mutable std::mutex runnerMutex_;
    const void *runnerKey_ = nullptr;
    TurnRunner runner_;
};

}  // namespace cloud::engine
