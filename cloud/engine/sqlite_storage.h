#pragma once

#include "cloud/engine/sql_documents.h"
#include "cloud/engine/sqlite_check.h"
#include "cloud/engine/storage.h"
#include "cloud/engine/wal_checkpointer.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>
#include <optional>
#include <utility>

namespace cloud::engine {

// Documents and their field indexes in one SQLite file (write-ahead log, synced at every
// commit, copied back into the file on a thread of its own). Opening checks the file first: DamagedStoreError when it is damaged, cloud::Error
// (internal) when it cannot be used otherwise.
class SqliteStorage final : public Storage {
public:
    explicit SqliteStorage(const QString &filePath, IntegrityCheck check = IntegrityCheck::Quick,
                           qint64 restartLogAboveFrames = WalCheckpointer::kRestartAboveFrames);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage &) = delete;
    SqliteStorage &operator=(const SqliteStorage &) = delete;

    std::optional<RemoteDocument> get(const QString &path) const override;
    std::optional<qint64> versionOf(const QString &path) const override;
    void scan(const ScanRequest &request, const ScanVisitor &visit) const override;
    std::shared_ptr<const PreparedWrite> prepare(const StorageWrite &write) const override {
        return sql::prepareRows(write);
    }
    void commit(const std::vector<StorageWrite> &writes, qint64 version, Timestamp commitTime,
                const std::optional<AppliedBatch> &batch) override;
    qint64 lastVersion() const override { return version_; }
    Timestamp lastCommitTime() const override { return lastCommitTime_; }
    std::optional<AppliedBatch> lastBatch(const QString &clientId) const override;
    void beginGroup() override;
    void endGroup() override;
    void abortGroup() override;

private:
    QSqlQuery &prepared(const QString &sql) const;
    void exec(QSqlQuery &q) const;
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
    qint64 version_ = 0;
    Timestamp lastCommitTime_;
    std::optional<std::pair<qint64, Timestamp>> group_;  // the state before the open group
    std::unique_ptr<WalCheckpointer> checkpointer_;
};

}  // namespace cloud::engine
