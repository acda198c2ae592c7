#include "cloud/engine/postgres_storage.h"

#include "cloud/engine/index_key.h"
#include "cloud/value/error.h"
#include "cloud/value/path.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <map>

namespace cloud::engine {

namespace {

using sql::fail;

// Paths and field names compare in bytes (UTF-8), as in SQLite, whatever the database's locale.
const char *kSchema[] = {
    "CREATE TABLE IF NOT EXISTS documents (path TEXT COLLATE \"C\" PRIMARY KEY, parent TEXT COLLATE \"C\" NOT NULL, "
    "collection_id TEXT COLLATE \"C\" NOT NULL, data BYTEA NOT NULL, version BIGINT NOT NULL, "
    "create_s BIGINT NOT NULL, create_ns INTEGER NOT NULL, update_s BIGINT NOT NULL, update_ns INTEGER NOT NULL, "
    "seal BIGINT)",
    // Stores made before rows were sealed.
    "ALTER TABLE documents ADD COLUMN IF NOT EXISTS seal BIGINT",
    "CREATE INDEX IF NOT EXISTS documents_by_parent ON documents (parent, path)",
    "CREATE INDEX IF NOT EXISTS documents_by_group ON documents (collection_id, path)",
    "CREATE TABLE IF NOT EXISTS field_index (parent TEXT COLLATE \"C\" NOT NULL, field TEXT COLLATE \"C\" NOT NULL, "
    "key BYTEA NOT NULL, path TEXT COLLATE \"C\" NOT NULL, PRIMARY KEY (parent, field, key, path))",
    "CREATE INDEX IF NOT EXISTS field_index_by_path ON field_index (path)",
    "CREATE TABLE IF NOT EXISTS store_state (id INTEGER PRIMARY KEY CHECK (id = 1), version BIGINT NOT NULL, "
    "commit_s BIGINT NOT NULL, commit_ns INTEGER NOT NULL)",
    "INSERT INTO store_state (id, version, commit_s, commit_ns) VALUES (1, 0, 0, 0) ON CONFLICT DO NOTHING",
    "CREATE TABLE IF NOT EXISTS applied_batches (client_id TEXT COLLATE \"C\" PRIMARY KEY, batch_id BIGINT NOT NULL, "
    "version BIGINT NOT NULL, commit_s BIGINT NOT NULL, commit_ns INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS change_log (version BIGINT NOT NULL, path TEXT COLLATE \"C\" NOT NULL, "
    "origin TEXT NOT NULL, PRIMARY KEY (version, path))",
};

// Commits further back than this are dropped from the change log; an instance that has not
// heard of them by then has been cut off far longer than any listener waits.
constexpr qint64 kChangeLogVersions = 100000;
constexpr int kPruneEvery = 500;
constexpr int kWatchEveryMs = 2000;

QString connectOptions(const QString &options) {
    if (options.contains(QLatin1String("application_name="))) return options;
    return options.isEmpty() ? QStringLiteral("application_name=zerbano-cloud")
                             : options + QStringLiteral(";application_name=zerbano-cloud");
}

}  // namespace

PostgresAddress PostgresAddress::parse(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres")))
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("not a PostgreSQL address: %1").arg(url.toString(QUrl::RemovePassword)));
    PostgresAddress a;
    if (!url.host().isEmpty()) a.host = url.host();
    a.port = url.port(5432);
    a.database = url.path().mid(1);
    a.user = url.userName();
    a.password = url.password();
    QStringList options;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("schema"))
            a.schema = value;
        else
            options << key + QLatin1Char('=') + value;
    }
    a.options = options.join(QLatin1Char(';'));
    static const QRegularExpression kName(QStringLiteral("^[a-z_][a-z0-9_]{0,47}$"));
    if (!kName.match(a.schema).hasMatch())
        throw Error(ErrorCode::InvalidArgument,
                    QStringLiteral("schema \"%1\" must be lower-case letters, digits and _").arg(a.schema));
    if (a.database.isEmpty() || a.database.contains(QLatin1Char('/')))
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("the PostgreSQL address names no database"));
    return a;
}

