#pragma once

#include "cloud/model/protocol.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace cloud::engine {

// What a storage makes of a write ahead of its commit (Storage::prepare).
struct PreparedWrite {
    virtual ~PreparedWrite() = default;
};

// A document to store (nullopt document: remove it).
struct StorageWrite {
    QString path;
    std::optional<RemoteDocument> document;
    // When `previousKnown`, the document's fields as stored before this write (nullopt: there was
    // none), so a storage rewrites only the index entries that change.
    bool previousKnown = false;
    std::optional<QVariantMap> previous;
    // Storage::prepare()'s of this write (the same document and previous state), or none.
    std::shared_ptr<const PreparedWrite> prepared;
};

// The version a commit takes under each root document it writes (paths::rootDocumentOf): every
// root document numbers its own commits, one after another without gaps, and commits under
// different root documents never wait for one sequence.
using RootVersions = std::map<QString, qint64>;

// What a stage holds from its opening to its end, so no other stage changes it meanwhile.
struct StageKeys {
    std::vector<QString> paths;    // the documents it writes
    std::vector<QString> batches;  // the clients whose batches it records (as stored)
    std::vector<QString> roots;    // the root documents it numbers commits under
};

// The root documents of the writes, or "" alone for a commit that writes nothing.
std::vector<QString> rootsOf(const std::vector<QString> &paths);

// The last batch a client had applied, kept so a batch sent again is applied once.
struct AppliedBatch {
    QString clientId;
    qint64 batchId = 0;
    qint64 version = 0;  // the commit's (CommitResult::version)
    Timestamp commitTime;
};

// A slice of one field's index, bounds inclusive (index keys of index_key.h).
struct IndexRange {
    QString field;
    std::optional<QByteArray> lower;
    std::optional<QByteArray> upper;
};

// Which documents a scan visits: one collection (optionally through an index range, in
// (key, path) order) or a collection group, in path order otherwise.
struct ScanRequest {
    QString collectionPath;
    QString collectionGroup;  // set instead of collectionPath for a group
    std::optional<IndexRange> range;
    bool descending = false;
    // The top-level fields the reader needs: a storage that decodes documents may build only
    // these (one that holds them built may hand them whole). None: every field.
    std::optional<QSet<QString>> fields;
};

// Gets the index key (empty without an index) and the document; returns false to stop.
using ScanVisitor = std::function<bool(const QByteArray &key, const RemoteDocument &doc)>;

// Where the engine keeps its documents. Every field of every document is indexed. A commit
// is atomic and durable before it returns; failures throw cloud::Error (internal).
class Storage {
public:
    virtual ~Storage() = default;
    virtual std::optional<RemoteDocument> get(const QString &path) const = 0;
    // The version of the document stored at `path` (none when there is none), without building it.
    virtual std::optional<qint64> versionOf(const QString &path) const {
        const auto doc = get(path);
        return doc ? std::optional<qint64>(doc->version) : std::nullopt;
    }
    virtual void scan(const ScanRequest &request, const ScanVisitor &visit) const = 0;
    // What can be worked out of a write before its commit, from what it holds alone (its
    // document and previous state; version and times aside): a commit handed it back stores
    // the write in less time. Reads nothing stored, so any thread may call it at any time;
    // none when the storage has nothing to gain.
    virtual std::shared_ptr<const PreparedWrite> prepare(const StorageWrite &write) const {
        (void)write;
        return nullptr;
    }
    // Stores the writes; `versions` holds the commit's version under each root document written.
    virtual void commit(const std::vector<StorageWrite> &writes, const RootVersions &versions, Timestamp commitTime,
                        const std::optional<AppliedBatch> &batch) = 0;
    // The same with one version under every root document written (tools that number their own).
    void commit(const std::vector<StorageWrite> &writes, qint64 version, Timestamp commitTime,
                const std::optional<AppliedBatch> &batch);
    // The last version under the root document `root` (where a store made before roots were
    // numbered each start: every older version is below it).
    virtual qint64 lastVersion(const QString &root) const = 0;
    // The newest version under any root document (0: the store holds no commit).
    virtual qint64 lastVersion() const = 0;
    virtual Timestamp lastCommitTime() const = 0;
    virtual std::optional<AppliedBatch> lastBatch(const QString &clientId) const = 0;

    // A storage that several engines share (several server processes on one database):
    // the engine's commit runs between beginCommit(), which holds the other engines off and
    // brings lastVersion(root) up to date, and commit() or abortCommit().
    virtual void beginCommit() {}
    virtual void abortCommit() {}
    // The commits of the other engines, each document in its state after them, as they are
    // learnt; they are durable by then, and so is every commit of this engine stored before.
    using ForeignCommitHandler = std::function<void(const std::vector<RemoteDocument> &changes)>;
    virtual void setForeignCommitHandler(ForeignCommitHandler) {}
    // Whether the engine has listeners under a root document (any, for one under many roots):
    // the other engines' commits under a root none follows are counted, not read.
    using ForeignInterest = std::function<bool(const QString &root)>;
    virtual void setForeignInterest(ForeignInterest) {}
    // How work the storage starts by itself (on its timers and notifications) waits for its
    // turn among the engine's calls, maybe later and on another thread; by default it runs as
    // it comes.
    using Serializer = std::function<void(const std::function<void()> &work)>;
    virtual void setSerializer(Serializer) {}

    // Several commits made durable in one step: between beginGroup() and endGroup() each
    // commit() is written and counted at once but made durable only by endGroup(); abortGroup()
    // undoes every commit of the group. Storages without groups make each commit durable.
    virtual void beginGroup() {}
    virtual void endGroup() {}
    virtual void abortGroup() {}
    // Inside a group, after a commit() that threw: whether the group stands without it (its
    // writes undone, the others' kept), so the rest of the group goes on; false: the group is
    // lost and only abortGroup() is left.
    virtual bool groupStands() const { return false; }

    // A storage whose commits may be prepared side by side, each group on a stage of its own (a
    // connection and transaction), and made durable together at the end.
    virtual bool stagesCommits() const { return false; }
    // How many stages may be open at once.
    virtual int stages() const { return 1; }
    // Opens a stage for the calling thread holding `keys` against every other stage until it
    // ends. Until stamp() or drop(), what this thread reads goes through the stage, and each
    // commit() is written there, numbered after the versions the stage found (lastVersion(root)).
    virtual void openStage(const StageKeys &keys) { (void)keys; }
    // Called without the engine (its readers and listeners go on meanwhile), one at a time for
    // each root document, side by side for different ones: stores what the stage wrote and ends
    // the stage. What it stamped is stored at once but may become durable only with settle(), so
    // stamps of several stages go to disk together. Throws when it fails; nothing is kept.
    virtual void stamp() {}
    // Called while the engine is held, right after a stamp(): lastVersion(root) counts what it
    // stamped from now on, so a reader never takes a version for one whose commit its read may
    // have missed.
    virtual void showStamped() {}
    // Called after stamp(), without the engine: waits until what this thread stamped is durable,
    // and with it every commit of the store seen before it. False when that could not be known
    // (the connection failed); never throws.
    virtual bool settle() { return true; }
    // Waits until every commit any reader may have seen so far is durable. Throws when it fails.
    virtual void makeDurable() {}
    // Ends the stage without keeping anything (nothing when none is open).
    virtual void drop() {}
};

}  // namespace cloud::engine
