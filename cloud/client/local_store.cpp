/*
 * Keeps the client's cached documents, its queue of unsent write batches and a few named values in
 * one SQLite file, so that they survive a restart. The constructor opens the file; if it proves
 * damaged, the file is set aside, a new one is opened and the queue is carried over from the old
 * one. Statements that return no rows go through prepared(), which keeps them ready for reuse.
 * Changes that belong together run between begin() and commit(), with a rollback and a rethrow on
 * failure.
 */
#include "cloud/client/local_store.h"

#include "cloud/engine/sql_documents.h"
#include "cloud/engine/sqlite_check.h"
#include "cloud/value/codec.h"
#include "cloud/value/error.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace cloud {

namespace {

// Damage gets its own exception type because the constructor answers that one, and no other, by
// rebuilding the store; a failure of another kind leaves the constructor as an internal error.
[[noreturn]] void fail(const QString &what, const QSqlError &e) {
    const QString message = QStringLiteral("local cloud store %1 failed: %2").arg(what, e.text());
    if (engine::isDamage(e)) throw engine::DamagedStoreError(message);
    throw Error(ErrorCode::Internal, message);
}

// The two enums are stored as plain integers, so renumbering Write::Kind or Precondition::Kind
// would change the meaning of batches already on disk. The keys must match those in
// decodeWrites().
QByteArray encodeWrites(const std::vector<Write> &writes) {
    QCborArray out;
    for (const auto &w : writes) {
        QCborMap m;
        m.insert(QStringLiteral("kind"), int(w.kind));
        m.insert(QStringLiteral("path"), w.path);
        m.insert(QStringLiteral("data"), codec::toCbor(w.data));
        m.insert(QStringLiteral("merge"), w.merge);
        m.insert(QStringLiteral("pre"), int(w.precondition.kind));
        m.insert(QStringLiteral("preVersion"), w.precondition.version);
        out.append(m);
    }
    return QCborValue(out).toCbor();
}

// Throws when the bytes do not hold an array. Inside an entry, a missing number reads as 0 and a
// missing flag as false, so a key added later must give those values the meaning that suits older
// batches.
std::vector<Write> decodeWrites(const QByteArray &bytes) {
    const QCborValue c = QCborValue::fromCbor(bytes);
    if (!c.isArray()) throw Error(ErrorCode::Internal, QStringLiteral("unreadable queued batch"));
    std::vector<Write> out;
    for (const auto &e : c.toArray()) {
        const QCborMap m = e.toMap();
        Write w;
        w.kind = Write::Kind(m.value(QStringLiteral("kind")).toInteger());
        w.path = m.value(QStringLiteral("path")).toString();
        w.data = codec::fromCbor(m.value(QStringLiteral("data"))).toMap();
        w.merge = m.value(QStringLiteral("merge")).toBool();
        w.precondition.kind = Precondition::Kind(m.value(QStringLiteral("pre")).toInteger());
        w.precondition.version = m.value(QStringLiteral("preVersion")).toInteger();
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace

// Qt keeps database connections by name for the whole process; the random part lets several stores
// be open side by side.
LocalStore::LocalStore(const QString &dataFolder) : connectionName_(QStringLiteral("cloud-cache-") + ids::newUuid()) {
    if (!QDir().mkpath(dataFolder))
        throw Error(ErrorCode::Internal, QStringLiteral("cannot create the folder %1").arg(dataFolder));
    const QString file = QDir(dataFolder).filePath(QStringLiteral("cloud_cache.sqlite"));
    try {
        open(file);
    } catch (const engine::DamagedStoreError &e) {
        // Never served short: the cache is kept for a person to look at and filled again from the server.
        close();
        // The connection must be closed by now: the file is about to be moved, and open()
        // registers the same connection name again. Damage found by that second open() is not
        // caught here and reaches the caller.
        const QString kept = engine::setAside(file, QStringLiteral("damaged"));
        logLine(QStringLiteral("[cloud] %1; kept as %2, the cache is rebuilt from the server").arg(e.message(), kept));
        open(file);
        carryOver(kept);
    }
}

void LocalStore::open(const QString &file) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(file);
    if (!db_.open()) fail(QStringLiteral("open"), db_.lastError());
    run(QStringLiteral("PRAGMA journal_mode=WAL"));
    // In WAL mode, FULL syncs the log at every commit, so a batch whose commit returned is still
    // there after a power loss.
    run(QStringLiteral("PRAGMA synchronous=FULL"));
    engine::checkIntegrity(db_, file);
    run(
        QStringLiteral("CREATE TABLE IF NOT EXISTS documents (path TEXT PRIMARY KEY, present INTEGER NOT NULL, "
                       "data BLOB, version INTEGER NOT NULL, create_s INTEGER, create_ns INTEGER, update_s INTEGER, "
                       "update_ns INTEGER)"));
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS pending_batches (id INTEGER PRIMARY KEY, writes BLOB NOT NULL)"));
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS client_state (name TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT value FROM client_state WHERE name = 'client_id'"))) fail("read", q.lastError());
    // The client id is made once per file and read back at every later start; a rebuilt file gets
    // a new one here, which carryOver() replaces if the old one can be read.
    if (engine::sql::nextRow(q)) {
        clientId_ = q.value(0).toString();
    } else {
        clientId_ = ids::newUuid();
        run(QStringLiteral("INSERT INTO client_state (name, value) VALUES ('client_id', ?)"), {clientId_});
    }
}

void LocalStore::close() {
    // The order matters: Qt wants every query and handle of a connection gone before
    // removeDatabase(), so the cached statements go first, then the member handle.
    prepared_.clear();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

// The writes still queued in a damaged cache, and the name the server knows them by, come
// over when they read whole; otherwise they stay in the kept file only.
void LocalStore::carryOver(const QString &keptFile) {
    const QString name = connectionName_ + QStringLiteral("-kept");
    try {
        QSqlDatabase kept = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        kept.setDatabaseName(keptFile);
        kept.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!kept.open()) fail(QStringLiteral("open"), kept.lastError());
        QSqlQuery read(kept);
        read.setForwardOnly(true);
        // Everything is read into memory before the first write. A row that cannot be read or a
        // batch that does not decode throws before begin(), leaving the new store untouched: state
        // and queue come over together or not at all.
        std::vector<QVariantList> state, queued;
        if (!read.exec(QStringLiteral("SELECT name, value FROM client_state"))) fail("read", read.lastError());
        while (engine::sql::nextRow(read)) state.push_back({read.value(0), read.value(1)});
        if (!read.exec(QStringLiteral("SELECT id, writes FROM pending_batches ORDER BY id")))
            fail("read", read.lastError());
        while (engine::sql::nextRow(read)) {
            decodeWrites(read.value(1).toByteArray());  // a batch that does not decode is not carried
            queued.push_back({read.value(0), read.value(1)});
        }
        read.finish();
        begin();
        try {
            // Replaces, because open() has already written a fresh client_id into the new file.
            // The last_batch_id row comes over the same way, so numbering continues after the
            // carried batches.
            for (const QVariantList &row : state)
                run(QStringLiteral("INSERT OR REPLACE INTO client_state (name, value) VALUES (?, ?)"), row);
            for (const QVariantList &row : queued)
                run(QStringLiteral("INSERT INTO pending_batches (id, writes) VALUES (?, ?)"), row);
            commit();
        } catch (...) {
            rollback();
            throw;
        }
        // Only after the commit, so that the id in memory and the one in the file stay the same
        // when the transaction is rolled back.
        for (const QVariantList &row : state)
            if (row[0].toString() == QLatin1String("client_id")) clientId_ = row[1].toString();
        logLine(
            QStringLiteral("[cloud] %1 queued write batch(es) came over from the damaged cache").arg(queued.size()));
    } catch (const std::exception &e) {
        // Not rethrown: the store is usable without the old queue, so the constructor still
        // succeeds.
        logLine(QStringLiteral("[cloud] the queued writes of the damaged cache could not be read (%1); they stay in %2")
                    .arg(QString::fromUtf8(e.what()), keptFile));
    }
    // Placed after the try block, where the handle and the query on this connection have already
    // been destroyed.
    QSqlDatabase::removeDatabase(name);
}

LocalStore::~LocalStore() {
    close();
}

// Statements are cached by their exact text, so values must be bound rather than written into the
// SQL; otherwise each value would add another entry that stays until close().
QSqlQuery &LocalStore::prepared(const QString &sql) {
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
        QSqlQuery q(db_);
        if (!q.prepare(sql)) fail(QStringLiteral("prepare"), q.lastError());
        it = prepared_.emplace(sql, std::move(q)).first;
    }
    return it->second;
}

void LocalStore::run(const QString &sql, const QVariantList &binds) {
    QSqlQuery &q = prepared(sql);
    for (qsizetype i = 0; i < binds.size(); ++i) q.bindValue(int(i), binds[i]);
    if (!q.exec()) fail(QStringLiteral("statement"), q.lastError());
    q.finish();  // kept prepared, but holding no read of the file
}

// Prepared like any statement: the driver's own begin and commit parse theirs each time, which
// cost a device more than the rows it saves.
void LocalStore::begin() {
    run(QStringLiteral("BEGIN"));
}

void LocalStore::commit() {
    run(QStringLiteral("COMMIT"));
}

// Swallows its own failure so that the callers' catch blocks can rethrow the error that caused the
// rollback.
void LocalStore::rollback() noexcept {
    try {
        run(QStringLiteral("ROLLBACK"));
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[cloud] local cloud store rollback failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

std::vector<RemoteDocument> LocalStore::loadDocuments() {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT path, present, data, version, create_s, create_ns, update_s, update_ns "
                               "FROM documents")))
        fail(QStringLiteral("read"), q.lastError());
    std::vector<RemoteDocument> out;
    while (engine::sql::nextRow(q)) {
        RemoteDocument d;
        d.path = q.value(0).toString();
        d.exists = q.value(1).toBool();
        // A row with present = 0 records that the document is known to be missing: it has no data,
        // but its version is still loaded.
        if (d.exists) d.data = codec::decodeMap(q.value(2).toByteArray());
        d.version = q.value(3).toLongLong();
        d.createTime = Timestamp{q.value(4).toLongLong(), int32_t(q.value(5).toInt())};
        d.updateTime = Timestamp{q.value(6).toLongLong(), int32_t(q.value(7).toInt())};
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<PendingBatch> LocalStore::loadBatches() {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // Ids grow with each batch appended, so this order is the order of queuing. One unreadable
    // batch fails the whole load.
    if (!q.exec(QStringLiteral("SELECT id, writes FROM pending_batches ORDER BY id"))) fail("read", q.lastError());
    std::vector<PendingBatch> out;
    while (engine::sql::nextRow(q))
        out.push_back(PendingBatch{q.value(0).toLongLong(), decodeWrites(q.value(1).toByteArray())});
    return out;
}

qint64 LocalStore::nextBatchId() {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("SELECT value FROM client_state WHERE name = 'last_batch_id'")))
        fail("read", q.lastError());
    // Counts from the stored last id, not from the rows in the queue: once batch 7 is sent and
    // removed, the next is still 8. Nothing is reserved here, so a second call before
    // appendBatch() returns the same number.
    return engine::sql::nextRow(q) ? q.value(0).toLongLong() + 1 : 1;
}

void LocalStore::saveDocuments(const std::vector<RemoteDocument> &docs) {
    if (docs.empty()) return;
    // One transaction for the whole list: either all the documents are stored or none. It begins
    // outside the try, so a BEGIN that fails is not followed by a rollback.
    begin();
    try {
        QSqlQuery &q =
            prepared(QStringLiteral("INSERT OR REPLACE INTO documents (path, present, data, version, "
                                    "create_s, create_ns, update_s, update_ns) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const auto &d : docs) {
            q.bindValue(0, d.path);
            q.bindValue(1, d.exists ? 1 : 0);
            q.bindValue(2, d.exists ? codec::encodeMap(d.data) : QByteArray());
            q.bindValue(3, d.version);
            q.bindValue(4, qlonglong(d.createTime.seconds));
            q.bindValue(5, d.createTime.nanoseconds);
            q.bindValue(6, qlonglong(d.updateTime.seconds));
            q.bindValue(7, d.updateTime.nanoseconds);
            if (!q.exec()) fail(QStringLiteral("write"), q.lastError());
        }
        q.finish();
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void LocalStore::appendBatch(const PendingBatch &batch) {
    begin();
    try {
        run(QStringLiteral("INSERT INTO pending_batches (id, writes) VALUES (?, ?)"),
            {batch.id, encodeWrites(batch.writes)});
        // Saved in the same transaction as the batch. If batch 8 were stored while the last id
        // stayed 7, nextBatchId() would give 8 again and the plain INSERT above would fail on the
        // primary key.
        run(QStringLiteral("INSERT OR REPLACE INTO client_state (name, value) VALUES ('last_batch_id', ?)"),
            {QString::number(batch.id)});
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

// A single statement, so it needs no explicit transaction. An id that is not queued deletes
// nothing and raises no error, and last_batch_id stays as it is.
void LocalStore::removeBatch(qint64 id) {
    run(QStringLiteral("DELETE FROM pending_batches WHERE id = ?"), {id});
}

}  // namespace cloud
