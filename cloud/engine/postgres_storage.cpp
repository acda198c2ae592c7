#include "cloud/engine/postgres_storage.h"

#include "cloud/engine/index_key.h"
#include "cloud/engine/pg_pipeline.h"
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
#include <array>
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
    // The one version of a store made when the whole store was numbered in one sequence: where
    // every root document's numbering starts. Never written again.
    "CREATE TABLE IF NOT EXISTS store_state (id INTEGER PRIMARY KEY CHECK (id = 1), version BIGINT NOT NULL, "
    "commit_s BIGINT NOT NULL, commit_ns INTEGER NOT NULL)",
    "INSERT INTO store_state (id, version, commit_s, commit_ns) VALUES (1, 0, 0, 0) ON CONFLICT DO NOTHING",
    // Each root document's last version: the row its commits take in turn, and only its own.
    "CREATE TABLE IF NOT EXISTS root_versions (root TEXT COLLATE \"C\" PRIMARY KEY, version BIGINT NOT NULL, "
    "commit_s BIGINT NOT NULL, commit_ns INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS applied_batches (client_id TEXT COLLATE \"C\" PRIMARY KEY, batch_id BIGINT NOT NULL, "
    "version BIGINT NOT NULL, commit_s BIGINT NOT NULL, commit_ns INTEGER NOT NULL)",
    // The paths each commit wrote, by root document and version, for the other servers.
    "CREATE TABLE IF NOT EXISTS root_changes (root TEXT COLLATE \"C\" NOT NULL, version BIGINT NOT NULL, "
    "path TEXT COLLATE \"C\" NOT NULL, origin TEXT NOT NULL, PRIMARY KEY (root, version, path))",
    // The log of the one sequence: only ever read by servers that numbered the whole store.
    "DROP TABLE IF EXISTS change_log",
};

// Commits further back than this under one root document are dropped from the change log; an
// instance that has not heard of them by then has been cut off far longer than any listener waits.
constexpr qint64 kChangeLogVersions = 100000;
constexpr int kPruneEvery = 500;
constexpr int kWatchEveryMs = 2000;

// A stage's rows go in one statement per table, whatever it holds: the index rows it drops (all of
// a document's, or some), the documents it removes, the documents it puts, the index rows it adds
// and the batches it records, in that order. Index keys and document data travel as hex.
const QString kDropAllRows = QStringLiteral("DELETE FROM field_index WHERE path = ANY (CAST(? AS text[]))");
const QString kDropRows = QStringLiteral(
    "DELETE FROM field_index f USING unnest(CAST(? AS text[]), CAST(? AS text[]), CAST(? AS text[]), "
    "CAST(? AS text[])) AS r(parent, field, key, path) "
    "WHERE f.parent = r.parent AND f.field = r.field AND f.key = decode(r.key, 'hex') AND f.path = r.path");
const QString kRemoveDocuments = QStringLiteral("DELETE FROM documents WHERE path = ANY (CAST(? AS text[]))");
const QString kPutDocuments = QStringLiteral(
    "INSERT INTO documents (path, parent, collection_id, data, version, create_s, create_ns, update_s, update_ns, "
    "seal) SELECT d.path, d.parent, d.collection_id, decode(d.data, 'hex'), d.version, d.create_s, d.create_ns, "
    "d.update_s, d.update_ns, d.seal FROM unnest(CAST(? AS text[]), CAST(? AS text[]), CAST(? AS text[]), "
    "CAST(? AS text[]), CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS integer[]), CAST(? AS bigint[]), "
    "CAST(? AS integer[]), CAST(? AS bigint[])) "
    "AS d(path, parent, collection_id, data, version, create_s, create_ns, update_s, update_ns, seal) "
    "ON CONFLICT (path) DO UPDATE SET data = EXCLUDED.data, version = EXCLUDED.version, "
    "create_s = EXCLUDED.create_s, create_ns = EXCLUDED.create_ns, update_s = EXCLUDED.update_s, "
    "update_ns = EXCLUDED.update_ns, seal = EXCLUDED.seal");
