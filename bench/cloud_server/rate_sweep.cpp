// The rate sweep: 200 or 2,000 devices (ten to a restaurant), every one writing bills of its
// restaurant at its share of a total rate for a few seconds and following its restaurant's bills,
// on one or two server processes: each restaurant's devices on one of them, as a chain deploys its
// servers, or every restaurant's devices spread over all of them (the processes then share every
// restaurant's rows). Reported: the p50/p99 of the writes the server accepted (the
// round trip of the attempt it took), the attempts it refused (unavailable with its retry hint,
// which the devices' queues honour), the fan-out p50/p99 (a bill's commit time on the server to
// each device that hears it), and, once the rate has fallen and the queues drained, whether every
// device's bills all landed, none lost and none twice; beside them the fsync floor measured in the
// same run (a synced write in the store's folder for SQLite, a one-row commit for PostgreSQL), how
// long the devices' own event loops stalled (a host runs a hundred devices or more on one thread:
// what it spends on their listeners delays their writes and what they hear, and counts in both
// figures above) and the machine's load average.
#include "bench/cloud_server/rate_sweep.h"

#include "bench/cloud_server/bench_processes.h"
#include "cloud/client/firestore.h"
#include "cloud/client/network/network_transport.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace cloud;

namespace bench_cloud {

namespace {

constexpr int kDevicesPerRestaurant = 10;
constexpr int kSweepMs = 5000;   // the devices write at the rate for this long
// and then have this long to send what their queues hold: a device sends one write at a time, so
// 200 devices with 35,000 writes queued at half a second a write need about two minutes
constexpr int kDrainMs = 300000;

// What a device's commits came to: the round trip of each attempt the server took, and how many
// it refused for now; how many it took while the devices wrote at the rate (what it keeps up with).
struct WriteStats {
    Histogram accepted;
    qint64 refused = 0;
    bool writing = false;
    qint64 acceptedWhileWriting = 0;
};

// The device's link, timing each commit it carries.
class TimedTransport final : public Transport {
public:
    TimedTransport(std::shared_ptr<NetworkTransport> inner, WriteStats *stats)
        : inner_(std::move(inner)), stats_(stats) {}
    bool isOnline() const override { return inner_->isOnline(); }
    bool carriesSignIn() const override { return inner_->carriesSignIn(); }
    void setConnectionHandler(std::function<void(bool)> handler) override {
        inner_->setConnectionHandler(std::move(handler));
    }
    QCoro::Task<RemoteDocument> getDocument(QString path) override { return inner_->getDocument(std::move(path)); }
    QCoro::Task<QueryResult> runQuery(QuerySpec query) override { return inner_->runQuery(std::move(query)); }
    QCoro::Task<qint64> count(QuerySpec query) override { return inner_->count(std::move(query)); }
    QCoro::Task<QVariant> callFunction(QString name, QVariant data) override {
        return inner_->callFunction(std::move(name), std::move(data));
    }
    qint64 listen(ListenTarget target, ChangeHandler onChange, ErrorHandler onError) override {
        return inner_->listen(std::move(target), std::move(onChange), std::move(onError));
    }
    void unlisten(qint64 id) override { inner_->unlisten(id); }
    QCoro::Task<CommitResult> commit(CommitRequest request) override {
        const int64_t sent = Clock::instance().nowMicros();
        try {
            auto reply = inner_->commit(std::move(request));
            CommitResult result = co_await reply;
            stats_->accepted.add(double(Clock::instance().nowMicros() - sent) / 1000.0);
            if (stats_->writing) ++stats_->acceptedWhileWriting;
            co_return result;
        } catch (const Error &e) {
            if (e.code() == ErrorCode::Unavailable) ++stats_->refused;
            throw;
        }
    }

private:
    std::shared_ptr<NetworkTransport> inner_;
    WriteStats *stats_;
};

struct SweepDevice {
    QString uid;
    QString root;  // its restaurant's
    std::shared_ptr<NetworkTransport> link;
    Firestore db = Firestore::notStarted("unused");
    ListenerRegistration listening;
    bool heardFirst = false;
    int written = 0;
};

// What a host's bills came to once its queues drained.
struct Landing {
    qint64 written = 0;
    qint64 lost = 0;
    qint64 twice = 0;
};

// Read over the link itself: a device's own view would show its writes still queued on top.
QCoro::Task<void> checkRestaurant(std::shared_ptr<NetworkTransport> link, QString root, QHash<QString, int> written,
                                  Landing *out, int *open) {
    try {
        QuerySpec bills;
        bills.parentPath = root;
        bills.collectionId = QStringLiteral("bills");
        auto reading = link->runQuery(bills);
        const QueryResult stored = co_await reading;
        QHash<QString, int> found;
        for (const auto &d : stored.documents) {
            ++found[d.data.value("writer").toString()];
            if (d.data.value("applied").toLongLong() != 1) ++out->twice;
        }
        for (auto it = written.begin(); it != written.end(); ++it) {
            out->written += it.value();
            out->lost += std::max(0, it.value() - found.value(it.key()));
        }
    } catch (const Error &e) {
        std::fprintf(stderr, "checking %s failed: %s\n", qPrintable(root), e.what());
        out->lost = -1;
    }
    --*open;
}

}  // namespace

// How a restaurant's devices are given the server processes.
enum class Drive { RestaurantPerServer = 0, Spread = 1 };

// --sweep-devices <ports> <first restaurant> <restaurants> <writes a second, this host's share> <drive>:
// says "ready" once its devices follow their restaurants' bills; "go" on its input runs the
// sweep and answers "result <accepted> <refused> <fan-out> <written> <lost> <twice> <drained>
// <stalls> <accepted while writing>", the stalls the gaps between the turns of its 2 ms ticker while it wrote.
int sweepDevices(const QStringList &args) {
    std::vector<int> ports;
    for (const QString &p : args.value(0).split(',')) ports.push_back(p.toInt());
    const int first = args.value(1).toInt();
    const int restaurants = args.value(2).toInt();
    const double perSecond = args.value(3).toDouble();
    const auto drive = Drive(args.value(4).toInt());
    WriteStats stats;
    Histogram fanOut, stalls;
    std::vector<std::unique_ptr<SweepDevice>> devices;
    for (int r = first; r < first + restaurants; ++r)
        for (int d = 0; d < kDevicesPerRestaurant; ++d) {
            auto device = std::make_unique<SweepDevice>();
            device->uid = QStringLiteral("d%1-%2").arg(r).arg(d);
            device->root = QStringLiteral("restaurants/r%1").arg(r);
            NetworkOptions options;
            const size_t server = size_t(drive == Drive::Spread ? d : r) % ports.size();
            options.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(ports[server]));
            device->link = std::make_shared<NetworkTransport>(
                options, QStringLiteral("%1|r%2|cashier").arg(device->uid).arg(r));
            device->db = Firestore::connect(std::make_shared<TimedTransport>(device->link, &stats));
            device->link->start();
            devices.push_back(std::move(device));
        }
    if (!waitUntil([&] { return std::all_of(devices.begin(), devices.end(), [](auto &d) { return d->link->isOnline(); }); },
                   120000))
        return 1;
    bool measuring = false;
    for (auto &device : devices) {
        SweepDevice *d = device.get();
        d->listening = d->db.collection(d->root + "/bills").listen([d, &fanOut, &measuring](const QuerySnapshot &s) {
            d->heardFirst = true;
            if (!measuring) return;
            const int64_t now = Clock::instance().nowMicros();
            for (const auto &c : s.docChanges()) {
                if (c.type != DocumentChange::Type::Added || c.doc.metadata().hasPendingWrites) continue;
                const Timestamp committed = c.doc.updateTime();
                fanOut.add(double(now - (committed.seconds * 1'000'000 + committed.nanoseconds / 1000)) / 1000.0);
            }
        });
    }
    if (!waitUntil([&] { return std::all_of(devices.begin(), devices.end(), [](auto &d) { return d->heardFirst; }); },
                   120000))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);

    const auto sweep = [&] {
        measuring = true;
        stats.writing = true;
        QElapsedTimer clock;
        clock.start();
        qint64 issued = 0;
        qint64 lastTickNs = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 nowNs = clock.nsecsElapsed();
            if (lastTickNs > 0) stalls.add(double(nowNs - lastTickNs) / 1e6);
            lastTickNs = nowNs;
            const qint64 due = qint64(perSecond * double(std::min<qint64>(clock.elapsed(), kSweepMs)) / 1000.0);
            for (; issued < due; ++issued) {
                SweepDevice &d = *devices[size_t(issued % qint64(devices.size()))];
                const int n = ++d.written;
                async::fireAndForget(d.db.doc(QStringLiteral("%1/bills/%2-%3").arg(d.root, d.uid).arg(n))
                                         .set({{"writer", d.uid},
                                               {"n", n},
                                               {"billNumber", QStringLiteral("W%1").arg(n, 5, 10, QLatin1Char('0'))},
                                               {"table", n % 12},
                                               {"status", "placed"},
                                               {"total", 120.5 + n},
                                               {"items", QVariantList{QVariantMap{{"name", "Masala Dosa"}, {"qty", 2}}}},
                                               {"applied", FieldValue::increment(1)}},
                                              SetOptions::merge()),
                                     "bench");
            }
        });
        ticker.start(2);
        waitUntil([&] { return clock.elapsed() >= kSweepMs; }, kSweepMs + 1000);
        ticker.stop();
        stats.writing = false;
        // The rate has fallen: every queue sends what it holds.
        const bool drained = waitUntil(
            [&] { return std::all_of(devices.begin(), devices.end(), [](auto &d) { return d->db.unsentWriteCount() == 0; }); },
            kDrainMs);
        waitUntil([] { return false; }, 500);  // the last changes reach the listeners
        measuring = false;
        Landing landing;
        int open = 0;
        for (size_t at = 0; at < devices.size(); at += kDevicesPerRestaurant) {
            QHash<QString, int> written;
            for (size_t d = at; d < at + kDevicesPerRestaurant && d < devices.size(); ++d)
                written[devices[d]->uid] = devices[d]->written;
            ++open;
            async::fireAndForget(checkRestaurant(devices[at]->link, devices[at]->root, written, &landing, &open), "bench");
        }
        waitUntil([&] { return open == 0; }, 60000);
        std::printf("result %s %lld %s %lld %lld %lld %d %s %lld\n", stats.accepted.encode().constData(),
                    static_cast<long long>(stats.refused), fanOut.encode().constData(),
                    static_cast<long long>(landing.written), static_cast<long long>(landing.lost),
                    static_cast<long long>(landing.twice), drained ? 1 : 0, stalls.encode().constData(),
                    static_cast<long long>(stats.acceptedWhileWriting));
        std::fflush(stdout);
    };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[64];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, n);
        if (!pending.contains("go\n")) return;
        pending.clear();
        input.setEnabled(false);
        sweep();
        input.setEnabled(true);
    });
    return QCoreApplication::exec();
}

