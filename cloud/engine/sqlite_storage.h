#pragma once

#include "cloud/engine/sql_storage.h"
#include "cloud/engine/sqlite_check.h"
#include "cloud/engine/wal_checkpointer.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <map>

#include <memory>
#include <optional>
#include <utility>

namespace cloud::engine {

// Documents and their field indexes in one SQLite file (write-ahead log, synced at every
// commit, copied back into the file on a thread of its own). Opening checks the file first: DamagedStoreError when it is damaged, cloud::Error
// (internal) when it cannot be used otherwise.
class SqliteStorage final : public SqlStorage {
public:
    explicit SqliteStorage(const QString &filePath, IntegrityCheck check = IntegrityCheck::Quick,
                           qint64 restartLogAboveFrames = WalCheckpointer::kRestartAboveFrames);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage &) = delete;
    SqliteStorage &operator=(const SqliteStorage &) = delete;

    void scan(const ScanRequest &request, const ScanVisitor &visit) const override;
    using Storage::commit;
    void commit(const std::vector<StorageWrite> &writes, const RootVersions &versions, Timestamp commitTime,
                const std::optional<AppliedBatch> &batch) override;
    qint64 lastVersion(const QString &root) const override { return roots_.value(root, floor_); }
    qint64 lastVersion() const override { return version_; }
    Timestamp lastCommitTime() const override { return lastCommitTime_; }
    void beginGroup() override;
    void endGroup() override;
    void abortGroup() override;
    bool groupStands() const override { return group_ && !group_->lost; }

protected:
    QSqlQuery &prepared(const QString &sql) const override;
    void exec(QSqlQuery &q) const override;

private:
    // A statement without values, run as it is; false (and what failed) when it failed.
    bool plain(const char *sql, QSqlError *error = nullptr);
    // The versions under each root document, and the floor they start from.
    void loadMeta();
    // Stores made before rows were sealed gain the column; their old rows stay unsealed.
    void addSealColumn(const QString &filePath);
    void setUp(const QString &filePath, IntegrityCheck check, qint64 restartLogAboveFrames);
    void closeConnection();
    // Before a commit, between two: copies the rest of a long log back, so it starts the log over.
    void restartLogIfWanted();

    QString connectionName_;
    QSqlDatabase db_;
    mutable sql::StatementCache statements_{db_};
    qint64 floor_ = 0;
    QHash<QString, qint64> roots_;
    qint64 version_ = 0;  // the newest of them
    Timestamp lastCommitTime_;
    // The state before the open group: the newest version, the time, and each root's version
    // before the group first moved it (none: it had no row).
    struct GroupStart {
        qint64 version = 0;
        Timestamp commitTime;
        std::map<QString, std::optional<qint64>> roots;
        bool lost = false;  // a commit's failure took the transaction with it
    };
    std::optional<GroupStart> group_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace cloud::engine
