#include "cloud/engine/postgres_storage.h"

#include "cloud/engine/index_key.h"
#include "cloud/value/error.h"
#include "cloud/value/path.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"

#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <map>
#include <set>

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

const QString kPutDocument = QStringLiteral(
    "INSERT INTO documents (path, parent, collection_id, data, version, create_s, create_ns, update_s, "
    "update_ns, seal) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (path) DO UPDATE SET "
    "data = EXCLUDED.data, version = EXCLUDED.version, create_s = EXCLUDED.create_s, "
    "create_ns = EXCLUDED.create_ns, update_s = EXCLUDED.update_s, update_ns = EXCLUDED.update_ns, "
    "seal = EXCLUDED.seal");
const QString kPutBatch = QStringLiteral(
    "INSERT INTO applied_batches (client_id, batch_id, version, commit_s, commit_ns) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (client_id) DO UPDATE SET batch_id = EXCLUDED.batch_id, version = EXCLUDED.version, "
    "commit_s = EXCLUDED.commit_s, commit_ns = EXCLUDED.commit_ns");
const QString kReadState = QStringLiteral("SELECT version, commit_s, commit_ns FROM store_state WHERE id = 1");
// A staged document with its new index rows (parent, path, fields, keys in hex) in one statement;
// the commit's batch joins the first such statement of the commit.
const QString kPutIndexed = QStringLiteral(
    "WITH put AS (%1), indexed AS (INSERT INTO field_index (parent, field, key, path) "
    "SELECT CAST(? AS text), i.field, decode(i.key, 'hex'), CAST(? AS text) "
    "FROM unnest(CAST(? AS text[]), CAST(? AS text[])) AS i(field, key) ON CONFLICT DO NOTHING) "
    "SELECT 1")
                                .arg(kPutDocument);
const QString kPutIndexedWithBatch = QString(kPutIndexed).replace(
    QStringLiteral(" SELECT 1"), QStringLiteral(", batch AS (%1) SELECT 1").arg(kPutBatch));
// What a stage's stamp writes once it holds the state row, as one statement: the versions of its
// documents and batches moved on, its change log, the log pruned (below the bound), the state row,
// the other servers told, and the commit let go before it is on disk (settle() waits for that).
const QString kStampStage = QStringLiteral(
    "WITH fixed AS (UPDATE documents d SET version = f.version, seal = f.seal "
    "FROM unnest(CAST(? AS text[]), CAST(? AS bigint[]), CAST(? AS bigint[])) AS f(path, version, seal) "
    "WHERE d.path = f.path), "
    "batches AS (UPDATE applied_batches SET version = version + ? WHERE client_id = ANY (CAST(? AS text[]))), "
    "logged AS (INSERT INTO change_log (version, path, origin) SELECT l.version, l.path, CAST(? AS text) "
    "FROM unnest(CAST(? AS bigint[]), CAST(? AS text[])) AS l(version, path)), "
    "pruned AS (DELETE FROM change_log WHERE version < ?), "
    "state AS (UPDATE store_state SET version = ?, commit_s = ?, commit_ns = ? WHERE id = 1) "
    "SELECT pg_notify(?, ?), set_config('synchronous_commit', 'off', true)");
// Locks the stage's keys in the order given, in one statement.
const QString kLockKeys = QStringLiteral(
    "SELECT count(pg_advisory_xact_lock(k.key)) FROM (SELECT unnest(CAST(? AS bigint[])) AS key ORDER BY 1) AS k");

// Array literals, bound as one value each, so a commit's rows go in one statement.
QString textArray(const QStringList &items) {
    QString out = QStringLiteral("{");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        out += QLatin1Char('"');
        for (const QChar c : items[i]) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
            out += c;
        }
        out += QLatin1Char('"');
    }
    return out + QLatin1Char('}');
}

QString bigintArray(const std::vector<qint64> &items) {
    QStringList numbers;
    for (qint64 n : items) numbers << QString::number(n);
    return QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}');
}

Timestamp later(Timestamp a, Timestamp b) {
    return a < b ? b : a;
}

// The stage each thread has open: on which storage, and which.
struct BoundStage {
    const void *storage = nullptr;
    void *stage = nullptr;
};
thread_local BoundStage tBound;
// The connection of the stage this thread stamped last, kept until what it stamped is durable.
thread_local BoundStage tSettling;

