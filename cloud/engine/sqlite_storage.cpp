#include "cloud/engine/sqlite_storage.h"

#include "cloud/engine/index_key.h"
#include "cloud/value/codec.h"
#include "cloud/value/error.h"
#include "cloud/value/path.h"
#include "core/utils/ids.h"

#include <QSqlError>
#include <QVariant>

namespace cloud::engine {

namespace {

[[noreturn]] void fail(const QString &what, const QSqlError &e) {
    throw Error(ErrorCode::Internal, QStringLiteral("storage %1 failed: %2").arg(what, e.text()));
}

const char *kSchema[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=FULL",
    "CREATE TABLE IF NOT EXISTS documents (path TEXT PRIMARY KEY, parent TEXT NOT NULL, "
    "collection_id TEXT NOT NULL, data BLOB NOT NULL, version INTEGER NOT NULL, create_s INTEGER NOT NULL, "
    "create_ns INTEGER NOT NULL, update_s INTEGER NOT NULL, update_ns INTEGER NOT NULL) WITHOUT ROWID",
    "CREATE INDEX IF NOT EXISTS documents_by_parent ON documents(parent, path)",
    "CREATE INDEX IF NOT EXISTS documents_by_group ON documents(collection_id, path)",
    "CREATE TABLE IF NOT EXISTS field_index (parent TEXT NOT NULL, field TEXT NOT NULL, key BLOB NOT NULL, "
    "path TEXT NOT NULL, PRIMARY KEY (parent, field, key, path)) WITHOUT ROWID",
    "CREATE INDEX IF NOT EXISTS field_index_by_path ON field_index(path)",
    "CREATE TABLE IF NOT EXISTS store_state (id INTEGER PRIMARY KEY CHECK (id = 1), version INTEGER NOT NULL, "
    "commit_s INTEGER NOT NULL, commit_ns INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS applied_batches (client_id TEXT PRIMARY KEY, batch_id INTEGER NOT NULL, "
    "version INTEGER NOT NULL, commit_s INTEGER NOT NULL, commit_ns INTEGER NOT NULL)",
};

const QString kDocColumns =
    QStringLiteral("d.path, d.data, d.version, d.create_s, d.create_ns, d.update_s, d.update_ns");

RemoteDocument readDocument(const QSqlQuery &q) {
    RemoteDocument d;
    d.path = q.value(0).toString();
    d.exists = true;
    d.data = codec::decodeMap(q.value(1).toByteArray());
    d.version = q.value(2).toLongLong();
    d.createTime = Timestamp{q.value(3).toLongLong(), int32_t(q.value(4).toInt())};
    d.updateTime = Timestamp{q.value(5).toLongLong(), int32_t(q.value(6).toInt())};
    return d;
}

}  // namespace

SqliteStorage::SqliteStorage(const QString &filePath)
    : connectionName_(QStringLiteral("cloud-storage-") + ids::newUuid()) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(filePath);
    if (!db_.open()) fail(QStringLiteral("open of %1").arg(filePath), db_.lastError());
    for (const char *sql : kSchema) {
        QSqlQuery q(db_);
        if (!q.exec(QString::fromLatin1(sql))) fail(QStringLiteral("set-up"), q.lastError());
    }
    loadMeta();
}

SqliteStorage::~SqliteStorage() {
    statements_.clear();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlQuery &SqliteStorage::prepared(const QString &sql) const {
    auto &slot = statements_[sql];
    if (!slot) {
        slot = std::make_shared<QSqlQuery>(db_);
        slot->setForwardOnly(true);
        if (!slot->prepare(sql)) {
            const QSqlError e = slot->lastError();
            statements_.remove(sql);
            fail(QStringLiteral("prepare"), e);
        }
    }
    return *slot;
}

void SqliteStorage::exec(QSqlQuery &q) const {
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        q.finish();
        fail(QStringLiteral("statement"), e);
    }
}

void SqliteStorage::loadMeta() {
    QSqlQuery &q = prepared(QStringLiteral("SELECT version, commit_s, commit_ns FROM store_state WHERE id = 1"));
    exec(q);
    if (q.next()) {
        version_ = q.value(0).toLongLong();
        lastCommitTime_ = Timestamp{q.value(1).toLongLong(), int32_t(q.value(2).toInt())};
    }
    q.finish();
}

std::optional<RemoteDocument> SqliteStorage::get(const QString &path) const {
    QSqlQuery &q = prepared(QStringLiteral("SELECT %1 FROM documents d WHERE d.path = ?").arg(kDocColumns));
    q.bindValue(0, path);
    exec(q);
    std::optional<RemoteDocument> out;
    if (q.next()) out = readDocument(q);
    q.finish();
    return out;
}

