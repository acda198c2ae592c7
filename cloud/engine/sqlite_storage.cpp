#include "cloud/engine/sqlite_storage.h"

#include "cloud/engine/index_key.h"
#include "cloud/engine/sqlite_check.h"
#include "cloud/value/error.h"
#include "cloud/value/path.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"

#include <QSqlError>
#include <QVariant>

#include <chrono>

#include <algorithm>

namespace cloud::engine {

namespace {

using sql::fail;

// Run on every opening, before any table is touched. With synchronous=FULL the log is synced at
// each commit, so a commit that has returned survives a power loss.
const char *kPragmas[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=FULL",
    // The log is copied back into the file by the checkpointer's thread, never inside a commit.
    "PRAGMA wal_autocheckpoint=0",
};

// Run on every opening too, hence IF NOT EXISTS. That leaves an existing table's columns as they
// are, which is why addSealColumn follows. The primary key of field_index spans all four columns,
// so the rows insertRows repeats conflict and are dropped.
const char *kSchema[] = {
    "CREATE TABLE IF NOT EXISTS documents (path TEXT PRIMARY KEY, parent TEXT NOT NULL, "
    "collection_id TEXT NOT NULL, data BLOB NOT NULL, version INTEGER NOT NULL, create_s INTEGER NOT NULL, "
    "create_ns INTEGER NOT NULL, update_s INTEGER NOT NULL, update_ns INTEGER NOT NULL, seal INTEGER) WITHOUT ROWID",
    "CREATE INDEX IF NOT EXISTS documents_by_parent ON documents(parent, path)",
    "CREATE INDEX IF NOT EXISTS documents_by_group ON documents(collection_id, path)",
    "CREATE TABLE IF NOT EXISTS field_index (parent TEXT NOT NULL, field TEXT NOT NULL, key BLOB NOT NULL, "
    "path TEXT NOT NULL, PRIMARY KEY (parent, field, key, path)) WITHOUT ROWID",
    "CREATE INDEX IF NOT EXISTS field_index_by_path ON field_index(path)",
    // One row written by stores made when the whole store was numbered in one sequence: its
    // version is where every root document's numbering starts. Newer stores never write it.
    "CREATE TABLE IF NOT EXISTS store_state (id INTEGER PRIMARY KEY CHECK (id = 1), version INTEGER NOT NULL, "
    "commit_s INTEGER NOT NULL, commit_ns INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS root_versions (root TEXT PRIMARY KEY, version INTEGER NOT NULL, "
    "commit_s INTEGER NOT NULL, commit_ns INTEGER NOT NULL) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS applied_batches (client_id TEXT PRIMARY KEY, batch_id INTEGER NOT NULL, "
    "version INTEGER NOT NULL, commit_s INTEGER NOT NULL, commit_ns INTEGER NOT NULL)",
};

void run(QSqlDatabase &db, const char *sql, const QString &filePath) {
    QSqlQuery q(db);
    if (q.exec(QString::fromLatin1(sql))) return;
    if (isDamage(q.lastError())) failDamaged(filePath, q.lastError().text());
    fail(QStringLiteral("set-up"), q.lastError());
}

}  // namespace

// Qt keeps connections in one table by name, and adding a name again replaces the earlier
// connection, so each storage takes a fresh one.
SqliteStorage::SqliteStorage(const QString &filePath, IntegrityCheck check, qint64 restartLogAboveFrames)
    : connectionName_(QStringLiteral("cloud-storage-") + ids::newUuid()) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(filePath);
    try {
        setUp(filePath, check, restartLogAboveFrames);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the named connection has to be
        // removed here.
        closeConnection();
        throw;
    }
}

void SqliteStorage::setUp(const QString &filePath, IntegrityCheck check, qint64 restartLogAboveFrames) {
    if (!db_.open()) fail(QStringLiteral("open of %1").arg(filePath), db_.lastError());
    for (const char *sql : kPragmas) run(db_, sql, filePath);
    const auto started = std::chrono::steady_clock::now();
    // Checked before the schema and the numbering, so no table is created in, and no version read
    // from, a file that fails.
    checkIntegrity(db_, filePath, check);
    if (check == IntegrityCheck::Full) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        logLine(QStringLiteral("[cloud] full integrity check of %1 passed in %2 ms").arg(filePath).arg(ms.count()));
    }
    for (const char *sql : kSchema) run(db_, sql, filePath);
    addSealColumn(filePath);
    loadMeta();
    checkpointer_ = std::make_unique<WalCheckpointer>(filePath, restartLogAboveFrames);
}