namespace {

// The floor of a durable write in the same run, in ms (median of 200).
double fsyncFloorMs(const QString &postgres, const QString &schema, const QString &folder) {
    std::vector<double> ms;
    QElapsedTimer timer;
    if (postgres.isEmpty()) {
        const QByteArray path = QFile::encodeName(folder + "/floor");
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0) return 0;
        const QByteArray page(4096, 'x');
        for (int i = 0; i < 200; ++i) {
            timer.start();
            if (::pwrite(fd, page.constData(), size_t(page.size()), 0) < 0 || ::fdatasync(fd) != 0) break;
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        ::close(fd);
        ::unlink(path.constData());
        return percentile(ms, 0.5);
    }
    {
        QSqlDatabase db = openPostgres(postgres, "bench-floor");
        if (db.isOpen()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"%1\"").arg(schema));
            q.exec(QStringLiteral("CREATE TABLE \"%1\".floor (n INTEGER)").arg(schema));
            for (int i = 0; i < 200; ++i) {
                timer.start();
                if (!q.exec(QStringLiteral("INSERT INTO \"%1\".floor VALUES (%2)").arg(schema).arg(i))) break;
                ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            q.exec(QStringLiteral("DROP TABLE \"%1\".floor").arg(schema));
        }
    }
    QSqlDatabase::removeDatabase("bench-floor");
    return percentile(ms, 0.5);
}