// A transaction of its own that must reach the disk: PostgreSQL writes its log in order, so every
// commit made before it is durable once it is.
const QString kDurableMark = QStringLiteral("SELECT txid_current()");

// The advisory lock a stage holds for a key: 64 bits of its hash, the schema named in it so
// stores in other schemas of the database do not wait for each other.
qint64 lockKey(const QString &schema, const QString &key) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(schema.toUtf8());
    h.addData(QByteArrayView("\0", 1));
    h.addData(key.toUtf8());
    const QByteArray d = h.result();
    quint64 k = 0;
    for (int i = 0; i < 8; ++i) k = (k << 8) | quint8(d[i]);
    return qint64(k);
}

// While the database cannot be reached: how long a connection waits before it is tried again,
// and how long a device is told to wait before it sends its request again.
constexpr auto kReconnectPause = std::chrono::milliseconds(200);
constexpr int kUnreachableRetryMs = 250;

Error unreachable() {
    return Error(ErrorCode::Unavailable, QStringLiteral("the database cannot be reached now; try again shortly"),
                 kUnreachableRetryMs);
}

QString connectOptions(const QString &options) {
    if (options.contains(QLatin1String("application_name="))) return options;
    return options.isEmpty() ? QStringLiteral("application_name=zerbano-cloud")
                             : options + QStringLiteral(";application_name=zerbano-cloud");
}

}  // namespace

struct PostgresStorage::Stage {
    Link *link = nullptr;
    qint64 from = 0;     // the store's version as the stage began: what it stages follows it
    qint64 version = 0;  // the last version staged
    Timestamp commitTime;
    // What the stage left at each path it wrote: the document's row (none: removed).
    std::map<QString, std::optional<QVariantList>> rows;
    std::vector<std::pair<qint64, QString>> log;  // each path written, by the version writing it
    std::set<QString> batches;                    // the clients whose batches it recorded
};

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
      main_(std::make_unique<Link>(connectionName_)),
      db_(main_->db),
      notifications_(std::make_unique<QObject>()) {
    open();
}

PostgresStorage::~PostgresStorage() {
    if (watchTimer_) Clock::instance().cancel(watchTimer_);
    notifications_.reset();
    main_->statements.clear();
    if (inCommit_) db_.rollback();
    db_.close();
    listenDb_.close();
    db_ = QSqlDatabase();
    listenDb_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
    QSqlDatabase::removeDatabase(listenName_);
    const auto close = [](Link &l) {
        l.statements.clear();
        l.db.close();
        l.db = QSqlDatabase();
        QSqlDatabase::removeDatabase(l.name);
    };
    for (auto &lane : lanes_) close(*lane);
    if (flusher_) close(*flusher_);
}

PostgresStorage::Stage *PostgresStorage::myStage() const {
    return tBound.storage == this ? static_cast<Stage *>(tBound.stage) : nullptr;
}

PostgresStorage::Link &PostgresStorage::link() const {
    if (Stage *s = myStage()) return *s->link;
    return *main_;
}

void PostgresStorage::openLink(Link &l) const {
    const auto now = std::chrono::steady_clock::now();
    if (now < l.retryAt) throw unreachable();
    l.statements.clear();
    l.db.close();
    l.db.setHostName(address_.host);
    l.db.setPort(address_.port);
    l.db.setDatabaseName(address_.database);
    l.db.setUserName(address_.user);
    l.db.setPassword(address_.password);
    l.db.setConnectOptions(connectOptions(address_.options));
    if (!l.db.open()) {
        l.suspect = true;
        l.retryAt = now + kReconnectPause;
        if (!unreachable_.exchange(true))
            logLine(QStringLiteral("[cloud] %1 cannot be reached; writes are refused until it is back: %2")
                        .arg(address_.describe(), l.db.lastError().text()));
        throw unreachable();
    }
    if (unreachable_.exchange(false)) logLine(QStringLiteral("[cloud] %1 reached again").arg(address_.describe()));
    l.suspect = false;
    QSqlQuery q(l.db);
    for (const QString &sql : {QStringLiteral("SET client_min_messages TO warning"),
                               QStringLiteral("SET search_path TO \"%1\"").arg(address_.schema),
                               QStringLiteral("SET plan_cache_mode TO force_custom_plan")})
        if (!q.exec(sql)) {
            l.suspect = true;
            fail(QStringLiteral("set-up"), q.lastError());
        }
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
    // Listening again on the same driver after a lost connection: heard once, not once per time.
    QObject::disconnect(listenDb_.driver(), &QSqlDriver::notification, notifications_.get(), nullptr);
    QObject::connect(listenDb_.driver(), &QSqlDriver::notification, notifications_.get(),
                     [this](const QString &, QSqlDriver::NotificationSource, const QVariant &payload) {
                         inTurn([this, told = payload.toString()] { onNotification(told); });
                     });
    if (!listenDb_.driver()->subscribeToNotification(channel_))
        fail(QStringLiteral("listen on %1").arg(channel_), listenDb_.driver()->lastError());
}