const QString kAddRows = QStringLiteral(
    "INSERT INTO field_index (parent, field, key, path) SELECT i.parent, i.field, decode(i.key, 'hex'), i.path "
    "FROM unnest(CAST(? AS text[]), CAST(? AS text[]), CAST(? AS text[]), CAST(? AS text[])) "
    "AS i(parent, field, key, path) ON CONFLICT DO NOTHING");
const QString kPutBatches = QStringLiteral(
    "INSERT INTO applied_batches (client_id, batch_id, version, commit_s, commit_ns) "
    "SELECT * FROM unnest(CAST(? AS text[]), CAST(? AS bigint[]), CAST(? AS bigint[]), CAST(? AS bigint[]), "
    "CAST(? AS integer[])) ON CONFLICT (client_id) DO UPDATE SET batch_id = EXCLUDED.batch_id, "
    "version = EXCLUDED.version, commit_s = EXCLUDED.commit_s, commit_ns = EXCLUDED.commit_ns");
// Takes the rows of the stage's root documents (a missing one starts at the floor), in the order of
// their names, and reads them.
const QString kTakeRoots = QStringLiteral(
    "INSERT INTO root_versions (root, version, commit_s, commit_ns) "
    "SELECT r.root, CAST(? AS bigint), 0, 0 FROM unnest(CAST(? AS text[])) AS r(root) ORDER BY 1 "
    "ON CONFLICT (root) DO UPDATE SET version = root_versions.version RETURNING root, version, commit_s, commit_ns");
// What a stage's stamp writes, as one statement sent with the stage's writes and its commit: its
// change log, the log pruned (below each bound), its root documents' rows, the other servers told,
// and the commit let go before it is on disk (settle() waits for that).
const QString kStampStage = QStringLiteral(
    "WITH logged AS (INSERT INTO root_changes (root, version, path, origin) SELECT l.root, l.version, l.path, "
    "CAST(? AS text) FROM unnest(CAST(? AS text[]), CAST(? AS bigint[]), CAST(? AS text[])) AS l(root, version, path)), "
    "pruned AS (DELETE FROM root_changes c USING unnest(CAST(? AS text[]), CAST(? AS bigint[])) AS p(root, below) "
    "WHERE c.root = p.root AND c.version < p.below), "
    "state AS (UPDATE root_versions s SET version = n.version, commit_s = ?, commit_ns = ? "
    "FROM unnest(CAST(? AS text[]), CAST(? AS bigint[])) AS n(root, version) WHERE s.root = n.root) "
    "SELECT pg_notify(?, ?), set_config('synchronous_commit', 'off', true)");
// What a stage reads as it opens, once it holds its keys: the documents and batches it writes.
const QString kReadDocuments =
    QStringLiteral("SELECT %1 FROM documents d WHERE d.path = ANY (CAST(? AS text[]))").arg(sql::documentColumns());
const QString kReadBatches = QStringLiteral(
    "SELECT client_id, batch_id, version, commit_s, commit_ns FROM applied_batches "
    "WHERE client_id = ANY (CAST(? AS text[]))");
// The commits of root documents past what this storage reported (a root it does not know: past the
// floor), of the roots named or of all.
const QString kChangesSince = QStringLiteral(
    "SELECT s.root, s.version, c.version, c.path, c.origin FROM root_versions s "
    "LEFT JOIN unnest(CAST(? AS text[]), CAST(? AS bigint[])) AS r(root, seen) ON r.root = s.root "
    "JOIN root_changes c ON c.root = s.root AND c.version > COALESCE(r.seen, CAST(? AS bigint)) "
    "WHERE s.version > COALESCE(r.seen, CAST(? AS bigint)) %1 ORDER BY s.root, c.version, c.path");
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

