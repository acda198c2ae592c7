#pragma once

#include "cloud/client/completion.h"
#include "cloud/client/firestore.h"
#include "cloud/client/local_store.h"
#include "cloud/client/query_view.h"
#include "cloud/client/transport.h"

#include <QHash>
#include <QSet>

#include <deque>
#include <map>
#include <memory>

namespace cloud {

// One device's client: the cache of server documents, the queue of writes not yet taken by
// the server (applied on top of the cache at once), and the listeners with their views.
// Keeps listening across lost connections and sends the queue in order when the link is back.
class ClientCore : public std::enable_shared_from_this<ClientCore> {
public:
    static std::shared_ptr<ClientCore> create(std::shared_ptr<Transport> transport, const QString &dataFolder);
    static std::shared_ptr<ClientCore> disabled(const QString &reason);
    ~ClientCore();
    ClientCore(const ClientCore &) = delete;
    ClientCore &operator=(const ClientCore &) = delete;

    // Writes this device made that the server has not taken yet.
    int unsentWriteCount() const;
    bool isStarted() const { return !disabled_; }
    // Fails with unavailable when the cloud never started.
    void requireStarted() const;

    static QCoro::Task<DocumentSnapshot> getDocument(std::shared_ptr<ClientCore> self, QString path, Source source);
    static QCoro::Task<QuerySnapshot> getQuery(std::shared_ptr<ClientCore> self, QuerySpec query, Source source);
    static QCoro::Task<qint64> count(std::shared_ptr<ClientCore> self, QuerySpec query);
    // Whether this device has writes queued for documents the query reads.
    bool queuesWritesIn(const QuerySpec &q) const;
    // Queues the batch (on disk first), shows it at once, and completes when the server took it.
    QCoro::Task<void> write(std::vector<Write> writes);
    static QCoro::Task<void> runTransaction(std::shared_ptr<ClientCore> self,
                                            std::function<QCoro::Task<void>(Transaction &)> body, int maxAttempts);
    // A server read for a transaction (never from the cache).
    static QCoro::Task<DocumentSnapshot> readForTransaction(std::shared_ptr<ClientCore> self, QString path);

    qint64 listenQuery(QuerySpec query, std::function<void(const QuerySnapshot &)> onNext, ErrorCallback onError);
    qint64 listenDocument(QString path, std::function<void(const DocumentSnapshot &)> onNext, ErrorCallback onError);
    void removeListener(qint64 id);
    bool hasListener(qint64 id) const { return listeners_.count(id) > 0; }
    std::size_t targetCount() const { return std::size_t(targets_.size()); }

    DocumentSnapshot snapshotOf(const QString &path, const std::optional<LocalDocument> &doc, bool fromCache);
    // A first result: every document added, in order.
    static QuerySnapshot allAdded(std::vector<DocumentSnapshot> docs, SnapshotMetadata meta);

private:
    // One distinct query or document that listeners follow: its server result (one remote
    // listen however many listeners share it), the view built from it, and the snapshots
    // its listeners were sent. Equal listeners share all of it.
    struct Target {
        QString key;
        ListenTarget what;
        qint64 remoteId = 0;
        bool current = false;           // in step with the server's result
        QSet<QString> members;          // the server's result set
        // The state of each root document that result reflects (where it resumes from): versions
        // are numbered under each root document, so a target under many keeps one for each.
        QHash<QString, qint64> versions;
        // Takes in a server answer at `version` of the target's root document (0: under many)
        // telling of `documents`.
        void reflect(qint64 version, const std::vector<RemoteDocument> &documents);
        std::optional<QueryView> view;  // for a query
        QSet<QString> provisional;      // shown because the cache is newer than the server's result
        QSet<qint64> listeners;
        bool dirty = false;
        // View entries put since the last snapshot: only these can differ from what was sent,
        // unless the whole result is to be compared again (a new or rebuilt view).
        QSet<QString> touched;
        bool reviewAll = true;
        // What was last sent; generation counts the snapshots (0: none yet).
        qint64 generation = 0;
        std::vector<LocalDocument> shown;  // the last result, in query order
        // Its snapshots, as sent: changed in place unless a snapshot sent still holds them.
        std::shared_ptr<std::vector<DocumentSnapshot>> shownDocs;
        QHash<QString, LocalDocument> shownByPath;  // the same by path
        int shownPending = 0;                       // documents of it with pending writes
        std::optional<LocalDocument> lastDoc;
        SnapshotMetadata lastMeta;
    };
    struct Listener {
        qint64 id = 0;
        std::shared_ptr<Target> target;
        std::function<void(const QuerySnapshot &)> onQuery;
        std::function<void(const DocumentSnapshot &)> onDocument;
        ErrorCallback onError;
        qint64 generation = 0;  // the target's snapshot this listener has seen
    };
    struct Batch {
        qint64 id = 0;
        std::vector<Write> writes;
        std::shared_ptr<Completion<void>> done;  // none for batches queued before a restart
    };
    struct Known {                         // what this device knows of one document
        std::optional<LocalDocument> doc;  // nullopt: missing or unknown
        bool known = false;                // the cache or a queued write says something about it
    };