// Opens a connection again after the database restarted or the network dropped.
void PostgresStorage::reconnectIfLost() const {
    if (myStage() || !main_->suspect || inCommit_) return;  // a stage is checked as it opens
    main_->suspect = false;
    if (QSqlQuery(db_).exec(QStringLiteral("SELECT 1"))) return;
    logLine(QStringLiteral("[cloud] connection to %1 lost; opening it again").arg(address_.describe()));
    openLink(*main_);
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
                main_->suspect = true;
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
    QSqlQuery q(link().db);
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
    return link().statements.prepared(sql);
}

void PostgresStorage::exec(QSqlQuery &q) const {
    try {
        sql::exec(q);
    } catch (const Error &) {
        link().suspect = true;
        throw;
    }
}

qint64 PostgresStorage::lastVersion() const {
    if (const Stage *s = myStage()) return s->version;
    std::lock_guard hold(stateMutex_);
    return version_;
}

Timestamp PostgresStorage::lastCommitTime() const {
    if (const Stage *s = myStage()) return s->commitTime;
    std::lock_guard hold(stateMutex_);
    return lastCommitTime_;
}

void PostgresStorage::loadState() {
    QSqlQuery &q = prepared(QStringLiteral("SELECT version, commit_s, commit_ns FROM store_state WHERE id = 1"));
    exec(q);
    if (sql::nextRow(q)) {
        std::lock_guard hold(stateMutex_);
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
    Link &l = link();
    const bool snapshot = !myStage() && !inCommit_ && !l.inScan;
    if (snapshot) run(QStringLiteral("START TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    const bool outer = !l.inScan;
    l.inScan = true;
    auto giveUp = [&] {
        if (outer) l.inScan = false;
        if (snapshot) QSqlQuery(l.db).exec(QStringLiteral("ROLLBACK"));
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
        l.suspect = true;
        throw;
    } catch (...) {
        giveUp();
        throw;
    }
    if (outer) l.inScan = false;
    if (snapshot) run(QStringLiteral("COMMIT"));
}

void PostgresStorage::beginCommit() {
    if (inCommit_ || myStage()) return;  // a stage holds its documents already
    reconnectIfLost();
    if (!db_.transaction()) {
        main_->suspect = true;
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
            std::lock_guard hold(stateMutex_);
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
    if (!inCommit_ || group_ || myStage()) return;  // a group (a stage) is given up as a whole
    inCommit_ = false;
    if (!db_.rollback()) logLine(QStringLiteral("[cloud] storage rollback failed: %1").arg(db_.lastError().text()));
}

void PostgresStorage::insertRows(const QString &table, const QString &columns, int width, const QVariantList &values) {
    sql::insertRows(link().statements, table, columns, width, values, [this](QSqlQuery &q) { exec(q); });
}

void PostgresStorage::commit(const std::vector<StorageWrite> &writes, qint64 version, Timestamp commitTime,
                             const std::optional<AppliedBatch> &batch) {
    if (Stage *s = myStage()) {
        stageCommit(*s, writes, version, commitTime, batch);
        return;
    }
    beginCommit();
    try {
        QVariantList indexRows;
        QVariantList logRows;
        std::vector<std::pair<QString, QByteArray>> added;
        for (const auto &w : writes) {
            logRows << version << w.path << origin_;
            if (sql::dropOldRows(main_->statements, w, added)) continue;
            const RemoteDocument &d = *w.document;
            const QString parent = paths::parentOf(d.path);
            QSqlQuery &put = prepared(kPutDocument);
            sql::bindAll(put, sql::documentRow(d, &w));
            exec(put);
            for (const auto &[field, key] : added) indexRows << parent << field << key << d.path;
        }
        insertRows(QStringLiteral("field_index"), QStringLiteral("parent, field, key, path"), 4, indexRows);
        insertRows(QStringLiteral("change_log"), QStringLiteral("version, path, origin"), 3, logRows);
        if (batch) {
            QSqlQuery &b = prepared(kPutBatch);
            sql::bindAll(b, sql::batchRow(*batch));
            exec(b);
        }
        advanceState(version, commitTime, 1);
        if (!group_) finishCommit();
    } catch (...) {
        abortCommit();
        throw;
    }
    {
        std::lock_guard hold(stateMutex_);
        version_ = version;
        lastCommitTime_ = commitTime;
    }
    if (reported_ == version - 1) reported_ = version;
    if (!group_) afterCommit();
}

PostgresStorage::Link *PostgresStorage::takeLane() {
    std::unique_lock hold(lanesMutex_);
    laneFree_.wait(hold, [&] { return !freeLanes_.empty() || int(lanes_.size()) < kStages; });
    if (!freeLanes_.empty()) {
        Link *lane = freeLanes_.back();
        freeLanes_.pop_back();
        return lane;
    }
    auto lane = std::make_unique<Link>(connectionName_ + QStringLiteral("-stage-%1").arg(lanes_.size()));
    lane->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), lane->name);
    lane->suspect = true;  // not open yet
    lanes_.push_back(std::move(lane));
    return lanes_.back().get();
}

void PostgresStorage::giveBack(Link *lane) {
    {
        std::lock_guard hold(lanesMutex_);
        freeLanes_.push_back(lane);
    }
    laneFree_.notify_one();
}

void PostgresStorage::openStage(const std::vector<QString> &keys) {
    if (myStage()) throw Error(ErrorCode::Internal, QStringLiteral("a commit stage is open on this thread already"));
    Link *lane = takeLane();
    auto stage = std::make_unique<Stage>();
    stage->link = lane;
    tBound = {this, stage.get()};
    bool begun = false;
    try {
        if (lane->suspect) {
            if (!lane->db.isOpen() || !QSqlQuery(lane->db).exec(QStringLiteral("SELECT 1"))) openLink(*lane);
            lane->suspect = false;
        }
        if (!lane->db.transaction()) {
            // An idle connection the database dropped (it restarted, or a standby took over): opened again once.
            openLink(*lane);
            if (!lane->db.transaction()) {
                lane->suspect = true;
                fail(QStringLiteral("begin"), lane->db.lastError());
            }
        }
        begun = true;
        // In one order everywhere, so two stages never wait for each other both ways.
        std::set<qint64> locks;
        for (const QString &key : keys) locks.insert(lockKey(address_.schema, key));
        if (!locks.empty()) {
            QSqlQuery &lock = prepared(kLockKeys);
            lock.bindValue(0, bigintArray(std::vector<qint64>(locks.begin(), locks.end())));
            exec(lock);
            lock.finish();
        }
        // Its documents held, every commit of them is within the state's version: what the
        // stage writes is numbered after it, and moved on when it is stamped.
        QSqlQuery &state = prepared(kReadState);
        exec(state);
        {
            std::lock_guard hold(stateMutex_);
            stage->from = version_;
            stage->commitTime = lastCommitTime_;
        }
        if (sql::nextRow(state)) {
            stage->from = std::max(stage->from, qint64(state.value(0).toLongLong()));
            stage->commitTime =
                later(stage->commitTime, Timestamp{state.value(1).toLongLong(), int32_t(state.value(2).toInt())});
        }
        state.finish();
        stage->version = stage->from;
    } catch (...) {
        tBound = {};
        if (begun) lane->db.rollback();
        giveBack(lane);
        throw;
    }
    stage.release();  // owned through tBound until stamped or dropped
}

void PostgresStorage::stageCommit(Stage &s, const std::vector<StorageWrite> &writes, qint64 version,
                                  Timestamp commitTime, const std::optional<AppliedBatch> &batch) {
    std::vector<std::pair<QString, QByteArray>> added;
    bool batchStored = !batch;
    for (const auto &w : writes) {
        s.log.emplace_back(version, w.path);
        if (sql::dropOldRows(s.link->statements, w, added)) {
            s.rows[w.path] = std::nullopt;
            continue;
        }
        const RemoteDocument &d = *w.document;
        QVariantList row = sql::documentRow(d, &w);
        QStringList fields, keys;
        for (const auto &[field, key] : added) {
            fields << field;
            keys << QString::fromLatin1(key.toHex());
        }
        // One round trip a document: its row, its index rows and (with the first) the batch.
        QSqlQuery &put = prepared(batchStored ? kPutIndexed : kPutIndexedWithBatch);
        QVariantList values = row;
        values << paths::parentOf(d.path) << d.path << textArray(fields) << textArray(keys);
        if (!batchStored) values << sql::batchRow(*batch);
        sql::bindAll(put, values);
        exec(put);
        put.finish();
        batchStored = true;
        s.rows[w.path] = std::move(row);
    }
    if (batch) {
        if (!batchStored) {  // the commit only removed documents
            QSqlQuery &b = prepared(kPutBatch);
            sql::bindAll(b, sql::batchRow(*batch));
            exec(b);
        }
        s.batches.insert(batch->clientId);
    }
    s.version = version;
    s.commitTime = later(s.commitTime, commitTime);
}

qint64 PostgresStorage::stamp() {
    Stage *s = myStage();
    if (!s) return 0;
    if (s->version == s->from) {  // nothing was staged
        dropStage();
        return 0;
    }
    qint64 moved = 0;
    qint64 last = 0;
    qint64 base = 0;
    Timestamp time;
    try {
        // The one lock every writer of the schema takes, held only from here to the end: the
        // versions of all instances follow each other without gaps, in the order they are stored.
        QSqlQuery &q = prepared(kReadState + QStringLiteral(" FOR UPDATE"));
        exec(q);
        if (!sql::nextRow(q)) throw Error(ErrorCode::Internal, QStringLiteral("the store has no state row"));
        base = q.value(0).toLongLong();
        time = later(Timestamp{q.value(1).toLongLong(), int32_t(q.value(2).toInt())}, s->commitTime);
        q.finish();
        moved = base - s->from;
        last = s->version + moved;
        // Everything else the stamp writes goes in one statement: the state row is held for
        // three round trips (this read, that statement, the commit), whatever the stage holds.
        QStringList fixPaths;
        std::vector<qint64> fixVersions, fixSeals;
        QStringList movedBatches;
        if (moved != 0) {
            for (const auto &[path, row] : s->rows) {
                if (!row) continue;
                const qint64 v = (*row)[4].toLongLong() + moved;
                fixPaths << path;
                fixVersions.push_back(v);
                fixSeals.push_back(sql::documentSeal(path, (*row)[3].toByteArray(), v, (*row)[5].toLongLong(),
                                                     (*row)[6].toInt(), (*row)[7].toLongLong(), (*row)[8].toInt()));
            }
            for (const QString &client : s->batches) movedBatches << client;
        }
        std::vector<qint64> logVersions;
        QStringList logPaths;
        for (const auto &[v, path] : s->log) {
            logVersions.push_back(v + moved);
            logPaths << path;
        }
        commitsSincePrune_ += last - base;
        qint64 pruneBelow = 0;  // versions start at 1: nothing is pruned
        if (commitsSincePrune_ >= kPruneEvery) {
            commitsSincePrune_ = 0;
            pruneBelow = last - kChangeLogVersions;
        }
        QSqlQuery &stamped = prepared(kStampStage);
        sql::bindAll(stamped, {textArray(fixPaths), bigintArray(fixVersions), bigintArray(fixSeals), moved,
                               textArray(movedBatches), origin_, bigintArray(logVersions), textArray(logPaths),
                               pruneBelow, last, qlonglong(time.seconds), time.nanoseconds, channel_,
                               QStringLiteral("%1 %2").arg(origin_).arg(last)});
        exec(stamped);
        stamped.finish();
        if (!s->link->db.commit()) {
            s->link->suspect = true;
            fail(QStringLiteral("commit"), s->link->db.lastError());
        }
    } catch (...) {
        dropStage();
        throw;
    }
    Link *lane = s->link;
    tBound = {};
    delete s;
    tSettling = {this, lane};
    unshown_ = Stamped{base, last, time};
    return moved;
}

void PostgresStorage::showStamped() {
    if (!unshown_) return;
    const Stamped stamped = *std::exchange(unshown_, std::nullopt);
    {
        // Other servers' commits read meanwhile may have moved the state past this one.
        std::lock_guard hold(stateMutex_);
        version_ = std::max(version_, stamped.last);
        lastCommitTime_ = later(lastCommitTime_, stamped.time);
    }
    if (reported_ == stamped.base) reported_ = stamped.last;
    afterCommit();
}

bool PostgresStorage::settle() {
    if (tSettling.storage != this) return true;
    Link *lane = static_cast<Link *>(tSettling.stage);
    tSettling = {};
    QSqlQuery mark(lane->db);
    const bool durable = mark.exec(kDurableMark);
    if (!durable) {
        lane->suspect = true;
        logLine(QStringLiteral("[cloud] could not learn that a commit is on disk: %1").arg(mark.lastError().text()));
    }
    mark.finish();
    giveBack(lane);
    return durable;
}

void PostgresStorage::makeDurable() {
    // A connection of its own, so it is there also for a thread holding the engine while every
    // stage waits for it.
    std::lock_guard hold(flushMutex_);
    if (!flusher_) {
        flusher_ = std::make_unique<Link>(connectionName_ + QStringLiteral("-flush"));
        flusher_->db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), flusher_->name);
        flusher_->suspect = true;
    }
    if (flusher_->suspect) openLink(*flusher_);
    QSqlQuery mark(flusher_->db);
    if (!mark.exec(kDurableMark)) {
        flusher_->suspect = true;
        fail(QStringLiteral("flush"), mark.lastError());
    }
}