template <class Numbers>
QString bigintArray(const Numbers &items) {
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
// What the last stamp() of this thread stored, until showStamped() makes it count.
struct Stamped {
    const void *storage = nullptr;
    RootVersions base;  // each root's version it followed
    RootVersions last;
    Timestamp time;
};
thread_local Stamped tUnshown;

// A notification: the origin, then each root document (percent-encoded) with its last version,
// or "*" for a commit under more roots than a notification holds.
QString notice(const QString &origin, const RootVersions &last) {
    constexpr qsizetype kMostNoticeBytes = 4000;  // PostgreSQL takes fewer than 8000
    QString out = origin;
    for (const auto &[root, v] : last)
        out += QLatin1Char(' ') + QString::fromLatin1(QUrl::toPercentEncoding(root)) + QLatin1Char('=') +
               QString::number(v);
    return out.size() <= kMostNoticeBytes ? out : origin + QStringLiteral(" *");
}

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

// What a stage's writes of one path came to, not sent yet.
struct PathRows {
    bool dropsAll = false;  // every stored index row of the path goes first
    std::set<std::pair<QString, QByteArray>> removed, added;
    std::optional<QVariantList> document;  // its row (none: the document is removed)
};

// A stage's rows as its statements, one for each table it changes (see kPutDocuments).
void addRows(pg::Pipeline &p, std::map<QString, PathRows> &rows,
             std::map<QString, AppliedBatch> &batches) {
    QStringList dropAll, removedDocuments;
    std::array<QStringList, 4> dropped, added;  // parent, field, key, path
    std::array<QStringList, 10> put;             // the columns of sql::documentRow()
    const auto row = [](std::array<QStringList, 4> &into, const QString &parent, const QString &path,
                        const std::pair<QString, QByteArray> &entry) {
        into[0] << parent;
        into[1] << entry.first;
        into[2] << QString::fromLatin1(entry.second.toHex());
        into[3] << path;
    };
    for (const auto &[path, r] : rows) {
        const QString parent = paths::parentOf(path);
        if (r.dropsAll) dropAll << path;
        for (const auto &entry : r.removed) row(dropped, parent, path, entry);
        for (const auto &entry : r.added) row(added, parent, path, entry);
        if (!r.document) {
            removedDocuments << path;
            continue;
        }
        for (size_t c = 0; c < put.size(); ++c) {
            const QVariant &v = (*r.document)[qsizetype(c)];
            put[c] << (c == 3 ? QString::fromLatin1(v.toByteArray().toHex()) : v.toString());
        }
    }
    if (!dropAll.isEmpty()) p.add(kDropAllRows, {textArray(dropAll)});
    if (!dropped[0].isEmpty())
        p.add(kDropRows, {textArray(dropped[0]), textArray(dropped[1]), textArray(dropped[2]), textArray(dropped[3])});
    if (!removedDocuments.isEmpty()) p.add(kRemoveDocuments, {textArray(removedDocuments)});
    if (!put[0].isEmpty()) {
        QVariantList values;
        for (const QStringList &column : put) values << textArray(column);  // numbers read as text too
        p.add(kPutDocuments, values);
    }
    if (!added[0].isEmpty())
        p.add(kAddRows, {textArray(added[0]), textArray(added[1]), textArray(added[2]), textArray(added[3])});
    if (!batches.empty()) {
        std::array<QStringList, 5> b;
        for (const auto &[client, batch] : batches) {
            const QVariantList values = sql::batchRow(batch);
            for (size_t c = 0; c < b.size(); ++c) b[c] << values[qsizetype(c)].toString();
        }
        QVariantList values;
        for (const QStringList &column : b) values << textArray(column);
        p.add(kPutBatches, values);
    }
    rows.clear();
    batches.clear();
}

}  // namespace

