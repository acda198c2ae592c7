/*
 * Starts the load test's child processes, reads what they print, and turns timings and memory into
 * figures. A server child is started on its role's cores and its first output line gives its port,
 * read by polling inside a running event loop. Latencies are ranked either from a plain list or
 * from a histogram whose text form can pass between processes. The PostgreSQL helpers open a named
 * connection and drop a run's schema through it.
 */
#include "bench/cloud_server/bench_processes.h"

#include "cloud/engine/postgres_storage.h"
#include "cloud/value/error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>

namespace bench_cloud {

cloud::Caller BenchTokens::verify(const QString &token) const {
    // "ra|ra|owner" gives uid and staffId "ra", restaurantUid "ra" and role "owner"; any other
    // number of parts throws Unauthenticated.
    const QStringList parts = token.split('|');
    if (parts.size() != 3) throw cloud::Error(cloud::ErrorCode::Unauthenticated, "bad token");
    return cloud::Caller{parts[0], {{"restaurantUid", parts[1]}, {"role", parts[2]}, {"staffId", parts[0]}}, false};
}

bool waitUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        // A nested loop keeps sockets, timers and child processes served between checks about 2 ms
        // apart, so other handlers can run before this returns.
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Asked once more, so a condition met just at the deadline still counts; `done` must therefore
    // bear repeated calls.
    return done();
}

QByteArray nextLine(QProcess &process, QByteArray &pending, int ms) {
    waitUntil(
        [&] {
            // Output is read before the state is checked, so the last line of a process that has
            // just ended is still returned.
            pending += process.readAllStandardOutput();
            return pending.contains('\n') || process.state() == QProcess::NotRunning;
        },
        ms);
    const qsizetype end = pending.indexOf('\n');
    if (end < 0) return {};
    const QByteArray line = pending.left(end).trimmed();
    // What follows the newline stays in `pending`; pass the same buffer on each call or those
    // lines are lost.
    pending.remove(0, end + 1);
    return line;
}

namespace {
QString coresOf(Role role) {
    return qEnvironmentVariable(role == Role::Server ? "ZERBANO_BENCH_SERVER_CPUS" : "ZERBANO_BENCH_DEVICE_CPUS");
}
}  // namespace

int coresFor(Role role) {
    int count = 0;
    for (const QString &part : coresOf(role).split(',', Qt::SkipEmptyParts)) {
        const QStringList range = part.split('-');
        const int first = range.value(0).toInt();
        // "0-5,8" counts 6 + 1 = 7; a reversed range adds 0.
        count += range.size() == 2 ? std::max(0, range.value(1).toInt() - first + 1) : 1;
    }
    return count;
}

void startChild(QProcess &child, const QStringList &args, Role role) {
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // its log beside the figures
    const QString cpus = coresOf(role);
    if (cpus.isEmpty()) {
        child.start(QCoreApplication::applicationFilePath(), args);
        return;
    }
    // taskset replaces itself with the program, so the child's processId() is the one whose memory
    // is to be read.
    child.start(QStringLiteral("taskset"), QStringList{"-c", cpus, QCoreApplication::applicationFilePath()} + args);
}

int serverPort(int i) {
    const int first = qEnvironmentVariableIntValue("ZERBANO_BENCH_PORT");
    // With a first port of 9000, server 2 gets 9002.
    return first > 0 ? first + i : 0;
}

int startServer(QProcess &server, const QStringList &args) {
    startChild(server, args, Role::Server);
    QByteArray pending;
    // A month of bills planted first takes a while on PostgreSQL.
    return QString::fromUtf8(nextLine(server, pending, 120000)).section(' ', 1).toInt();
}

qint64 memoryKb(qint64 pid, const QByteArray &line) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(line + ':')) return l.mid(line.size() + 1).trimmed().split(' ').first().toLongLong();
    return 0;
}

double percentile(std::vector<double> v, double p) {
    // Nearest rank on a sorted copy: for 10 values, p 0.5 picks index 5 and p 0.99 index 9.
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void Histogram::add(const Histogram &other) {
    for (const auto &[tenths, n] : other.counts_) counts_[tenths] += n;
}

qint64 Histogram::size() const {
    qint64 n = 0;
    for (const auto &[tenths, count] : counts_) n += count;
    return n;
}

double Histogram::percentile(double p) const {
    const qint64 n = size();
    if (n == 0) return 0;
    // Zero-based rank as in the list version: with counts 12:3 and 40:1, p 0.5 gives rank 2, which
    // the first bucket covers, so 1.2 ms.
    const qint64 rank = std::min(n - 1, qint64(p * double(n - 1) + 0.5));
    qint64 seen = 0;
    for (const auto &[tenths, count] : counts_) {
        seen += count;
        if (seen > rank) return double(tenths) / 10.0;
    }
    return double(counts_.rbegin()->first) / 10.0;
}

QByteArray Histogram::encode() const {
    QByteArray out;
    for (const auto &[tenths, count] : counts_) {
        if (!out.isEmpty()) out += ',';
        out += QByteArray::number(tenths) + ':' + QByteArray::number(count);
    }
    return out.isEmpty() ? QByteArray("-") : out;
}

Histogram Histogram::decode(const QByteArray &text) {
    Histogram h;
    for (const QByteArray &pair : text.split(',')) {
        const qsizetype colon = pair.indexOf(':');
        // The "-" of an empty histogram has no colon and is skipped, so it decodes to empty again;
        // repeated keys are summed.
        if (colon > 0) h.counts_[pair.left(colon).toLongLong()] += pair.mid(colon + 1).toLongLong();
    }
    return h;
}

QSqlDatabase openPostgres(const QString &postgres, const QString &connection) {
    const auto a = cloud::engine::PostgresAddress::parse(postgres);
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", connection);
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setDatabaseName(a.database);
    db.setUserName(a.user);
    db.setPassword(a.password);
    // The result isn't reported here; callers check isOpen().
    db.open();
    return db;
}

void dropPostgresSchema(const QString &postgres, const QString &schema) {
    {
        QSqlDatabase db = openPostgres(postgres, "bench-drop");
        if (db.isOpen()) {
            QSqlQuery q(db);
            q.exec("SET client_min_messages TO warning");
            q.exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
        }
    }
    // Comes after the block above, because Qt wants no QSqlDatabase or QSqlQuery still using a
    // connection when it is removed.
    QSqlDatabase::removeDatabase("bench-drop");
}

std::vector<double> loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return {0, 0, 0};
    const QList<QByteArray> words = f.readAll().split(' ');
    std::vector<double> out;
    for (int i = 0; i < 3 && i < words.size(); ++i) out.push_back(words[i].toDouble());
    return out;
}

}  // namespace bench_cloud