// Arguments: storage (0: SQLite, 1: PostgreSQL named by ZERBANO_TEST_POSTGRES), devices, server
// processes, writes a second in all, the drive (0: each restaurant on one process, 1: spread).
void BM_RateSweep(benchmark::State &state) {
    const bool onPostgres = state.range(0) == 1;
    const int devices = int(state.range(1));
    const int serverCount = int(state.range(2));
    const int rate = int(state.range(3));
    const auto drive = Drive(state.range(4));
    const QString postgres = onPostgres ? qEnvironmentVariable("ZERBANO_TEST_POSTGRES") : QString();
    if (onPostgres && postgres.isEmpty()) {
        state.SkipWithError("ZERBANO_TEST_POSTGRES is not set: no PostgreSQL server to load");
        return;
    }
    const char *driven = serverCount == 1         ? ""
                         : drive == Drive::Spread ? ", restaurants spread"
                                                  : ", a restaurant a process";
    state.SetLabel(QStringLiteral("%1, %2 process%3%4")
                       .arg(onPostgres ? "postgresql" : "sqlite")
                       .arg(serverCount)
                       .arg(serverCount > 1 ? "es" : "")
                       .arg(driven)
                       .toStdString());
    const QString schema = "bench_" + ids::newUuid().remove('-');
    const auto dropSchema = qScopeGuard([&] {
        if (onPostgres) dropPostgresSchema(postgres, schema);
    });
    // The store's folder is this process's, removed when the run ends.
    QTemporaryDir store;
    QStringList args{"--serve",
                     onPostgres ? postgres + (postgres.contains('?') ? "&" : "?") + "schema=" + schema : "-",
                     "--store",
                     store.path(),
                     "--fields-per-second",
                     "100000000"};
    Histogram accepted, fanOut, stalls;
    qint64 refused = 0, written = 0, lost = 0, twice = 0, acceptedWhileWriting = 0;
    bool drained = true;
    double floorMs = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> servers;
        QStringList ports;
        for (int i = 0; i < serverCount; ++i) {
            servers.push_back(std::make_unique<QProcess>());
            const int port = startServer(*servers.back(), args + QStringList{"--port", QString::number(serverPort(i))});
            if (port <= 0) {
                state.SkipWithError("a server did not start");
                return;
            }
            ports << QString::number(port);
        }
        floorMs = fsyncFloorMs(postgres, schema, store.path());
        const int restaurants = devices / kDevicesPerRestaurant;
        // At least a host a core: a host that runs short of its core stalls all its devices.
        const int hostCount = std::min(restaurants, std::max(devices >= 2000 ? 8 : 4, coresFor(Role::Devices)));
        std::vector<std::unique_ptr<QProcess>> hosts;
        for (int h = 0, from = 0; h < hostCount; ++h) {
            const int count = restaurants / hostCount + (h < restaurants % hostCount ? 1 : 0);
            hosts.push_back(std::make_unique<QProcess>());
            startChild(*hosts.back(),
                       {"--sweep-devices", ports.join(','), QString::number(from), QString::number(count),
                        QString::number(double(rate) * count / restaurants, 'f', 3), QString::number(int(drive))},
                       Role::Devices);
            from += count;
        }
        std::vector<QByteArray> pending(hosts.size());
        for (size_t h = 0; h < hosts.size(); ++h)
            if (!nextLine(*hosts[h], pending[h], 240000).startsWith("ready")) {
                state.SkipWithError("the devices did not come online");
                return;
            }
        for (auto &h : hosts) h->write("go\n");
        for (size_t h = 0; h < hosts.size(); ++h) {
            const QList<QByteArray> f = nextLine(*hosts[h], pending[h], kSweepMs + kDrainMs + 90000).split(' ');
            if (f.size() < 10 || f[0] != "result") {
                drained = false;
                lost = -1;
                continue;
            }
            accepted.add(Histogram::decode(f[1]));
            refused += f[2].toLongLong();
            fanOut.add(Histogram::decode(f[3]));
            written += f[4].toLongLong();
            lost += f[5].toLongLong();
            twice += f[6].toLongLong();
            drained = drained && f[7] == "1";
            stalls.add(Histogram::decode(f[8]));
            acceptedWhileWriting += f[9].toLongLong();
        }
        for (auto &h : hosts) h->closeWriteChannel();
        for (auto &h : hosts)
            if (!h->waitForFinished(20000)) h->kill();
        for (auto &s : servers) {
            s->terminate();
            s->waitForFinished(5000);
        }
    }
    const std::vector<double> load = loadAverage();
    state.counters["rate"] = rate;
    state.counters["devices"] = devices;
    state.counters["written"] = double(written);
    state.counters["accepted"] = double(accepted.size());
    state.counters["accepted_p50_ms"] = accepted.percentile(0.50);
    state.counters["accepted_p99_ms"] = accepted.percentile(0.99);
    state.counters["refused"] = double(refused);
    state.counters["accepted_per_s"] = double(acceptedWhileWriting) * 1000.0 / kSweepMs;
    state.counters["fanout_p50_ms"] = fanOut.percentile(0.50);
    state.counters["fanout_p99_ms"] = fanOut.percentile(0.99);
    state.counters["not_landed"] = double(lost);  // lost, once drained
    state.counters["twice"] = double(twice);
    state.counters["drained"] = drained ? 1 : 0;
    state.counters["fsync_floor_ms"] = floorMs;
    state.counters["device_stall_p99_ms"] = stalls.percentile(0.99);
    state.counters["load_1m"] = load.empty() ? 0 : load[0];
}

void sweepArguments(benchmark::internal::Benchmark *b) {
    const int restaurantPerServer = int(Drive::RestaurantPerServer), spread = int(Drive::Spread);
    for (int rate : {200, 500, 1000, 2000, 3500, 4000, 7000, 8000})
        for (int devices : {200, 2000}) {
            b->Args({0, devices, 1, rate, restaurantPerServer});
            b->Args({1, devices, 1, rate, restaurantPerServer});
            b->Args({1, devices, 2, rate, restaurantPerServer});
            b->Args({1, devices, 2, rate, spread});
        }
}

BENCHMARK(BM_RateSweep)->Apply(sweepArguments)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

}  // namespace bench_cloud
