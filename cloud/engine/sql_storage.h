#pragma once

#include "cloud/engine/sql_documents.h"
#include "cloud/engine/storage.h"

#include <QHash>
#include <QSqlQuery>

namespace cloud::engine {

// What the SQL storages (SQLite, PostgreSQL) share as storages: a document, its version and a
// client's last batch read by the same statements, writes made ready the same way, and the
// store's numbering read the same way as it opens.
class SqlStorage : public Storage {
public:
    std::optional<RemoteDocument> get(const QString &path) const override;
    std::optional<qint64> versionOf(const QString &path) const override;
    std::optional<AppliedBatch> lastBatch(const QString &clientId) const override;
    std::shared_ptr<const PreparedWrite> prepare(const StorageWrite &write) const override {
        return sql::prepareRows(write);
    }

protected:
    // The statement prepared on the connection the calling thread reads through.
    virtual QSqlQuery &prepared(const QString &sql) const = 0;
    // Runs a prepared statement; fails with internal.
    virtual void exec(QSqlQuery &q) const = 0;
    // Called before each read: a storage that may lose its connection opens it again here.
    virtual void beforeRead() const {}

    // Each root document's last version and the floor they start from: the one version of a
    // store written when the whole store was numbered in one sequence (0 for a newer store).
    struct Numbering {
        qint64 floor = 0;
        QHash<QString, qint64> roots;
        qint64 newest = 0;
        Timestamp lastCommitTime;
    };
    Numbering readNumbering() const;
};

}  // namespace cloud::engine