QString PostgresAddress::describe() const {
    return QStringLiteral("postgresql://%1@%2:%3/%4 (schema %5)").arg(user, host).arg(port).arg(database, schema);
}

PostgresStorage::PostgresStorage(const PostgresAddress &address)
    : address_(address),
      connectionName_(QStringLiteral("cloud-pg-") + ids::newUuid()),
      listenName_(connectionName_ + QStringLiteral("-listen")),
      channel_(QStringLiteral("zerbano_cloud_") + address.schema),
      origin_(ids::newUuid()),
      notifications_(std::make_unique<QObject>()) {
    open();
}

PostgresStorage::~PostgresStorage() {
    if (watchTimer_) Clock::instance().cancel(watchTimer_);
    notifications_.reset();
    statements_.clear();
    if (inCommit_) db_.rollback();
    db_.close();
    listenDb_.close();
    db_ = QSqlDatabase();
    listenDb_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
    QSqlDatabase::removeDatabase(listenName_);
}

void PostgresStorage::open() {
    auto connectTo = [this](const QString &name) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(address_.host);
        db.setPort(address_.port);
        db.setDatabaseName(address_.database);
        db.setUserName(address_.user);
        db.setPassword(address_.password);
        db.setConnectOptions(connectOptions(address_.options));
        if (!db.open()) fail(QStringLiteral("connection to %1").arg(address_.describe()), db.lastError());
        return db;
    };
    db_ = connectTo(connectionName_);
    run(QStringLiteral("SET client_min_messages TO warning"));  // "already exists" notices are expected
    planEachRun();
    setUpSchema();
    loadState();
    reported_ = version_;

    listenDb_ = connectTo(listenName_);
    listen();
    scheduleWatch();
}

void PostgresStorage::listen() {
    QObject::connect(listenDb_.driver(), &QSqlDriver::notification, notifications_.get(),
                     [this](const QString &, QSqlDriver::NotificationSource, const QVariant &payload) {
                         inTurn([this, told = payload.toString()] { onNotification(told); });
                     });
    if (!listenDb_.driver()->subscribeToNotification(channel_))
        fail(QStringLiteral("listen on %1").arg(channel_), listenDb_.driver()->lastError());
}

// Opens a connection again after the database restarted or the network dropped.
void PostgresStorage::reconnectIfLost() const {
    if (!suspect_ || inCommit_) return;
    suspect_ = false;
    if (QSqlQuery(db_).exec(QStringLiteral("SELECT 1"))) return;
    logLine(QStringLiteral("[cloud] connection to %1 lost; opening it again").arg(address_.describe()));
    statements_.clear();
    db_.close();
    if (!db_.open()) {
        suspect_ = true;
        fail(QStringLiteral("reconnection to %1").arg(address_.describe()), db_.lastError());
    }
    run(QStringLiteral("SET client_min_messages TO warning"));
    run(QStringLiteral("SET search_path TO \"%1\"").arg(address_.schema));
    planEachRun();
}

// A generic plan takes one collection for any other: with a page's LIMIT it walks every document
// of the store in path order to find the few under a small collection. Plans use the values bound.
void PostgresStorage::planEachRun() const {
    run(QStringLiteral("SET plan_cache_mode TO force_custom_plan"));
}

// Every few seconds: the waiting connection still listens, and no commit of another server
// goes unreported even when its notification was lost with a connection.
void PostgresStorage::scheduleWatch() {
    QPointer<QObject> alive(notifications_.get());
    watchTimer_ = Clock::instance().schedule(kWatchEveryMs, [this, alive]() {
        if (!alive) return;
        watchTimer_ = 0;
        // The waiting connection belongs to the event loop and is looked at here; reading what
        // the other servers committed takes its turn with the engine.
        if (!QSqlQuery(listenDb_).exec(QStringLiteral("SELECT 1"))) {
            logLine(QStringLiteral("[cloud] notifications from %1 lost; listening again").arg(address_.describe()));
            listenDb_.close();
            if (listenDb_.open()) {
                try {
                    listen();
                } catch (const std::exception &e) {
                    logLine(QStringLiteral("[cloud] listening again failed: %1").arg(QString::fromUtf8(e.what())));
                }
            }
        }
        inTurn([this] {
            try {
                suspect_ = true;
                catchUp();
            } catch (const std::exception &e) {
                logLine(QStringLiteral("[cloud] reading the commits of other servers failed: %1")
                            .arg(QString::fromUtf8(e.what())));
            }
        });
        scheduleWatch();
    });
}

