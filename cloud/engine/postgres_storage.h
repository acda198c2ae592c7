#pragma once

#include "cloud/engine/pg_pipeline.h"
#include "cloud/engine/sql_storage.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>

class QObject;

namespace cloud::engine {

// Where a PostgreSQL database is: "postgresql://user:password@host:port/database?schema=name"
// (further query items are passed to the client library as connection options).
struct PostgresAddress {
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString schema = QStringLiteral("public");
    QString options;  // "key=value key=value"

    // Fails with invalid-argument for an address it cannot read.
    static PostgresAddress parse(const QString &url);
    // The address without its password, for the log.
    QString describe() const;
};

// Documents and their field indexes in PostgreSQL, with the semantics of the SQLite storage
// (texts and paths compared in bytes, integers and doubles kept apart in the stored form).
// Several engines (server processes) may share one schema: a group of commits (of many
// restaurants) is staged on a connection of its own holding the documents it writes and its root
// documents' rows (commits under other roots never wait for it). A stage costs three round trips
// whatever it holds: its locks and reads as it opens, its writes, stamp and commit together, and
// the wait for the disk, which the stages waiting at once share. Each commit is logged by root,
// version and path and announced with NOTIFY, and every storage reports the commits of the
// others to its engine. Failures throw cloud::Error (internal).
class PostgresStorage final : public SqlStorage {
public:
    explicit PostgresStorage(const PostgresAddress &address);
    ~PostgresStorage() override;
    PostgresStorage(const PostgresStorage &) = delete;
    PostgresStorage &operator=(const PostgresStorage &) = delete;

    std::optional<RemoteDocument> get(const QString &path) const override;
    std::optional<qint64> versionOf(const QString &path) const override;
    void scan(const ScanRequest &request, const ScanVisitor &visit) const override;
    using Storage::commit;
    // Outside a stage a commit is staged and stamped on its own.
    void commit(const std::vector<StorageWrite> &writes, const RootVersions &versions, Timestamp commitTime,
                const std::optional<AppliedBatch> &batch) override;
    qint64 lastVersion(const QString &root) const override;
    qint64 lastVersion() const override;
    Timestamp lastCommitTime() const override;
    std::optional<AppliedBatch> lastBatch(const QString &clientId) const override;
    void setForeignCommitHandler(ForeignCommitHandler handler) override { foreignCommits_ = std::move(handler); }
    void setForeignInterest(ForeignInterest interest) override { foreignInterest_ = std::move(interest); }
    void setSerializer(Serializer serializer) override { serializer_ = std::move(serializer); }
    bool stagesCommits() const override { return true; }
    int stages() const override { return kStages; }
    void openStage(const StageKeys &keys) override;
    void stamp() override;
    void showStamped() override;
    bool settle() override;
    void makeDurable() override;
    void drop() override;

    // Reads the commits of the other engines that this one has not reported yet (under the
    // root documents named, or all) and reports them (normally driven by their notifications).
    void catchUp(const std::optional<QStringList> &only = std::nullopt);

    static constexpr int kStages = 4;

private:
    // One connection and the statements prepared on it.
    struct Link {
        explicit Link(QString connection) : name(std::move(connection)) {}
        QString name;
        QSqlDatabase db;
        sql::StatementCache statements{db};
        pg::Prepared pipelined;  // the statements its stages send together
        bool suspect = false;  // a statement failed: check the connection before the next one
        bool inScan = false;   // a scan is reading its pages (a visitor may scan again)
        // Not opened again before this, after a try that failed: while the database is away every
        // request is refused at once instead of each trying to connect.
        std::chrono::steady_clock::time_point retryAt{};
    };
    struct Stage;
    // The stage the calling thread has open on this storage, if any.
    Stage *myStage() const;
    // The connection the calling thread reads through: its stage's, or the storage's own.
    Link &link() const;
    // main_ for the calling thread, while the lock returned lives (nothing to hold in a stage).
    std::unique_lock<std::recursive_mutex> holdMain() const;
    // Opens the connection (again); fails with unavailable and a retry hint while the database
    // cannot be reached.
    void openLink(Link &l) const;
    Link *takeLane();
    void giveBack(Link *lane);
    // Ends the stage, keeping nothing of it.
    void dropStage();
    // Sends the stage's writes not sent yet.
    void sendPending(Stage &s) const;
    void stageCommit(Stage &s, const std::vector<StorageWrite> &writes, const RootVersions &versions,
                     Timestamp commitTime, const std::optional<AppliedBatch> &batch);