struct PostgresStorage::Stage {
    Link *link = nullptr;
    // Each root document's version as its row was taken when the stage opened (held until its
    // end, so what it numbers follows it without gaps), and the last version staged under it.
    RootVersions taken;
    RootVersions versions;
    Timestamp commitTime;
    // The documents and batches it writes, as stored before it, then as it left them (none: there
    // is none): its reads of them need no round trip.
    std::map<QString, std::optional<RemoteDocument>> documents;
    std::map<QString, std::optional<AppliedBatch>> batches;
    // What its writes came to for each path so far, not sent yet: later writes of a document
    // in the stage fold into its earlier ones, so each row is written once.
    std::map<QString, PathRows> rows;
    std::map<QString, AppliedBatch> batchRows;
    // Its statements, sent with its stamp, or before a read that would see them (a scan).
    pg::Pipeline pending;
    std::vector<std::tuple<QString, qint64, QString>> log;  // each root, version and path written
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

std::unique_lock<std::recursive_mutex> PostgresStorage::holdMain() const {
    if (myStage()) return {};
    return std::unique_lock(mainMutex_);
}

void PostgresStorage::openLink(Link &l) const {
    const auto now = std::chrono::steady_clock::now();
    if (now < l.retryAt) throw unreachable();
    l.statements.clear();
    l.pipelined.clear();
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
    {
        std::lock_guard hold(stateMutex_);
        reported_ = versions_;
    }

    listenDb_ = connectTo(listenName_);
    listen();
    scheduleWatch();
}

void PostgresStorage::listen() {
    // Listening again on the same driver after a lost connection: heard once, not once per time.
    QObject::disconnect(listenDb_.driver(), &QSqlDriver::notification, notifications_.get(), nullptr);
    QObject::connect(listenDb_.driver(), &QSqlDriver::notification, notifications_.get(),
                     [this](const QString &, QSqlDriver::NotificationSource, const QVariant &payload) {
                         QString told = payload.toString();
                         // This storage's own commits are shown as they are stamped: only the
                         // others' take a turn with the engine.
                         if (told.section(QLatin1Char(' '), 0, 0) != origin_) noticed(told);
                     });
    if (!listenDb_.driver()->subscribeToNotification(channel_))
        fail(QStringLiteral("listen on %1").arg(channel_), listenDb_.driver()->lastError());
}

// Opens a connection again after the database restarted or the network dropped.
void PostgresStorage::reconnectIfLost() const {
    if (myStage() || !main_->suspect) return;  // a stage is checked as it opens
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
                {
                    const auto held = holdMain();
                    main_->suspect = true;
                }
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
    const auto held = holdMain();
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

qint64 PostgresStorage::lastVersion(const QString &root) const {
    if (Stage *s = myStage())
        if (const auto held = s->versions.find(root); held != s->versions.end()) return held->second;
    std::lock_guard hold(stateMutex_);
    return versions_.value(root, floor_);
}

qint64 PostgresStorage::lastVersion() const {
    std::lock_guard hold(stateMutex_);
    return newest_;
}

Timestamp PostgresStorage::lastCommitTime() const {
    if (const Stage *s = myStage()) return s->commitTime;
    std::lock_guard hold(stateMutex_);
    return lastCommitTime_;
}

void PostgresStorage::loadState() {
    Numbering n = readNumbering();
    std::lock_guard hold(stateMutex_);
    floor_ = n.floor;
    versions_ = std::move(n.roots);
    newest_ = n.newest;
    lastCommitTime_ = n.lastCommitTime;
}

void PostgresStorage::know(const QString &root, qint64 version, Timestamp time) {
    std::lock_guard hold(stateMutex_);
    qint64 &known = versions_[root];
    known = std::max({known, floor_, version});
    newest_ = std::max(newest_, version);
    lastCommitTime_ = later(lastCommitTime_, time);
}

std::optional<RemoteDocument> PostgresStorage::get(const QString &path) const {
    if (Stage *s = myStage())
        if (const auto held = s->documents.find(path); held != s->documents.end()) return held->second;
    const auto held = holdMain();
    return SqlStorage::get(path);
}

std::optional<qint64> PostgresStorage::versionOf(const QString &path) const {
    if (Stage *s = myStage())
        if (const auto held = s->documents.find(path); held != s->documents.end())
            return held->second ? std::optional<qint64>(held->second->version) : std::nullopt;
    const auto held = holdMain();
    return SqlStorage::versionOf(path);
}

void PostgresStorage::scan(const ScanRequest &request, const ScanVisitor &visit) const {
    const auto held = holdMain();
    reconnectIfLost();
    // In pages that grow: the server sends a whole result before the first row is read, so one
    // statement would ship a collection whole to a reader that wants its newest row.
    // The pages read one snapshot, as one statement would, unless a commit's transaction holds one.
    constexpr int kFirstPage = 32;
    constexpr int kLargestPage = 4096;
    Link &l = link();
    if (Stage *s = myStage()) sendPending(*s);
    const bool snapshot = !myStage() && !l.inScan;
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

void PostgresStorage::commit(const std::vector<StorageWrite> &writes, const RootVersions &versions,
                             Timestamp commitTime, const std::optional<AppliedBatch> &batch) {
    if (Stage *s = myStage()) {
        stageCommit(*s, writes, versions, commitTime, batch);
        return;
    }
    // A commit outside a stage is a stage of its own, numbered after what it was given.
    StageKeys keys;
    for (const auto &w : writes) keys.paths.push_back(w.path);
    if (batch) keys.batches.push_back(batch->clientId);
    for (const auto &[root, version] : versions) keys.roots.push_back(root);
    openStage(keys);
    try {
        Stage *s = myStage();
        for (const auto &[root, version] : versions) s->versions[root] = std::max(s->versions[root], version - 1);
        stageCommit(*s, writes, versions, commitTime, batch);
    } catch (...) {
        drop();
        throw;
    }
    stamp();
    showStamped();
    settle();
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

void PostgresStorage::openStage(const StageKeys &keys) {
    if (myStage()) throw Error(ErrorCode::Internal, QStringLiteral("a commit stage is open on this thread already"));
    Link *lane = takeLane();
    auto stage = std::make_unique<Stage>();
    stage->link = lane;
    tBound = {this, stage.get()};
    try {
        if (lane->suspect) {
            if (!lane->db.isOpen() || !QSqlQuery(lane->db).exec(QStringLiteral("SELECT 1"))) openLink(*lane);
            lane->suspect = false;
        }
        // In one order everywhere, so two stages never wait for each other both ways: its keys,
        // then its roots' rows (a missing one starts at the floor), in the order of their names.
        std::set<qint64> locks;
        for (const QString &path : keys.paths) locks.insert(lockKey(address_.schema, path));
        for (const QString &client : keys.batches)
            locks.insert(lockKey(address_.schema, QStringLiteral("batch ") + client));
        const auto opening = [&] {
            pg::Pipeline p;
            p.add(QStringLiteral("BEGIN"));
            if (!locks.empty()) p.add(kLockKeys, {bigintArray(locks)});
            const size_t roots = p.add(kTakeRoots, {floor_, textArray(QStringList(keys.roots.begin(), keys.roots.end()))});
            const size_t documents = p.add(kReadDocuments, {textArray(QStringList(keys.paths.begin(), keys.paths.end()))});
            const size_t batches =
                p.add(kReadBatches, {textArray(QStringList(keys.batches.begin(), keys.batches.end()))});
            std::vector<pg::Rows> read = p.run(lane->db, &lane->pipelined);
            return std::make_tuple(std::move(read[roots]), std::move(read[documents]), std::move(read[batches]));
        };
        std::tuple<pg::Rows, pg::Rows, pg::Rows> read;
        try {
            read = opening();
        } catch (const Error &) {
            // An idle connection the database dropped (it restarted, or a standby took over): opened again once.
            if (pg::connected(lane->db)) throw;
            openLink(*lane);
            read = opening();
        }
        const auto &[roots, documents, batches] = read;
        {
            std::lock_guard hold(stateMutex_);
            stage->commitTime = lastCommitTime_;
            for (const QVariantList &row : roots.rows) {
                const QString root = row[0].toString();
                stage->taken[root] = stage->versions[root] = std::max(row[1].toLongLong(), versions_.value(root, floor_));
                stage->commitTime = later(stage->commitTime, Timestamp{row[2].toLongLong(), int32_t(row[3].toInt())});
            }
        }
        for (const QString &root : keys.roots)
            if (!stage->taken.contains(root))
                throw Error(ErrorCode::Internal, QStringLiteral("no version row for %1").arg(root));
        for (const QString &path : keys.paths) stage->documents[path] = std::nullopt;
        for (const QVariantList &row : documents.rows) {
            RemoteDocument d = sql::readDocument(row);
            stage->documents[d.path] = std::move(d);
        }
        for (const QString &client : keys.batches) stage->batches[client] = std::nullopt;
        for (const QVariantList &row : batches.rows)
            stage->batches[row[0].toString()] =
                AppliedBatch{row[0].toString(), row[1].toLongLong(), row[2].toLongLong(),
                             Timestamp{row[3].toLongLong(), int32_t(row[4].toInt())}};
    } catch (const Error &) {
        lane->suspect = true;
        tBound = {};
        lane->db.rollback();
        giveBack(lane);
        throw;
    } catch (...) {
        tBound = {};
        lane->db.rollback();
        giveBack(lane);
        throw;
    }
    stage.release();  // owned through tBound until stamped or dropped
}

void PostgresStorage::sendPending(Stage &s) const {
    addRows(s.pending, s.rows, s.batchRows);
    if (s.pending.empty()) return;
    try {
        s.pending.run(s.link->db, &s.link->pipelined);
    } catch (const Error &) {
        s.link->suspect = true;
        throw;
    }
}

void PostgresStorage::stageCommit(Stage &s, const std::vector<StorageWrite> &writes, const RootVersions &versions,
                                  Timestamp commitTime, const std::optional<AppliedBatch> &batch) {
    for (const auto &[root, version] : versions)
        if (!s.taken.contains(root))
            throw Error(ErrorCode::Internal, QStringLiteral("storage commit failed: %1 is not held").arg(root));
    for (const auto &w : writes) {
        const QString root = paths::rootDocumentOf(w.path);
        s.log.emplace_back(root, versions.at(root), w.path);
        s.documents[w.path] = w.document;
        // Folded into what the stage wrote to the path before: a row it added and this write
        // removes was never stored, and one it removed and this write adds stays stored.
        sql::IndexChange change = sql::indexChangeOf(w);
        PathRows &r = s.rows[w.path];
        if (change.dropsAll) {
            r.dropsAll = true;
            r.removed.clear();
            r.added.clear();
        }
        for (auto &entry : change.removed)
            if (r.added.erase(entry) == 0 && !r.dropsAll) r.removed.insert(std::move(entry));
        for (auto &entry : change.added)
            if (r.removed.erase(entry) == 0) r.added.insert(std::move(entry));
        r.document = w.document ? std::optional(sql::documentRow(*w.document, &w)) : std::nullopt;
    }
    if (batch) {
        s.batchRows[batch->clientId] = *batch;
        s.batches[batch->clientId] = *batch;
    }
    for (const auto &[root, version] : versions) s.versions[root] = version;
    s.commitTime = later(s.commitTime, commitTime);
}

void PostgresStorage::stamp() {
    Stage *s = myStage();
    if (!s) return;
    RootVersions base, last;
    for (const auto &[root, v] : s->versions)
        if (v != s->taken.at(root)) {
            base[root] = s->taken.at(root);
            last[root] = v;
        }
    if (s->pending.empty() && s->rows.empty() && s->batchRows.empty() && last.empty()) {  // nothing was staged
        dropStage();
        return;
    }
    const Timestamp time = s->commitTime;
    try {
        QStringList logRoots, logPaths;
        std::vector<qint64> logVersions;
        for (const auto &[root, v, path] : s->log) {
            logRoots << root;
            logVersions.push_back(v);
            logPaths << path;
        }
        QStringList pruneRoots;
        std::vector<qint64> pruneBelow;
        if (++stampsSincePrune_ >= kPruneEvery) {
            stampsSincePrune_ = 0;
            for (const auto &[root, v] : last) {
                pruneRoots << root;
                pruneBelow.push_back(v - kChangeLogVersions);
            }
        }
        QStringList stateRoots;
        std::vector<qint64> stateVersions;
        for (const auto &[root, v] : last) {
            stateRoots << root;
            stateVersions.push_back(v);
        }
        {
            // Seen by this storage's catch-up before it is shown, it is not passed: another
            // server's later commit of the same root is told after it.
            std::lock_guard hold(unshownMutex_);
            for (const auto &[root, v] : base) unshownFrom_[root].insert(v + 1);
        }
        // Its writes, its stamp and its commit in one round trip.
        addRows(s->pending, s->rows, s->batchRows);
        s->pending.add(kStampStage, {origin_, textArray(logRoots), bigintArray(logVersions), textArray(logPaths),
                                     textArray(pruneRoots), bigintArray(pruneBelow), qlonglong(time.seconds),
                                     time.nanoseconds, textArray(stateRoots), bigintArray(stateVersions), channel_,
                                     notice(origin_, last)});
        s->pending.add(QStringLiteral("COMMIT"));
        // Nothing reads in this transaction after these: the writes may keep a plan made once.
        s->pending.addFirst(QStringLiteral("SET LOCAL plan_cache_mode TO auto"));
        sendPending(*s);
    } catch (...) {
        forgetUnshown(base);
        dropStage();
        throw;
    }
    Link *lane = s->link;
    tBound = {};
    delete s;
    tSettling = {this, lane};
    tUnshown = Stamped{this, base, last, time};
}

void PostgresStorage::forgetUnshown(const RootVersions &base) {
    std::lock_guard hold(unshownMutex_);
    for (const auto &[root, v] : base) {
        auto at = unshownFrom_.find(root);
        if (at == unshownFrom_.end()) continue;
        if (auto one = at->second.find(v + 1); one != at->second.end()) at->second.erase(one);
        if (at->second.empty()) unshownFrom_.erase(at);
    }
}

void PostgresStorage::showStamped() {
    if (tUnshown.storage != this) return;
    const Stamped stamped = std::exchange(tUnshown, Stamped{});
    // Other servers' commits of its roots that came before it are told first, so a listener
    // hears a root's commits in order (what they wrote again after it waits for it).
    QStringList behind;
    for (const auto &[root, b] : stamped.base)
        if (reported_.value(root, floor_) < b) behind << root;
    if (!behind.isEmpty()) {
        try {
            catchUp(behind);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[cloud] reading the commits of other servers failed: %1")
                        .arg(QString::fromUtf8(e.what())));
        }
    }
    forgetUnshown(stamped.base);
    // Other servers' commits read meanwhile may have moved a root past this one.
    for (const auto &[root, v] : stamped.last) {
        know(root, v, stamped.time);
        qint64 &reported = reported_[root];
        reported = std::max(reported, floor_);
        if (reported == stamped.base.at(root)) reported = v;
    }
    if (std::exchange(catchUpWanted_, false))
        QMetaObject::invokeMethod(
            notifications_.get(), [this]() { noticed(QString()); }, Qt::QueuedConnection);
}

bool PostgresStorage::settle() {
    if (tSettling.storage != this) return true;
    Link *lane = static_cast<Link *>(tSettling.stage);
    tSettling = {};
    bool durable = false;
    {
        // Gone before the lane is handed on: a query ending clears what is left on its
        // connection, and the lane's next holder may be using it by then.
        QSqlQuery mark(lane->db);
        durable = mark.exec(kDurableMark);
        if (!durable) {
            lane->suspect = true;
            logLine(
                QStringLiteral("[cloud] could not learn that a commit is on disk: %1").arg(mark.lastError().text()));
        }
    }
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

std::optional<AppliedBatch> PostgresStorage::lastBatch(const QString &clientId) const {
    if (Stage *s = myStage())
        if (const auto held = s->batches.find(clientId); held != s->batches.end()) return held->second;
    const auto held = holdMain();
    try {
        return SqlStorage::lastBatch(clientId);
    } catch (const Error &) {
        link().suspect = true;  // a read that broke off too
        throw;
    }
}

void PostgresStorage::inTurn(const std::function<void()> &work) const {
    if (serializer_)
        serializer_(work);
    else
        work();
}

void PostgresStorage::noticed(const QString &payload) {
    const QStringList parts = payload.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    {
        std::lock_guard hold(noticedMutex_);
        bool all = parts.size() < 2;
        for (qsizetype i = 1; i < parts.size() && !all; ++i) {
            if (parts[i] == QLatin1String("*")) {
                all = true;
                break;
            }
            const qsizetype eq = parts[i].lastIndexOf(QLatin1Char('='));
            const QString root = QUrl::fromPercentEncoding(parts[i].left(eq).toLatin1());
            qint64 &last = noticed_[root];
            last = std::max(last, parts[i].mid(eq + 1).toLongLong());
        }
        noticedAll_ = noticedAll_ || all;
        if (std::exchange(noticeQueued_, true)) return;
    }
    inTurn([this] { readNoticed(); });
}

void PostgresStorage::readNoticed() {
    std::map<QString, qint64> roots;
    bool all = false;
    {
        std::lock_guard hold(noticedMutex_);
        roots.swap(noticed_);
        all = std::exchange(noticedAll_, false);
        noticeQueued_ = false;
    }
    std::optional<QStringList> only;
    if (!all) {
        only = QStringList();
        for (const auto &[root, v] : roots)
            if (v > reported_.value(root, floor_)) *only << root;  // else read already
        if (only->isEmpty()) return;
    }
    try {
        catchUp(only);
    } catch (const std::exception &e) {
        logLine(
            QStringLiteral("[cloud] reading the commits of other servers failed: %1").arg(QString::fromUtf8(e.what())));
    }
}

void PostgresStorage::catchUp(const std::optional<QStringList> &only) {
    std::unique_lock held = holdMain();
    reconnectIfLost();
    QStringList seenRoots;
    std::vector<qint64> seen;
    const auto add = [&](const QString &root) {
        seenRoots << root;
        seen.push_back(reported_.value(root, floor_));
    };
    if (only) {
        for (const QString &root : *only) add(root);
    } else {
        for (auto it = reported_.cbegin(); it != reported_.cend(); ++it) add(it.key());
    }
    QSqlQuery &q = prepared(QString(kChangesSince).arg(only ? QStringLiteral("AND s.root = ANY (CAST(? AS text[]))")
                                                            : QString()));
    QVariantList binds{textArray(seenRoots), bigintArray(seen), floor_, floor_};
    if (only) binds << textArray(*only);
    sql::bindAll(q, binds);
    exec(q);
    // Each path other servers wrote: its root, and the first and last version that changed it.
    struct Written {
        QString root;
        qint64 first = 0;
        qint64 last = 0;
    };
    std::map<QString, Written> foreign;
    std::map<QString, qint64> last;  // root -> the last version read
    std::map<QString, qint64> cut;  // root -> where a stamp of this storage not shown yet begins
    {
        std::lock_guard hold(unshownMutex_);
        for (const auto &[root, from] : unshownFrom_) cut[root] = *from.begin();
    }
    while (sql::nextRow(q)) {
        const QString root = q.value(0).toString();
        const qint64 v = q.value(2).toLongLong();
        if (const auto stop = cut.find(root); stop != cut.end() && v >= stop->second) {
            catchUpWanted_ = true;  // read again once it is shown
            continue;
        }
        qint64 &l = last[root];
        l = std::max(l, v);
        if (q.value(4).toString() == origin_) continue;
        if (foreignInterest_ && !foreignInterest_(root)) continue;  // nobody here to tell
        const auto [at, added] = foreign.try_emplace(q.value(3).toString(), Written{root, v, v});
        at->second.last = v;
    }
    q.finish();
    if (last.empty()) return;
    // Each document is told in its state now, which may be past what was read. Past where a
    // stamp of this storage not shown yet begins, it would be heard before that stamp: it waits,
    // and with it what its root committed from then on, until the stamp is shown.
    std::map<QString, RemoteDocument> now;
    if (!foreign.empty()) {
        QStringList paths;
        for (const auto &[path, w] : foreign) paths << path;
        QSqlQuery &read = prepared(kReadDocuments);
        read.bindValue(0, textArray(paths));
        exec(read);
        while (sql::nextRow(read)) {
            RemoteDocument d = sql::readDocument(read);
            now.emplace(d.path, std::move(d));
        }
        read.finish();
    }
    std::map<QString, qint64> stop;  // root -> the first version not told yet
    for (const auto &[path, w] : foreign) {
        const RemoteDocument &state =
            now.try_emplace(path, RemoteDocument{path, false, {}, w.last, {}, {}}).first->second;
        const auto from = cut.find(w.root);
        if (from == cut.end() || state.version < from->second) continue;
        const auto held = stop.find(w.root);
        if (held == stop.end() || w.first < held->second) stop[w.root] = w.first;
    }
    std::vector<RemoteDocument> changes;
    for (const auto &[path, w] : foreign) {
        const RemoteDocument &state = now.at(path);
        if (const auto held = stop.find(w.root); held != stop.end() && state.version >= held->second) {
            catchUpWanted_ = true;
            continue;
        }
        changes.push_back(state);
    }
    for (const auto &[root, first] : stop) last[root] = std::min(last[root], first - 1);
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
    for (const auto &[root, v] : last) {
        reported_[root] = std::max(reported_.value(root, floor_), v);
        know(root, v, Timestamp{});
    }
    if (held.owns_lock()) held.unlock();  // what the engine does with them reads through main_ again
    if (changes.empty() || !foreignCommits_) return;
    foreignCommits_(changes);
}

}  // namespace cloud::engine
