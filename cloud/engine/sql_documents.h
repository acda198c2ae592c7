#pragma once

#include "cloud/engine/storage.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <functional>
#include <memory>

// What the SQL storages (SQLite, PostgreSQL) share: their tables hold documents and field
// indexes in the same columns, read and scanned by the same statements.
namespace cloud::engine::sql {

[[noreturn]] void fail(const QString &what, const QSqlError &e);

// Statements of one connection, each prepared once (forward-only).
class StatementCache {
public:
    explicit StatementCache(QSqlDatabase &db) : db_(db) {}
    QSqlQuery &prepared(const QString &sql);
    void clear() { statements_.clear(); }

private:
    QSqlDatabase &db_;
    QHash<QString, std::shared_ptr<QSqlQuery>> statements_;
};

// Runs a prepared statement; fails with internal.
void exec(QSqlQuery &q);
// Moves to the next row: false at the end, internal when the read broke off (a damaged file),
// so a failed read is never taken for fewer rows.
bool nextRow(QSqlQuery &q);

// The document columns, as "d.path, d.data, ...", and a document read from them. A row whose
// seal does not match what it holds was changed outside the server: it is refused (internal)
// and logged, never served. Rows written before seals existed have none and are read as they are.
const QString &documentColumns();
// With `fields`, only those top-level fields of the data are decoded.
RemoteDocument readDocument(const QSqlQuery &q, const std::optional<QSet<QString>> &fields = std::nullopt);
// The same from a row of those columns' values.
RemoteDocument readDocument(const QVariantList &row);
// The seal of a row: a 64-bit FNV-1a over its path, stored data and times.
qint64 documentSeal(const QString &path, const QByteArray &data, qint64 version, qint64 createS, int createNs,
                    qint64 updateS, int updateNs);

// The statement of a scan and its values; with an index range the key follows the document columns.
struct ScanStatement {
    QString sql;
    QVariantList binds;
    bool withKey = false;
    std::optional<QSet<QString>> fields;
};
// Where a page of a scan goes on from: the last row of the page before.
struct ScanCursor {
    QByteArray key;  // empty for a scan without an index range
    QString path;
};
// The whole scan; with `pageSize`, only that many rows after `after` in the scan's order.
ScanStatement scanStatement(const ScanRequest &request, const std::optional<ScanCursor> &after = std::nullopt,
                            int pageSize = 0);
// What a visited scan (or page) came to.
struct ScanVisit {
    int rows = 0;          // rows handed to the visitor
    bool stopped = false;  // the visitor asked for no more
    ScanCursor last;       // the last row handed over
};
// Binds, runs and visits a scan's rows until the visitor stops.
ScanVisit visitScan(QSqlQuery &q, const ScanStatement &scan, const ScanVisitor &visit);

// Rows put into `table` in as few statements as possible, each row `width` values of `values`
// (a row already there is left as it is). `run` executes each statement.
void insertRows(StatementCache &statements, const QString &table, const QString &columns, int width,
                const QVariantList &values, const std::function<void(QSqlQuery &)> &run);

// Removes the index rows a write leaves stale and, when the write deletes the document, its row;
// true when the document is gone. Otherwise `added` is set to the index rows to add (all of the
// document's when its previous state is not known, else only those it did not have).
// `run` executes each statement with its values.
using Run = std::function<void(const QString &sql, const QVariantList &values)>;
// What a write does to the index rows of its document: all of them removed first (the previous
// state is not known, or the document is removed), then `removed` and `added` (field, key).
struct IndexChange {
    bool dropsAll = false;
    std::vector<std::pair<QString, QByteArray>> removed;
    std::vector<std::pair<QString, QByteArray>> added;
};
IndexChange indexChangeOf(const StorageWrite &write);
bool dropOldRows(const Run &run, const StorageWrite &write, std::vector<std::pair<QString, QByteArray>> &added);
// A write of a document over a known previous state, as rows ahead of its commit: its data
// encoded and the index rows it removes and adds. None for any other write.
std::shared_ptr<const PreparedWrite> prepareRows(const StorageWrite &write);

// The version of the document at a path, without reading it.
const QString &versionSql();

// Binds values to a statement's placeholders in order.
void bindAll(QSqlQuery &q, const QVariantList &values);
// A document's row: path, parent, collection_id, data, version, create_s, create_ns, update_s, update_ns, seal.
// `write` is the document's own when it carries its rows from prepareRows().
QVariantList documentRow(const RemoteDocument &d, const StorageWrite *write = nullptr);
// A batch's row: client_id, batch_id, version, commit_s, commit_ns.
QVariantList batchRow(const AppliedBatch &b);

// The last batch a client had applied: batch_id, version, commit_s, commit_ns.
const QString &batchSql();

}  // namespace cloud::engine::sql