void PostgresStorage::run(const QString &sql) const {
    QSqlQuery q(db_);
    if (!q.exec(sql)) fail(QStringLiteral("set-up"), q.lastError());
}

void PostgresStorage::setUpSchema() {
    const QString schema = QLatin1Char('"') + address_.schema + QLatin1Char('"');  // checked by parse()
    // Several servers may start at once on an empty database: one sets the schema up.
    run(QStringLiteral("SELECT pg_advisory_lock(hashtext('zerbano-cloud-schema'))"));
    try {
        run(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema));
        run(QStringLiteral("SET search_path TO %1").arg(schema));
        for (const char *sql : kSchema) run(QString::fromLatin1(sql));
    } catch (...) {
        QSqlQuery(db_).exec(QStringLiteral("SELECT pg_advisory_unlock(hashtext('zerbano-cloud-schema'))"));
        throw;
    }
    run(QStringLiteral("SELECT pg_advisory_unlock(hashtext('zerbano-cloud-schema'))"));
}

QSqlQuery &PostgresStorage::prepared(const QString &sql) const {
    return statements_.prepared(sql);
}

void PostgresStorage::exec(QSqlQuery &q) const {
    try {
        sql::exec(q);
    } catch (const Error &) {
        suspect_ = true;
        throw;
    }
}

void PostgresStorage::loadState() {
    QSqlQuery &q = prepared(QStringLiteral("SELECT version, commit_s, commit_ns FROM store_state WHERE id = 1"));
    exec(q);
    if (sql::nextRow(q)) {
        version_ = q.value(0).toLongLong();
        lastCommitTime_ = Timestamp{q.value(1).toLongLong(), int32_t(q.value(2).toInt())};
    }
    q.finish();
}

std::optional<RemoteDocument> PostgresStorage::get(const QString &path) const {
    reconnectIfLost();
    QSqlQuery &q = prepared(QStringLiteral("SELECT %1 FROM documents d WHERE d.path = ?").arg(sql::documentColumns()));
    q.bindValue(0, path);
    exec(q);
    std::optional<RemoteDocument> out;
    if (sql::nextRow(q)) out = sql::readDocument(q);
    q.finish();
    return out;
}

std::optional<qint64> PostgresStorage::versionOf(const QString &path) const {
    reconnectIfLost();
    return sql::readVersion(prepared(sql::versionSql()), path);
}