    QSqlQuery &prepared(const QString &sql) const override;
    void exec(QSqlQuery &q) const override;
    void beforeRead() const override { reconnectIfLost(); }
    void run(const QString &sql) const;
    void planEachRun() const;
    void open();
    void listen();
    void reconnectIfLost() const;
    void scheduleWatch();
    void setUpSchema();
    void loadState();
    // `root` is known to be at `version` at least.
    void know(const QString &root, qint64 version, Timestamp time);
    // Keeps what another server's notification names (empty: every root) for the next catch-up,
    // and gives that one a turn with the engine unless it waits for its turn already: while the
    // engine is busy, the notifications heard meanwhile are read together.
    void noticed(const QString &payload);
    // In turn: reads the commits of what was noticed and is not known yet.
    void readNoticed();

    PostgresAddress address_;
    QString connectionName_;
    QString listenName_;
    QString channel_;
    QString origin_;              // this storage's mark on the commits it logs
    std::unique_ptr<Link> main_;  // reads outside stages, and what the engine does held
    // Held while main_ is used: a reader outside the engine's turn may come from any thread.
    // Never held across a call out of the storage (the engine told of other servers' commits).
    mutable std::recursive_mutex mainMutex_;
    QSqlDatabase &db_;
    QSqlDatabase listenDb_;  // only waits for notifications, so none stays unread in the client library
    std::unique_ptr<QObject> notifications_;
    // Stages read the store's state while the engine commits: it is kept under its own lock.
    mutable std::mutex stateMutex_;
    qint64 floor_ = 0;               // where every root's numbering starts (a store's one old sequence)
    QHash<QString, qint64> versions_;  // each root document's last version known
    qint64 newest_ = 0;
    Timestamp lastCommitTime_;
    // Under each root document, every commit up to here is known to the engine (used held).
    QHash<QString, qint64> reported_;
    // Connections for stages, opened as they are first needed.
    std::mutex lanesMutex_;
    std::condition_variable laneFree_;
    std::vector<std::unique_ptr<Link>> lanes_;
    std::vector<Link *> freeLanes_;
    // Flushes the log for readers that saw commits not yet known to be on disk, opened when needed.
    std::mutex flushMutex_;
    std::unique_ptr<Link> flusher_;
    mutable std::atomic<bool> unreachable_ = false;  // the last connection tried failed: logged once
    uint64_t watchTimer_ = 0;
    std::atomic<int> stampsSincePrune_ = 0;
    // Where each stamp of this storage not shown yet begins, by root: a catch-up stops there.
    std::mutex unshownMutex_;
    std::map<QString, std::multiset<qint64>> unshownFrom_;
    bool catchUpWanted_ = false;  // a catch-up stopped at one (used held)
    void forgetUnshown(const RootVersions &base);
    // Noticed, not read yet: each root with the last version named, or all of them.
    std::mutex noticedMutex_;
    std::map<QString, qint64> noticed_;
    bool noticedAll_ = false;
    bool noticeQueued_ = false;
    ForeignCommitHandler foreignCommits_;
    ForeignInterest foreignInterest_;
    Serializer serializer_;
    // Runs `work` in its turn among the engine's calls.
    void inTurn(const std::function<void()> &work) const;
};

}  // namespace cloud::engine