void PostgresStorage::drop() {
    if (myStage()) dropStage();
}

void PostgresStorage::dropStage() {
    Stage *s = myStage();
    tBound = {};
    if (!s->link->db.rollback()) {
        s->link->suspect = true;
        logLine(QStringLiteral("[cloud] storage rollback failed: %1").arg(s->link->db.lastError().text()));
    }
    giveBack(s->link);
    delete s;
}

void PostgresStorage::advanceState(qint64 version, Timestamp commitTime, qint64 commits) {
    QSqlQuery &state =
        prepared(QStringLiteral("UPDATE store_state SET version = ?, commit_s = ?, commit_ns = ? WHERE id = 1"));
    state.bindValue(0, version);
    state.bindValue(1, qlonglong(commitTime.seconds));
    state.bindValue(2, commitTime.nanoseconds);
    exec(state);
    commitsSincePrune_ += commits;
    if (commitsSincePrune_ >= kPruneEvery) {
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
}

void PostgresStorage::finishCommit() {
    if (!db_.commit()) {
        main_->suspect = true;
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
    group_ = GroupStart{lastVersion(), lastCommitTime(), reported_};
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
    {
        std::lock_guard hold(stateMutex_);
        version_ = start.version;
        lastCommitTime_ = start.commitTime;
    }
    reported_ = start.reported;
}

std::optional<AppliedBatch> PostgresStorage::lastBatch(const QString &clientId) const {
    reconnectIfLost();
    try {
        return sql::readBatch(prepared(sql::batchSql()), clientId);
    } catch (const Error &) {
        link().suspect = true;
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
    std::vector<RemoteDocument> changes;
    for (const auto &[path, v] : foreign) {
        if (auto d = get(path))
            changes.push_back(*d);
        else
            changes.push_back(RemoteDocument{path, false, {}, v, {}, {}});
    }
    if (!changes.empty()) {
        // Other servers let their commits be seen before they are on disk: none read here is
        // told on until it is.
        QSqlQuery mark(db_);
        if (!mark.exec(kDurableMark)) {
            main_->suspect = true;
            fail(QStringLiteral("flush"), mark.lastError());
        }
        mark.finish();
    }
    reported_ = last;
    loadState();
    if (changes.empty() || !foreignCommits_) return;
    foreignCommits_(changes, last);
}

}  // namespace cloud::engine