void PostgresStorage::scan(const ScanRequest &request, const ScanVisitor &visit) const {
    reconnectIfLost();
    // In pages that grow: the server sends a whole result before the first row is read, so one
    // statement would ship a collection whole to a reader that wants its newest row.
    // The pages read one snapshot, as one statement would, unless a commit's transaction holds one.
    constexpr int kFirstPage = 32;
    constexpr int kLargestPage = 4096;
    const bool snapshot = !inCommit_ && !inScan_;
    if (snapshot) run(QStringLiteral("START TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    const bool outer = !inScan_;
    inScan_ = true;
    auto giveUp = [&] {
        if (outer) inScan_ = false;
        if (snapshot) QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    };
    try {
        std::optional<sql::ScanCursor> after;
        for (int pageSize = kFirstPage;; pageSize = std::min(pageSize * 4, kLargestPage)) {
            const sql::ScanStatement page = sql::scanStatement(request, after, pageSize);
            const sql::ScanVisit visited = sql::visitScan(prepared(page.sql), page, visit);
            if (visited.stopped || visited.rows < pageSize) break;
            after = visited.last;
        }
    } catch (const Error &) {
        giveUp();
        suspect_ = true;
        throw;
    } catch (...) {
        giveUp();
        throw;
    }
    if (outer) inScan_ = false;
    if (snapshot) run(QStringLiteral("COMMIT"));
}

void PostgresStorage::beginCommit() {
    if (inCommit_) return;
    reconnectIfLost();
    if (!db_.transaction()) {
        suspect_ = true;
        fail(QStringLiteral("begin"), db_.lastError());
    }
    inCommit_ = true;
    try {
        // The state row is the one lock every writer of the schema takes: commits of all
        // instances are serialised and their versions follow each other without gaps.
        QSqlQuery &q =
            prepared(QStringLiteral("SELECT version, commit_s, commit_ns FROM store_state WHERE id = 1 FOR UPDATE"));
        exec(q);
        if (sql::nextRow(q)) {
            version_ = q.value(0).toLongLong();
            lastCommitTime_ = Timestamp{q.value(1).toLongLong(), int32_t(q.value(2).toInt())};
        }
        q.finish();
    } catch (...) {
        abortCommit();
        throw;
    }
}

void PostgresStorage::abortCommit() {
    if (!inCommit_ || group_) return;  // a group is given up as a whole
    inCommit_ = false;
    if (!db_.rollback()) logLine(QStringLiteral("[cloud] storage rollback failed: %1").arg(db_.lastError().text()));
}

void PostgresStorage::insertRows(const QString &table, const QString &columns, int width, const QVariantList &values) {
    sql::insertRows(statements_, table, columns, width, values, [this](QSqlQuery &q) { exec(q); });
}

void PostgresStorage::commit(const std::vector<StorageWrite> &writes, qint64 version, Timestamp commitTime,
                             const std::optional<AppliedBatch> &batch) {
    beginCommit();
    try {
        QVariantList indexRows;
        QVariantList logRows;
        std::vector<std::pair<QString, QByteArray>> added;
        for (const auto &w : writes) {
            logRows << version << w.path << origin_;
            if (sql::dropOldRows(statements_, w, added)) continue;
            const RemoteDocument &d = *w.document;
            const QString parent = paths::parentOf(d.path);
            QSqlQuery &put = prepared(QStringLiteral(
                "INSERT INTO documents (path, parent, collection_id, data, version, create_s, create_ns, update_s, "
                "update_ns, seal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (path) DO UPDATE SET "
                "data = EXCLUDED.data, version = EXCLUDED.version, create_s = EXCLUDED.create_s, "
                "create_ns = EXCLUDED.create_ns, update_s = EXCLUDED.update_s, update_ns = EXCLUDED.update_ns, "
                "seal = EXCLUDED.seal"));
            sql::bindAll(put, sql::documentRow(d));
            exec(put);
            for (const auto &[field, key] : added) indexRows << parent << field << key << d.path;
        }
        insertRows(QStringLiteral("field_index"), QStringLiteral("parent, field, key, path"), 4, indexRows);
        insertRows(QStringLiteral("change_log"), QStringLiteral("version, path, origin"), 3, logRows);
        QSqlQuery &state =
            prepared(QStringLiteral("UPDATE store_state SET version = ?, commit_s = ?, commit_ns = ? WHERE id = 1"));
        state.bindValue(0, version);
        state.bindValue(1, qlonglong(commitTime.seconds));
        state.bindValue(2, commitTime.nanoseconds);
        exec(state);
        if (batch) {
            QSqlQuery &b = prepared(QStringLiteral(
                "INSERT INTO applied_batches (client_id, batch_id, version, commit_s, commit_ns) VALUES (?, ?, ?, ?, "
                "?) "
                "ON CONFLICT (client_id) DO UPDATE SET batch_id = EXCLUDED.batch_id, version = EXCLUDED.version, "
                "commit_s = EXCLUDED.commit_s, commit_ns = EXCLUDED.commit_ns"));
            sql::bindAll(b, sql::batchRow(*batch));
            exec(b);
        }
        if (++commitsSincePrune_ >= kPruneEvery) {
            commitsSincePrune_ = 0;
            QSqlQuery &prune = prepared(QStringLiteral("DELETE FROM change_log WHERE version < ?"));
            prune.bindValue(0, version - kChangeLogVersions);
            exec(prune);
        }
        QSqlQuery &notify = prepared(QStringLiteral("SELECT pg_notify(?, ?)"));
        notify.bindValue(0, channel_);
        notify.bindValue(1, QStringLiteral("%1 %2").arg(origin_).arg(version));
        exec(notify);
        notify.finish();
        if (!group_) finishCommit();
    } catch (...) {
        abortCommit();
        throw;
    }
    version_ = version;
    lastCommitTime_ = commitTime;
    if (reported_ == version - 1) reported_ = version;
    if (!group_) afterCommit();
}

void PostgresStorage::finishCommit() {
    if (!db_.commit()) {
        suspect_ = true;
        fail(QStringLiteral("commit"), db_.lastError());
    }
    inCommit_ = false;
}

void PostgresStorage::afterCommit() {
    if (!catchUpWanted_) return;
    catchUpWanted_ = false;
    QMetaObject::invokeMethod(
        notifications_.get(), [this]() { inTurn([this] { onNotification(QString()); }); }, Qt::QueuedConnection);
}

void PostgresStorage::beginGroup() {
    beginCommit();
    group_ = GroupStart{version_, lastCommitTime_, reported_};
}

void PostgresStorage::endGroup() {
    if (!group_) return;
    try {
        finishCommit();
    } catch (...) {
        abortGroup();
        throw;
    }
    group_.reset();
    afterCommit();
}

void PostgresStorage::abortGroup() {
    if (!group_) return;
    const GroupStart start = *group_;
    group_.reset();
    abortCommit();
    version_ = start.version;
    lastCommitTime_ = start.commitTime;
    reported_ = start.reported;
}

std::optional<AppliedBatch> PostgresStorage::lastBatch(const QString &clientId) const {
    reconnectIfLost();
    try {
        return sql::readBatch(prepared(sql::batchSql()), clientId);
    } catch (const Error &) {
        suspect_ = true;
        throw;
    }
}

void PostgresStorage::inTurn(const std::function<void()> &work) const {
    if (serializer_)
        serializer_(work);
    else
        work();
}

void PostgresStorage::onNotification(const QString &payload) {
    const QStringList parts = payload.split(QLatin1Char(' '));
    if (parts.size() == 2 && parts[0] == origin_ && parts[1].toLongLong() <= reported_) return;  // our own, known
    try {
        catchUp();
    } catch (const std::exception &e) {
        logLine(
            QStringLiteral("[cloud] reading the commits of other servers failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

void PostgresStorage::catchUp() {
    if (inCommit_) {
        catchUpWanted_ = true;
        return;
    }
    reconnectIfLost();
    QSqlQuery &q = prepared(
        QStringLiteral("SELECT version, path, origin FROM change_log WHERE version > ? ORDER BY version, path"));
    q.bindValue(0, reported_);
    exec(q);
    std::map<QString, qint64> foreign;  // path -> the last version that changed it
    qint64 last = reported_;
    while (sql::nextRow(q)) {
        const qint64 v = q.value(0).toLongLong();
        last = std::max(last, v);
        if (q.value(2).toString() != origin_) foreign[q.value(1).toString()] = v;
    }
    q.finish();
    if (last == reported_) return;
    reported_ = last;
    loadState();
    if (foreign.empty() || !foreignCommits_) return;
    std::vector<RemoteDocument> changes;
    for (const auto &[path, v] : foreign) {
        if (auto d = get(path))
            changes.push_back(*d);
        else
            changes.push_back(RemoteDocument{path, false, {}, v, {}, {}});
    }
    foreignCommits_(changes, last);
}

}  // namespace cloud::engine