void SqliteStorage::scan(const ScanRequest &request, const ScanVisitor &visit) const {
    const QString dir = request.descending ? QStringLiteral("DESC") : QStringLiteral("ASC");
    QString sql;
    QVariantList binds;
    bool withKey = false;
    if (!request.collectionGroup.isEmpty()) {
        sql = QStringLiteral("SELECT %1 FROM documents d WHERE d.collection_id = ? ORDER BY d.collection_id, d.path %2")
                  .arg(kDocColumns, dir);
        binds << request.collectionGroup;
    } else if (!request.range) {
        sql = QStringLiteral("SELECT %1 FROM documents d WHERE d.parent = ? ORDER BY d.parent, d.path %2")
                  .arg(kDocColumns, dir);
        binds << request.collectionPath;
    } else {
        withKey = true;
        sql = QStringLiteral(
                  "SELECT %1, i.key FROM field_index i JOIN documents d ON d.path = i.path "
                  "WHERE i.parent = ? AND i.field = ?")
                  .arg(kDocColumns);
        binds << request.collectionPath << request.range->field;
        if (request.range->lower) {
            sql += QStringLiteral(" AND i.key >= ?");
            binds << *request.range->lower;
        }
        if (request.range->upper) {
            sql += QStringLiteral(" AND i.key <= ?");
            binds << *request.range->upper;
        }
        sql += QStringLiteral(" ORDER BY i.key %1, i.path %1").arg(dir);
    }
    QSqlQuery &q = prepared(sql);
    for (qsizetype i = 0; i < binds.size(); ++i) q.bindValue(int(i), binds[i]);
    exec(q);
    try {
        while (q.next()) {
            const QByteArray key = withKey ? q.value(7).toByteArray() : QByteArray();
            if (!visit(key, readDocument(q))) break;
        }
    } catch (...) {
        q.finish();
        throw;
    }
    q.finish();
}

void SqliteStorage::commit(const std::vector<StorageWrite> &writes, qint64 version, Timestamp commitTime,
                           const std::optional<AppliedBatch> &batch) {
    if (!db_.transaction()) fail(QStringLiteral("begin"), db_.lastError());
    try {
        for (const auto &w : writes) {
            QSqlQuery &dropIndex = prepared(QStringLiteral("DELETE FROM field_index WHERE path = ?"));
            dropIndex.bindValue(0, w.path);
            exec(dropIndex);
            if (!w.document) {
                QSqlQuery &del = prepared(QStringLiteral("DELETE FROM documents WHERE path = ?"));
                del.bindValue(0, w.path);
                exec(del);
                continue;
            }
            const RemoteDocument &d = *w.document;
            const QString parent = paths::parentOf(d.path);
            QSqlQuery &put = prepared(QStringLiteral(
                "INSERT OR REPLACE INTO documents (path, parent, collection_id, data, version, create_s, create_ns, "
                "update_s, update_ns) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            put.bindValue(0, d.path);
            put.bindValue(1, parent);
            put.bindValue(2, paths::lastSegment(parent));
            put.bindValue(3, codec::encodeMap(d.data));
            put.bindValue(4, d.version);
            put.bindValue(5, qlonglong(d.createTime.seconds));
            put.bindValue(6, d.createTime.nanoseconds);
            put.bindValue(7, qlonglong(d.updateTime.seconds));
            put.bindValue(8, d.updateTime.nanoseconds);
            exec(put);
            QSqlQuery &addIndex = prepared(
                QStringLiteral("INSERT OR IGNORE INTO field_index (parent, field, key, path) VALUES (?, ?, ?, ?)"));
            for (const auto &[field, key] : indexEntries(d.data)) {
                addIndex.bindValue(0, parent);
                addIndex.bindValue(1, field);
                addIndex.bindValue(2, key);
                addIndex.bindValue(3, d.path);
                exec(addIndex);
            }
        }
        QSqlQuery &state = prepared(QStringLiteral(
            "INSERT OR REPLACE INTO store_state (id, version, commit_s, commit_ns) VALUES (1, ?, ?, ?)"));
        state.bindValue(0, version);
        state.bindValue(1, qlonglong(commitTime.seconds));
        state.bindValue(2, commitTime.nanoseconds);
        exec(state);
        if (batch) {
            QSqlQuery &b = prepared(QStringLiteral(
                "INSERT OR REPLACE INTO applied_batches (client_id, batch_id, version, commit_s, commit_ns) "
                "VALUES (?, ?, ?, ?, ?)"));
            b.bindValue(0, batch->clientId);
            b.bindValue(1, batch->batchId);
            b.bindValue(2, batch->version);
            b.bindValue(3, qlonglong(batch->commitTime.seconds));
            b.bindValue(4, batch->commitTime.nanoseconds);
            exec(b);
        }
        if (!db_.commit()) fail(QStringLiteral("commit"), db_.lastError());
    } catch (...) {
        db_.rollback();
        throw;
    }
    version_ = version;
    lastCommitTime_ = commitTime;
}

std::optional<AppliedBatch> SqliteStorage::lastBatch(const QString &clientId) const {
    QSqlQuery &q = prepared(
        QStringLiteral("SELECT batch_id, version, commit_s, commit_ns FROM applied_batches WHERE client_id = ?"));
    q.bindValue(0, clientId);
    exec(q);
    std::optional<AppliedBatch> out;
    if (q.next())
        out = AppliedBatch{clientId, q.value(0).toLongLong(), q.value(1).toLongLong(),
                           Timestamp{q.value(2).toLongLong(), int32_t(q.value(3).toInt())}};
    q.finish();
    return out;
}

}  // namespace cloud::engine