SqliteStorage::~SqliteStorage() {
    closeConnection();
}

void SqliteStorage::closeConnection() {
    // The order matters: the checkpointer stops first, then the cached queries go, since they hold
    // on to the connection. Qt wants no handle left when a connection is removed, so db_ is
    // replaced by an empty one before its name is.
    checkpointer_.reset();
    statements_.clear();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlQuery &SqliteStorage::prepared(const QString &sql) const {
    return statements_.prepared(sql);
}

void SqliteStorage::exec(QSqlQuery &q) const {
    sql::exec(q);
}

void SqliteStorage::addSealColumn(const QString &filePath) {
    QSqlQuery columns(db_);
    if (!columns.exec(QStringLiteral("PRAGMA table_info(documents)")))
        fail(QStringLiteral("set-up"), columns.lastError());
    // Column 1 of table_info is the column's name. A seal added below is NULL in existing rows,
    // and readDocument takes NULL as having no seal to check.
    while (columns.next())
        if (columns.value(1).toString() == QLatin1String("seal")) return;
    run(db_, "ALTER TABLE documents ADD COLUMN seal INTEGER", filePath);
}

void SqliteStorage::loadMeta() {
    const Numbering n = readNumbering();
    floor_ = n.floor;
    roots_ = n.roots;
    version_ = n.newest;
    lastCommitTime_ = n.lastCommitTime;
}

void SqliteStorage::scan(const ScanRequest &request, const ScanVisitor &visit) const {
    const sql::ScanStatement scan = sql::scanStatement(request);
    // The query comes from the cache, so a visitor must not start a scan with the same text while
    // this one is running.
    sql::visitScan(prepared(scan.sql), scan, visit);
}

// Either all the writes, versions and the batch take effect or none do. Inside a group that holds
// for this commit alone, and nothing is durable until endGroup.
void SqliteStorage::commit(const std::vector<StorageWrite> &writes, const RootVersions &versions,
                           Timestamp commitTime, const std::optional<AppliedBatch> &batch) {
    if (group_ && group_->lost)
        throw Error(ErrorCode::Internal, QStringLiteral("storage commit failed: its group is lost"));
    // Only outside a group: SQLite refuses a checkpoint on a connection that has a write
    // transaction open.
    if (!group_) restartLogIfWanted();
    if (!group_ && !db_.transaction()) fail(QStringLiteral("begin"), db_.lastError());
    // Inside a group each commit is a savepoint of its own: one that fails is undone alone.
    QSqlError failed;
    if (group_ && !plain("SAVEPOINT one_commit", &failed)) {
        // Without a savepoint this commit could not be undone alone, so the group is given up and
        // endGroup will roll it back.
        group_->lost = true;
        fail(QStringLiteral("savepoint"), failed);
    }
    try {
        std::vector<std::pair<QString, QByteArray>> added;
        QVariantList indexRows;
        const auto run = [this](const QString &sql, const QVariantList &values) {
            QSqlQuery &q = prepared(sql);
            sql::bindAll(q, values);
            exec(q);
        };
        for (const auto &w : writes) {
            // True means the document was deleted: it has no row to write and no index rows to
            // add.
            if (sql::dropOldRows(run, w, added)) continue;
            const RemoteDocument &d = *w.document;
            const QString parent = paths::parentOf(d.path);
            run(QStringLiteral(
                    "INSERT OR REPLACE INTO documents (path, parent, collection_id, data, version, create_s, create_ns, "
                    "update_s, update_ns, seal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                sql::documentRow(d, &w));
            // Flattened to four values a row, in the order of the column list passed to insertRows
            // below.
            for (const auto &[field, key] : added) indexRows << parent << field << key << d.path;
        }
        // Many rows a statement: the widest document's rows go in a few steps, not one apiece.
        sql::insertRows(statements_, QStringLiteral("field_index"), QStringLiteral("parent, field, key, path"), 4,
                        indexRows, [this](QSqlQuery &q) { exec(q); });
        for (const auto &[root, version] : versions)
            run(QStringLiteral(
                    "INSERT OR REPLACE INTO root_versions (root, version, commit_s, commit_ns) VALUES (?, ?, ?, ?)"),
                {root, version, qlonglong(commitTime.seconds), commitTime.nanoseconds});
        if (batch)
            run(QStringLiteral("INSERT OR REPLACE INTO applied_batches (client_id, batch_id, version, commit_s, "
                               "commit_ns) VALUES (?, ?, ?, ?, ?)"),
                sql::batchRow(*batch));
        // RELEASE only folds the savepoint into the group's transaction; the file gets the changes
        // when the group ends.
        if (group_ && !plain("RELEASE one_commit", &failed)) fail(QStringLiteral("release"), failed);
        if (!group_ && !db_.commit()) fail(QStringLiteral("commit"), db_.lastError());
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to follow,
        // or the next commit would nest inside it.
        if (!group_)
            db_.rollback();
        else if (!plain("ROLLBACK TO one_commit") || !plain("RELEASE one_commit"))
            group_->lost = true;  // the transaction went with it (a rollback the database chose)
        throw;
    }
    // Reached only when the database took everything, so a failed commit leaves the numbers in
    // memory as they were.
    for (const auto &[root, version] : versions) {
        // Only a root's first change in the group is noted: one that goes from 4 to 5 and then 6
        // goes back to 4. An empty value means the root was not known before and must be removed
        // again.
        if (group_ && !group_->roots.contains(root)) {
            const auto known = roots_.constFind(root);
            group_->roots.emplace(root, known == roots_.constEnd() ? std::nullopt : std::optional<qint64>(*known));
        }
        roots_.insert(root, version);
        // Roots are numbered separately, so a commit to one that lags behind must not lower the
        // store's newest version.
        version_ = std::max(version_, version);
    }
    lastCommitTime_ = commitTime;
}

// Reports failure by its result instead of throwing, so the catch block in commit can use it and
// still rethrow the first error.
bool SqliteStorage::plain(const char *sql, QSqlError *error) {
    QSqlQuery q(db_);
    if (q.exec(QString::fromLatin1(sql))) return true;
    if (error) *error = q.lastError();
    return false;
}

void SqliteStorage::restartLogIfWanted() {
    // Callers come here before they open a transaction, so the copy never runs inside one.
    if (!checkpointer_ || !checkpointer_->restartWanted()) return;
    // PASSIVE never waits; copied whole, the next commit starts the log over. Either way the
    // checkpointer goes on after this one try, so a reader that holds the log back costs one.
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
        logLine(QStringLiteral("[cloud] copy of the log back failed: %1").arg(q.lastError().text()));
    q.finish();
    checkpointer_->writerCopied();
}

void SqliteStorage::beginGroup() {
    restartLogIfWanted();
    if (!db_.transaction()) fail(QStringLiteral("begin"), db_.lastError());
    // Set only once the transaction is open, so a failed begin leaves no group behind. The version
    // and time are kept for abortGroup; roots are noted as they change.
    group_ = GroupStart{version_, lastCommitTime_, {}};
}

void SqliteStorage::endGroup() {
    if (!group_) return;
    // Some commits of the group may already have returned successfully, so the loss must be thrown
    // here for the caller to learn that none of them lasted.
    if (group_->lost) {
        abortGroup();
        throw Error(ErrorCode::Internal, QStringLiteral("storage commit failed: the group was lost"));
    }
    if (!db_.commit()) {
        // Copied before abortGroup, whose rollback could replace the connection's last error.
        const QSqlError e = db_.lastError();
        abortGroup();
        fail(QStringLiteral("commit"), e);
    }
    group_.reset();
}

// Does nothing without a group, so it can follow an endGroup that has failed and already cleaned
// up.
void SqliteStorage::abortGroup() {
    if (!group_) return;
    db_.rollback();
    version_ = group_->version;
    lastCommitTime_ = group_->commitTime;
    for (const auto &[root, before] : group_->roots) {
        if (before)
            roots_[root] = *before;
        else
            roots_.remove(root);
    }
    group_.reset();
}

}  // namespace cloud::engine