    ClientCore() = default;

    Known localDocument(const QString &path) const;
    void indexPath(const QString &path);
    const QSet<QString> *knownPathsOf(const QuerySpec &q) const;
    // Takes server states into the cache (states older than the cache's are ignored) and
    // returns the documents whose cached state changed.
    QSet<QString> absorb(const std::vector<RemoteDocument> &docs);

    // -- listeners (client_listeners.cpp) --
    // Re-evaluates the targets that can see these documents.
    void touch(const QSet<QString> &paths);
    bool candidate(const Target &t, const QString &path) const;
    void refresh(Target &t, const QString &path);
    void rebuild(Target &t);
    void markDirty(Target &t);
    void emitSnapshots();
    // The changes since the last snapshot, when there are any.
    std::optional<QuerySnapshot> advanceQuery(Target &t);
    bool advanceDocument(Target &t);
    void deliver(Target &t, const std::optional<QuerySnapshot> &changes);
    qint64 addListener(std::unique_ptr<Listener> l, const ListenTarget &what);
    void indexTarget(const Target &t, bool add);
    void subscribe(Target &t);
    void onTargetChange(const QString &key, qint64 remoteId, const TargetChange &change);
    void onTargetError(const QString &key, qint64 remoteId, const Error &error);
    void onConnection(bool online);
    static QCoro::Task<void> refetch(std::shared_ptr<ClientCore> self, QString path);

    // -- the queue --
    void kickFlush();
    static QCoro::Task<void> flushLoop(std::shared_ptr<ClientCore> self);
    void acknowledge(const CommitResult &result);
    void reject(const Error &error);
    void dropFront();

    bool disabled_ = false;
    QString disabledReason_;
    std::shared_ptr<Transport> transport_;
    std::unique_ptr<LocalStore> store_;  // none without a data folder
    QString clientId_;
    qint64 nextBatchId_ = 1;

    std::map<QString, RemoteDocument> cache_;
    QHash<QString, QSet<QString>> pathsByCollection_;  // collection path -> documents known or written
    QHash<QString, QSet<QString>> pathsByGroup_;       // collection id -> the same
    std::deque<Batch> queue_;
    QHash<QString, int> queuedPaths_;  // document -> queued writes touching it
    bool flushing_ = false;
    uint64_t retryTimer_ = 0;  // the front batch waits to be sent again (Clock's timer)
    int refusals_ = 0;  // the front batch's refusals in a row that are tried again: its back-off

    QHash<QString, std::shared_ptr<Target>> targets_;
    std::map<qint64, std::unique_ptr<Listener>> listeners_;
    qint64 nextListener_ = 1;
    QHash<QString, QSet<QString>> targetsByDocument_;    // document path -> target keys
    QHash<QString, QSet<QString>> targetsByCollection_;  // collection path -> target keys
    QHash<QString, QSet<QString>> targetsByGroup_;       // collection id -> target keys
    bool emitScheduled_ = false;
};

}  // namespace cloud
