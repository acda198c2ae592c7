#pragma once

// What the cloud server's load tests share: the bench's tokens, waiting on the event loop, the
// lines their child processes write, and where those run. Children go on the cores named by
// ZERBANO_BENCH_SERVER_CPUS (servers) and ZERBANO_BENCH_DEVICE_CPUS (devices), lists as taskset
// reads them ("0-5"); servers listen from ZERBANO_BENCH_PORT on (any free port when unset).
#include "cloud/server/token_verifier.h"

#include <QByteArray>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace bench_cloud {

// The load test's own tokens: "<uid>|<restaurant>|<role>", trusted on loopback only.
class BenchTokens final : public cloud::server::TokenVerifier {
public:
    cloud::Caller verify(const QString &token) const override;
};

// Runs the event loop until `done` holds or `ms` have passed.
bool waitUntil(const std::function<bool()> &done, int ms);

// The next line `process` writes (after what `pending` holds already), trimmed; empty when none
// came within `ms` or the process ended.
QByteArray nextLine(QProcess &process, QByteArray &pending, int ms);

enum class Role { Server, Devices };
// Starts this program with `args` as a child on the cores given for `role`.
void startChild(QProcess &child, const QStringList &args, Role role);
// How many cores the children of `role` are given (0: not set).
int coresFor(Role role);
// The port the i-th server is told to take (0: any).
int serverPort(int i);

// Starts a server child; its port, or 0.
int startServer(QProcess &server, const QStringList &args);

// Kilobytes of a process's memory line ("VmRSS", "VmHWM").
qint64 memoryKb(qint64 pid, const QByteArray &line);

double percentile(std::vector<double> v, double p);

// Latencies counted in tenths of a millisecond, so that processes can add theirs together.
class Histogram {
public:
    void add(double ms) { ++counts_[qint64(ms * 10 + 0.5)]; }
    void add(const Histogram &other);
    qint64 size() const;
    double percentile(double p) const;
    // "tenths:count,..." and back.
    QByteArray encode() const;
    static Histogram decode(const QByteArray &text);

private:
    std::map<qint64, qint64> counts_;
};

// A connection named `connection` to the PostgreSQL at `postgres`, opened when it could be.
QSqlDatabase openPostgres(const QString &postgres, const QString &connection);

// Drops `schema` (and all a run stored in it) from the PostgreSQL at `postgres`.
void dropPostgresSchema(const QString &postgres, const QString &schema);

// The machine's load average over 1, 5 and 15 minutes.
std::vector<double> loadAverage();

}  // namespace bench_cloud
