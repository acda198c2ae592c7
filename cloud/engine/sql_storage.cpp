/*
 * Answers single lookups of a document, its version or a client's last batch, and reads the
 * store's numbering, through statements and hooks the concrete storage supplies. Each lookup calls
 * beforeRead, binds its key, takes at most one row and finishes the query so the cached statement
 * can be used again. No row gives an empty optional, while a broken read throws.
 */
#include "cloud/engine/sql_storage.h"

#include <algorithm>

namespace cloud::engine {

std::optional<RemoteDocument> SqlStorage::get(const QString &path) const {
    beforeRead();
    QSqlQuery &q = prepared(QStringLiteral("SELECT %1 FROM documents d WHERE d.path = ?").arg(sql::documentColumns()));
    q.bindValue(0, path);
    exec(q);
    std::optional<RemoteDocument> out;
    if (sql::nextRow(q)) out = sql::readDocument(q);
    q.finish();
    return out;
}

std::optional<qint64> SqlStorage::versionOf(const QString &path) const {
    beforeRead();
    QSqlQuery &q = prepared(sql::versionSql());
    q.bindValue(0, path);
    exec(q);
    std::optional<qint64> out;
    if (sql::nextRow(q)) out = q.value(0).toLongLong();
    q.finish();
    return out;
}

std::optional<AppliedBatch> SqlStorage::lastBatch(const QString &clientId) const {
    beforeRead();
    QSqlQuery &q = prepared(sql::batchSql());
    q.bindValue(0, clientId);
    exec(q);
    std::optional<AppliedBatch> out;
    if (sql::nextRow(q))
        out = AppliedBatch{clientId, q.value(0).toLongLong(), q.value(1).toLongLong(),
                           Timestamp{q.value(2).toLongLong(), int32_t(q.value(3).toInt())}};
    q.finish();
    return out;
}

// Does not call beforeRead; the tables must already exist. With both empty, everything stays at
// zero.
SqlStorage::Numbering SqlStorage::readNumbering() const {
    Numbering n;
    QSqlQuery &q = prepared(QStringLiteral("SELECT version, commit_s, commit_ns FROM store_state WHERE id = 1"));
    exec(q);
    if (sql::nextRow(q)) {
        n.floor = n.newest = q.value(0).toLongLong();
        n.lastCommitTime = Timestamp{q.value(1).toLongLong(), int32_t(q.value(2).toInt())};
    }
    q.finish();
    QSqlQuery &roots = prepared(QStringLiteral("SELECT root, version, commit_s, commit_ns FROM root_versions"));
    exec(roots);
    while (sql::nextRow(roots)) {
        const qint64 v = roots.value(1).toLongLong();
        n.roots.insert(roots.value(0).toString(), v);
        // Newest is the highest of the floor and all roots: a floor of 10 with roots at 12 and 7
        // gives 12, and the root at 7 keeps its own number.
        n.newest = std::max(n.newest, v);
        const Timestamp t{roots.value(2).toLongLong(), int32_t(roots.value(3).toInt())};
        // Compared apart from the version, as the latest time may stand in another row than the
        // highest version.
        if (n.lastCommitTime < t) n.lastCommitTime = t;
    }
    roots.finish();
    return n;
}

}  // namespace cloud::engine
