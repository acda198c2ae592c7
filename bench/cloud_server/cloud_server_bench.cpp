// Load test of zerbano-cloud on loopback: 200 devices of 20 restaurants, each following its
// restaurant's orders and bills while the tills write. The server runs in a child process (this
// program started with --serve), so its memory is its own; the devices run in a few more (started
// with --devices), so no one process that measures is itself the bottleneck. Bounded in count and
// time. With an attacker (another child, started with --attack), one more restaurant meanwhile
// does the worst the limits allow, one way at a time or all at once (see AttackMode). Each
// attacked run first measures its quiet floor with the same server and devices, then starts the
// attacker and measures again, so the two figures stand side by side under the machine's load of
// that minute. A wider load puts 2,000 devices on two server processes sharing one PostgreSQL.
#include "bench/cloud_server/bench_processes.h"
#include "bench/cloud_server/rate_sweep.h"
#include "cloud/client/firestore.h"
#include "cloud/client/network/network_transport.h"
#include "cloud/engine/access_rules.h"
#include "cloud/engine/postgres_storage.h"
#include "cloud/engine/sqlite_storage.h"
#include "cloud/functions/chat_figures.h"
#include "cloud/functions/pin_checks.h"
#include "cloud/functions/pos_chat.h"
#include "core/security/pin_hash.h"
#include "cloud/server/cloud_server.h"
#include "cloud/server/epoll_dispatcher.h"
#include "cloud/server/function_reads.h"
#include "cloud/wire/wire_protocol.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"

#include <QCborMap>
#include <QCborStreamWriter>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPasswordDigestor>
#include <QProcess>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

using namespace cloud;
using namespace bench_cloud;

namespace {

constexpr int kRestaurants = 20;
constexpr int kDevicesPerRestaurant = 10;  // one till and nine tablets, kitchen screens and phones
constexpr int kBillsPerTill = 25;
// The wider load: 2,000 devices of 200 restaurants on two server processes sharing one PostgreSQL,
// each restaurant's devices split between them, so every change crosses from one process to the other.
constexpr int kWideRestaurants = 200;
constexpr int kWideBillsPerTill = 3;
constexpr int kWriteEveryMs = 5;  // the tills together write 200 documents a second

// How often the tills together write, in ms: 1000 / ZERBANO_BENCH_WRITES_PER_SECOND when set (a
// rate whose interval per fleet is whole milliseconds, e.g. 400 or 800), kWriteEveryMs otherwise.
double writeEveryMs() {
    const int rate = qEnvironmentVariableIntValue("ZERBANO_BENCH_WRITES_PER_SECOND");
    return rate > 0 ? 1000.0 / rate : double(kWriteEveryMs);
}
constexpr int kTimeLimitMs = 60000;

// 20,000 bills of this month under `root`, as a busy restaurant's month holds them.
void plantMonthOfBills(engine::Engine &engine, const QString &root) {
    const QDate today = QDateTime::currentDateTimeUtc().addSecs(330 * 60).date();
    const int days = today.day();
    const Caller server{QString(), {}, true};
    for (int at = 0; at < 20'000; at += 500) {
        CommitRequest batch;
        for (int i = at; i < at + 500; ++i) {
            const QDate day = today.addDays(-(i % days));
            const QString time = QStringLiteral("%1T%2:%3:00.000")
                                     .arg(day.toString("yyyy-MM-dd"))
                                     .arg(i % 24, 2, 10, QLatin1Char('0'))
                                     .arg(i % 60, 2, 10, QLatin1Char('0'));
            batch.writes.push_back(Write{Write::Kind::Set, QStringLiteral("%1/bills/M-%2").arg(root).arg(i),
                                         {{"billNumber", QStringLiteral("W%1").arg(i)},
                                          {"dateTime", time},
                                          {"tzOffsetMinutes", 330},
                                          {"total", 100.0 + i % 50},
                                          {"isCancelled", i % 40 == 0},
                                          {"items", QVariantList{QVariantMap{{"name", "Masala Dosa"}, {"qty", 2}}}}},
                                         false,
                                         {}});
        }
        engine.commit(server, batch);
    }
}

// How a server child is started: --serve <PostgreSQL address or -> [--store <folder>] [--port <n>]
// [--fields-per-second <n>] [--plant-bills].
struct ServeOptions {
    QString postgres;  // empty: SQLite in `store`
    QString store;     // the folder its SQLite file goes in: made and removed by the parent
    int port = 0;
    qint64 fieldsPerSecond = 0;  // a restaurant's write budget (0: the server's own)
    bool plantBills = false;     // the attacker's restaurant holds a month of bills for its assistant to read

    static ServeOptions read(const QStringList &args) {
        ServeOptions o;
        o.postgres = args.value(2) == "-" ? QString() : args.value(2);
        const auto after = [&](const char *flag) {
            const qsizetype at = args.indexOf(QString::fromLatin1(flag));
            return at >= 0 ? args.value(at + 1) : QString();
        };
        o.store = after("--store");
        o.port = after("--port").toInt();
        o.fieldsPerSecond = after("--fields-per-second").toLongLong();
        o.plantBills = args.contains("--plant-bills");
        return o;
    }
};

// The server: SQLite in the folder given (a temporary one of its own without), or PostgreSQL.
int serve(const ServeOptions &options) {
    std::optional<QTemporaryDir> ownDir;  // only without a folder given: a signal ends this process, removing nothing
    QString folder = options.store;
    if (folder.isEmpty()) folder = ownDir.emplace().path();
    const QString &postgres = options.postgres;
    std::unique_ptr<engine::Storage> storage;
    if (postgres.isEmpty()) {
        storage = std::make_unique<engine::SqliteStorage>(QDir(folder).filePath("cloud.sqlite"));
    } else {
        storage = std::make_unique<engine::PostgresStorage>(engine::PostgresAddress::parse(postgres));
    }
    auto engine = std::make_shared<engine::Engine>(std::move(storage));
    engine->setAccessRule(engine::restaurantAccessRule());
    // A PIN check against the slowest stored hash the server accepts, as the PIN functions run it.
    functions::PinChecks pins;
    const QByteArray salt = QByteArray::fromHex("0102030405060708");
    const QString slowest = QStringLiteral("p2$%1$0102030405060708$%2")
                                .arg(PinHash::kMaxIterations)
                                .arg(QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(
                                    QCryptographicHash::Sha256, "1234", salt, PinHash::kMaxIterations, 32)
                                                             .toHex()));
    engine->registerFunction("checkPin", [&pins, slowest](const Caller &caller, const QVariant &data) -> QCoro::Task<QVariant> {
        auto checking = pins.verify(caller.claims.value("restaurantUid").toString(), data.toString(), {slowest});
        co_return QVariant((co_await checking).front());
    });
    // The assistant's figure work, as its endpoint runs it for an owner (the bench's tokens are
    // staff tokens, so the endpoint's owner check is left out).
    // Paced and charged to its restaurant's read budget as the server's assistant is.
    functions::FigurePace pace;
    std::unique_ptr<server::FunctionReads> reads;  // once the server stands
    engine->registerFunction("askAssistant", [&engine, &pace, &reads](const Caller &caller, const QVariant &) -> QCoro::Task<QVariant> {
        const QString restaurant = caller.claims.value("restaurantUid").toString();
        functions::ShopFigures figures(*engine, "restaurants/" + restaurant, Clock::instance().nowMicros() / 1000,
                                       {restaurant, &pace, reads.get()});
        co_return figures.answer(functions::ChatIntent::monthProfit, QStringLiteral("this month's profit"));
    });
    if (options.plantBills) plantMonthOfBills(*engine, "restaurants/ra");
    server::ServerOptions serverOptions;
    serverOptions.port = quint16(options.port);
    // The server's own choice from its CPUs unless ZERBANO_BENCH_IO_THREADS names a count.
    serverOptions.ioThreads = qEnvironmentVariableIntValue("ZERBANO_BENCH_IO_THREADS");
    serverOptions.waitingCommits = server::CommitAdmission::Bounds::forStore(!postgres.isEmpty());
    if (options.fieldsPerSecond > 0) {
        serverOptions.writeFieldsPerSecond = options.fieldsPerSecond;
        serverOptions.writeFieldsBurst = std::max(serverOptions.writeFieldsBurst, options.fieldsPerSecond);
    }
    server::CloudServer server(engine, std::make_shared<BenchTokens>(), serverOptions);
    reads = std::make_unique<server::FunctionReads>(server);
    server.start();
    std::printf("port %d\n", server.port());
    std::fflush(stdout);
    return QCoreApplication::exec();
}

struct Device {
    std::shared_ptr<NetworkTransport> link;
    Firestore db = Firestore::notStarted("unused");
    std::vector<ListenerRegistration> listeners;
    int snapshots = 0;
};

struct Outcome {
    std::vector<double> latenciesMs;
    // With an attacker: the same devices' deliveries on the same server just before it began.
    std::vector<double> floorMs;
    qint64 expected = 0;
    qint64 serverRssKb = 0;
    qint64 serverPeakKb = 0;
};

// Runs `task` and forgets its outcome (the attacker's failures are expected).
template <class T>
void sendAndForget(QCoro::Task<T> task) {
    [](QCoro::Task<T> t) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
        }
    }(std::move(task));
}

// What the attacking restaurant does, every 20 ms unless said otherwise.
enum AttackMode {
    kQuiet = 0,
    kWidest,        // the widest document allowed, written again and again
    kBigArrays,     // messages of 8 MiB holding one array of small items
    kListeners,     // 100 listeners on each of 10 connections following the widest document,
                    // while one field of it changes every tick
    kReaders,       // four connections reading the widest document back to back
    kPins,          // sign-ins against the slowest stored PIN hash the server reads
    kBadWrites,     // 20 writes that fail
    kAssistant,     // the owner's assistant asked "this month's profit" over 20,000 bills, four
                    // questions at once and no more than its per-owner limit
    kEverything,
    kIdle,  // connected, the widest document stored, nothing done: how far two quiet phases differ
    kModes
};

const char *modeName(int mode) {
    static const char *names[] = {"quiet",   "widest documents", "8 MiB arrays", "listeners of the widest",
                                  "readers of the widest", "planted PIN hashes", "bad writes", "assistant", "all at once",
                                  "idle"};
    return names[mode];
}

std::shared_ptr<NetworkTransport> attackerLink(int port) {
    NetworkOptions options;
    options.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port));
    auto link = std::make_shared<NetworkTransport>(options, QStringLiteral("ra|ra|owner"));
    link->start();
    return link;
}

struct Attacker {
    int mode;
    std::shared_ptr<NetworkTransport> link;
    std::vector<std::shared_ptr<NetworkTransport>> followers;  // kListeners: ten connections
    std::vector<std::shared_ptr<NetworkTransport>> readers;    // kReaders: four connections
    std::vector<int> readsInFlight;
    std::unique_ptr<QWebSocket> raw;  // kBigArrays: speaks the protocol by hand
    QByteArray bigArray;
    CommitRequest wide;
    QTimer ticker;
    int ticks = 0;
    int pinsInFlight = 0;
    int questionsInFlight = 0;
    int questionsThisMinute = 0;

    bool doing(int m) const { return mode == m || (mode == kEverything && m != kIdle); }

    Attacker(int port, int attackMode) : mode(attackMode) {
        link = attackerLink(port);
        QVariantMap fields;
        for (int i = 0; i < 20'000; ++i) fields.insert(QStringLiteral("f%1").arg(i), i);
        wide.writes.push_back(Write{Write::Kind::Set, "restaurants/ra/customers/wide", fields, false, {}});
        if (doing(kListeners))
            for (int c = 0; c < 10; ++c) followers.push_back(attackerLink(port));
        if (doing(kReaders))
            for (int c = 0; c < 4; ++c) readers.push_back(attackerLink(port));
        readsInFlight.assign(readers.size(), 0);
        if (doing(kBigArrays)) {
            QCborStreamWriter w(&bigArray);
            w.startMap(3);
            w.append(QLatin1String("t"));
            w.append(QLatin1String("commit"));
            w.append(QLatin1String("id"));
            w.append(qint64(1));
            w.append(QLatin1String("b"));
            w.startArray();
            for (qint64 i = 0; i < 8 * 1024 * 1024 - 64; ++i) w.append(false);
            w.endArray();
            w.endMap();
            raw = std::make_unique<QWebSocket>();
            raw->setMaxAllowedIncomingMessageSize(64 * 1024 * 1024);
            raw->open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
            QObject::connect(raw.get(), &QWebSocket::connected, [this] {
                raw->sendBinaryMessage(wire::encode({wire::kind::hello, 0,
                                                     QCborMap{{QStringLiteral("version"), wire::kProtocolVersion},
                                                              {QStringLiteral("token"), QStringLiteral("ra|ra|owner")}}}));
            });
        }
        QObject::connect(&ticker, &QTimer::timeout, [this] { tick(); });
    }

    bool ready() {
        auto online = [](const auto &links) {
            return std::all_of(links.begin(), links.end(), [](const auto &l) { return l->isOnline(); });
        };
        return link->isOnline() && online(followers) && online(readers) &&
               (!raw || raw->state() == QAbstractSocket::ConnectedState);
    }

    // The widest document stored, and the listeners following it, before the load starts.
    void prepare() {
        bool stored = false;
        [](Attacker *self, bool *done) -> QCoro::Task<> {
            try {
                co_await self->link->commit(self->wide);
            } catch (...) {
            }
            *done = true;
        }(this, &stored);
        waitUntil([&] { return stored; }, 20000);
        for (auto &f : followers)
            for (int l = 0; l < 100; ++l)
                f->listen(ListenTarget{QStringLiteral("restaurants/ra/customers/wide"), std::nullopt},
                          [](const TargetChange &) {}, [](const Error &) {});
    }

    void tick() {
        if (!link->isOnline()) return;
        ++ticks;
        if (doing(kPins))
            while (pinsInFlight < 4) {
                ++pinsInFlight;
                [](Attacker *self) -> QCoro::Task<> {
                    try {
                        co_await self->link->callFunction("checkPin", QStringLiteral("0000"));
                    } catch (...) {
                    }
                    --self->pinsInFlight;
                }(this);
            }
        if (doing(kAssistant)) {
            // Within the owner's limit: so many questions a minute, four of them at once.
            if (ticks % 3000 == 1) questionsThisMinute = 0;
            while (questionsInFlight < 4 && questionsThisMinute < functions::PosChat::kQuestionsPerOwner) {
                ++questionsInFlight;
                ++questionsThisMinute;
                [](Attacker *self) -> QCoro::Task<> {
                    try {
                        co_await self->link->callFunction("askAssistant", QVariant());
                    } catch (...) {
                    }
                    --self->questionsInFlight;
                }(this);
            }
        }
        if (doing(kBadWrites))
            for (int i = 0; i < 20; ++i) {
                CommitRequest bad;
                bad.writes.push_back(Write{Write::Kind::Set,
                                           QStringLiteral("restaurants/ra/bills/x") + QChar(0) + QString::number(i),
                                           {{"n", i}}, false, {}});
                sendAndForget(link->commit(std::move(bad)));
            }
        if (doing(kWidest)) sendAndForget(link->commit(wide));
        if (doing(kListeners)) {
            CommitRequest one;
            one.writes.push_back(Write{Write::Kind::Update, "restaurants/ra/customers/wide", {{"f7", ticks}}, false, {}});
            sendAndForget(link->commit(std::move(one)));
        }
        if (doing(kReaders))
            for (size_t r = 0; r < readers.size(); ++r) {
                if (readsInFlight[r] > 0) continue;  // back to back: the next read once the last is answered
                ++readsInFlight[r];
                [](Attacker *self, size_t at) -> QCoro::Task<> {
                    try {
                        co_await self->readers[at]->getDocument("restaurants/ra/customers/wide");
                    } catch (...) {
                    }
                    --self->readsInFlight[at];
                }(this, r);
            }
        if (doing(kBigArrays) && raw && ticks % 5 == 0 && raw->bytesToWrite() < 16 * 1024 * 1024)
            raw->sendBinaryMessage(bigArray);
    }
};

int attack(int port, int mode) {
    Attacker attacker(port, mode);
    waitUntil([&] { return attacker.ready(); }, 20000);
    attacker.prepare();
    attacker.ticker.start(20);
    std::printf("attacking\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

struct Load {
    int restaurants = kRestaurants;
    int billsPerTill = kBillsPerTill;
    int servers = 1;  // more than one: on PostgreSQL only, devices split between them
    int hosts = 4;    // processes the devices run in
};

// Some restaurants' devices, in one process: their tills write and the others hear it. How long
// a write takes to reach a device is measured inside this process, so the till's clock is the
// device's.
class Fleet {
public:
    Fleet(const std::vector<int> &ports, int firstRestaurant, int restaurants)
        : first_(firstRestaurant), restaurants_(restaurants) {
        for (int r = first_; r < first_ + restaurants_; ++r) {
            for (int d = 0; d < kDevicesPerRestaurant; ++d) {
                auto device = std::make_unique<Device>();
                NetworkOptions options;
                options.url = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(ports[size_t(d) % ports.size()]));
                const QString role = d == 0 ? "cashier" : (d % 3 == 0 ? "kitchen" : "waiter");
                device->link = std::make_shared<NetworkTransport>(
                    options, QStringLiteral("d%1-%2|r%1|%3").arg(r).arg(d).arg(role));
                device->db = Firestore::connect(device->link);
                device->link->start();
                devices_.push_back(std::move(device));
            }
        }
    }

    // Every device online and following its restaurant's orders and bills.
    bool follow() {
        if (!waitUntil([&] { return std::all_of(devices_.begin(), devices_.end(), [](auto &d) { return d->link->isOnline(); }); },
                       120000))
            return false;
        for (size_t i = 0; i < devices_.size(); ++i) {
            Device &d = *devices_[i];
            const bool isTill = i % kDevicesPerRestaurant == 0;
            const QString root = QStringLiteral("restaurants/r%1").arg(first_ + int(i) / kDevicesPerRestaurant);
            for (const char *collection : {"waiter_orders", "bills"}) {
                d.listeners.push_back(
                    d.db.collection(root + "/" + collection).listen([this, &d, isTill](const QuerySnapshot &s) {
                        ++d.snapshots;
                        if (isTill || !heard_) return;  // the till sees its own writes at once
                        const int64_t now = Clock::instance().nowMicros();
                        for (const auto &c : s.docChanges())
                            if (c.type == DocumentChange::Type::Added)
                                heard_->push_back(double(now - c.doc.get("sentAt").toLongLong()) / 1000.0);
                    }));
            }
        }
        return waitUntil(
            [&] { return std::all_of(devices_.begin(), devices_.end(), [](auto &d) { return d->snapshots >= 2; }); },
            120000);
    }

    // What the devices hear of a phase: each write by every device of its restaurant but its till.
    qint64 expectedDeliveries(int billsPerTill) const {
        return qint64(restaurants_) * billsPerTill * 2 * (kDevicesPerRestaurant - 1);
    }

    // The tills take turns, one write every `everyMs` from `offsetMs` on: an order to the kitchen,
    // then its bill; each phase writes new ones. What the other devices heard, once all of it came
    // or the time ran out.
    std::vector<double> writePhase(int billsPerTill, int everyMs, int offsetMs) {
        std::vector<double> into;
        heard_ = &into;
        const int writes = restaurants_ * billsPerTill * 2;
        const qint64 expected = expectedDeliveries(billsPerTill);
        int written = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        const auto write = [&] {
            if (written >= writes) return;
            const int r = written % restaurants_;
            const int n = (phaseStart_ + written) / restaurants_;
            Device &till = *devices_[size_t(r * kDevicesPerRestaurant)];
            const bool bill = n % 2 == 1;
            const QString path = QStringLiteral("restaurants/r%1/%2/%3-%4")
                                     .arg(first_ + r)
                                     .arg(bill ? "bills" : "waiter_orders")
                                     .arg(bill ? "B" : "WO")
                                     .arg(n);
            QVariantMap data{{"sentAt", qlonglong(Clock::instance().nowMicros())},
                             {"billNumber", QStringLiteral("W%1").arg(n, 4, 10, QLatin1Char('0'))},
                             {"table", n % 12},
                             {"status", "placed"},
                             {"total", 120.5 + n},
                             {"items", QVariantList{QVariantMap{{"name", "Masala Dosa"}, {"qty", 2}}}}};
            async::fireAndForget(till.db.doc(path).set(data), "bench");
            ++written;
        };
        QObject::connect(&ticker, &QTimer::timeout, write);
        QTimer::singleShot(offsetMs, Qt::PreciseTimer, &ticker, [&] {
            write();
            ticker.start(everyMs);
        });
        waitUntil([&] { return qint64(into.size()) >= expected; }, kTimeLimitMs);
        ticker.stop();
        heard_ = nullptr;
        phaseStart_ += writes;
        return into;
    }

private:
    int first_;
    int restaurants_;
    int phaseStart_ = 0;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<double> *heard_ = nullptr;
};

// A child process running a fleet (--devices <ports> <first restaurant> <restaurants> <bills per
// till> <ms between writes> <ms before the first>). Says "ready" once its devices follow; then
// each "phase" line on its input (maybe with its own bills per till) runs a write phase and
// answers "heard <expected> <ms> <ms> ..."; it ends with its input.
int hostDevices(const QStringList &args) {
    std::vector<int> ports;
    for (const QString &p : args[0].split(',')) ports.push_back(p.toInt());
    const int billsPerTill = args[3].toInt();
    const int everyMs = args[4].toInt();
    const int offsetMs = args[5].toInt();
    Fleet fleet(ports, args[1].toInt(), args[2].toInt());
    if (!fleet.follow()) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    // Its input is watched from the event loop, so the devices keep talking between phases.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[256];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            const QList<QByteArray> words = line.split(' ');
            if (words.front() != "phase") continue;
            const int bills = words.size() > 1 ? words[1].toInt() : billsPerTill;
            input.setEnabled(false);
            const std::vector<double> heard = fleet.writePhase(bills, everyMs, offsetMs);
            input.setEnabled(true);
            QByteArray answer = "heard " + QByteArray::number(fleet.expectedDeliveries(bills));
            for (double ms : heard) answer += ' ' + QByteArray::number(ms, 'f', 3);
            std::printf("%s\n", answer.constData());
            std::fflush(stdout);
        }
    });
    return QCoreApplication::exec();
}

// The fleets' processes, driven a phase at a time.
class DeviceHosts {
public:
    DeviceHosts(const std::vector<int> &ports, const Load &load) {
        QStringList portList;
        for (int p : ports) portList << QString::number(p);
        const int hosts = std::max(1, std::min(load.hosts, load.restaurants));
        // The tills of all fleets together write one document every kWriteEveryMs, the fleets in
        // turn (each starts a step after the one before), not all at the same instant.
        for (int h = 0, first = 0; h < hosts; ++h) {
            const int count = load.restaurants / hosts + (h < load.restaurants % hosts ? 1 : 0);
            auto host = std::make_unique<QProcess>();
            startChild(*host,
                        {"--devices", portList.join(','), QString::number(first), QString::number(count),
                         QString::number(load.billsPerTill), QString::number(int(writeEveryMs() * load.restaurants / count)),
                         QString::number(int(writeEveryMs() * h))},
                       Role::Devices);
            first += count;
            hosts_.push_back(Host{std::move(host), {}});
        }
    }
    ~DeviceHosts() {
        for (auto &h : hosts_) h.process->closeWriteChannel();
        for (auto &h : hosts_)
            if (!h.process->waitForFinished(10000)) h.process->kill();
    }

    bool ready() {
        return std::all_of(hosts_.begin(), hosts_.end(),
                           [](Host &h) { return nextLine(*h.process, h.pending, 240000).startsWith("ready"); });
    }

    // One write phase on every fleet at once: what was heard, and how much should have been.
    // `billsPerTill`: other than the load's.
    std::vector<double> phase(qint64 &expected, std::optional<int> billsPerTill = std::nullopt) {
        const QByteArray command = billsPerTill ? "phase " + QByteArray::number(*billsPerTill) + "\n" : "phase\n";
        for (auto &h : hosts_) h.process->write(command);
        std::vector<double> heard;
        expected = 0;
        for (auto &h : hosts_) {
            const QList<QByteArray> fields = nextLine(*h.process, h.pending, kTimeLimitMs + 30000).split(' ');
            if (fields.size() < 2 || fields[0] != "heard") continue;
            expected += fields[1].toLongLong();
            for (qsizetype i = 2; i < fields.size(); ++i) heard.push_back(fields[i].toDouble());
        }
        return heard;
    }

private:
    struct Host {
        std::unique_ptr<QProcess> process;
        QByteArray pending;
    };
    std::vector<Host> hosts_;
};

Outcome runLoad(const QString &postgres, int mode, Load load = {}) {
    const bool attacked = mode != kQuiet;
    Outcome out;
    QStringList args{"--serve"};
    const QString schema = "bench_" + ids::newUuid().remove('-');
    args << (postgres.isEmpty() ? QStringLiteral("-") : postgres + (postgres.contains('?') ? "&" : "?") + "schema=" + schema);
    if (mode == kAssistant || mode == kEverything) args << "--plant-bills";
    const auto dropSchema = qScopeGuard([&] {
        if (!postgres.isEmpty()) dropPostgresSchema(postgres, schema);
    });
    // The SQLite store in a folder of this process's, removed when the run ends (a server child is
    // stopped by a signal and removes nothing).
    QTemporaryDir store;
    args << "--store" << store.path();
    std::vector<std::unique_ptr<QProcess>> servers;
    std::vector<int> ports;
    for (int i = 0; i < load.servers; ++i) {
        servers.push_back(std::make_unique<QProcess>());
        const int p = startServer(*servers.back(), args + QStringList{"--port", QString::number(serverPort(i))});
        if (p <= 0) return out;
        ports.push_back(p);
    }
    const int port = ports.front();
    QProcess &server = *servers.front();
    {
        DeviceHosts hosts(ports, load);
        if (!hosts.ready()) return out;
        // A second of writes first, not counted: the servers' and the database's first statements
        // and caches are not what a floor measures.
        qint64 warmedUp = 0;
        hosts.phase(warmedUp, std::max(1, 1000 / (kWriteEveryMs * 2 * load.restaurants)));
        if (attacked) out.floorMs = hosts.phase(out.expected);
        QProcess attacker;
        if (attacked) {
            attacker.start(QCoreApplication::applicationFilePath(),
                           {"--attack", QString::number(port), QString::number(mode)});
            QByteArray started;
            nextLine(attacker, started, 30000);
        }
        out.latenciesMs = hosts.phase(out.expected);
        if (attacked) {
            attacker.terminate();
            attacker.waitForFinished(5000);
        }
        out.serverRssKb = memoryKb(server.processId(), "VmRSS");
        out.serverPeakKb = memoryKb(server.processId(), "VmHWM");
    }
    for (auto &s : servers) {
        s->terminate();
        s->waitForFinished(5000);
    }
    return out;
}

// The figures every fan-out run reports.
void reportOutcome(benchmark::State &state, const Outcome &out, int devices) {
    state.counters["devices"] = devices;
    state.counters["deliveries"] = double(out.latenciesMs.size());
    state.counters["expected"] = double(out.expected);
    state.counters["p50_ms"] = percentile(out.latenciesMs, 0.50);
    state.counters["p99_ms"] = percentile(out.latenciesMs, 0.99);
    state.counters["max_ms"] = percentile(out.latenciesMs, 1.0);
    state.counters["server_rss_MiB"] = double(out.serverRssKb) / 1024.0;
    state.counters["server_peak_MiB"] = double(out.serverPeakKb) / 1024.0;
    if (out.floorMs.empty()) return;
    const double floor = percentile(out.floorMs, 0.99);
    state.counters["floor_p50_ms"] = percentile(out.floorMs, 0.50);
    state.counters["floor_p99_ms"] = floor;
    if (floor > 0) state.counters["p99_over_floor"] = percentile(out.latenciesMs, 0.99) / floor;
}

// First argument 0: SQLite (synced at every commit); 1: PostgreSQL named by ZERBANO_TEST_POSTGRES.
// Second argument: what another restaurant does meanwhile (AttackMode; 0: nothing, the floor).
void BM_TwoHundredDevicesFollowTheirTills(benchmark::State &state) {
    const QString postgres = state.range(0) == 1 ? qEnvironmentVariable("ZERBANO_TEST_POSTGRES") : QString();
    if (state.range(0) == 1 && postgres.isEmpty()) {
        state.SkipWithError("ZERBANO_TEST_POSTGRES is not set: no PostgreSQL server to load");
        return;
    }
    const int mode = int(state.range(1));
    state.SetLabel(QStringLiteral("%1, %2").arg(state.range(0) == 1 ? "postgresql" : "sqlite", modeName(mode)).toStdString());
    Outcome out;
    for (auto _ : state) out = runLoad(postgres, mode);
    reportOutcome(state, out, kRestaurants * kDevicesPerRestaurant);
}
// 2,000 devices on two server processes over the PostgreSQL named by ZERBANO_TEST_POSTGRES: how
// long a till's write takes to reach the devices listening on the other process.
void BM_TwoThousandDevicesOnTwoServers(benchmark::State &state) {
    const QString postgres = qEnvironmentVariable("ZERBANO_TEST_POSTGRES");
    if (postgres.isEmpty()) {
        state.SkipWithError("ZERBANO_TEST_POSTGRES is not set: no PostgreSQL server to load");
        return;
    }
    state.SetLabel("postgresql, two server processes");
    Outcome out;
    for (auto _ : state) out = runLoad(postgres, kQuiet, Load{kWideRestaurants, kWideBillsPerTill, 2, 8});
    reportOutcome(state, out, kWideRestaurants * kDevicesPerRestaurant);
}
BENCHMARK(BM_TwoThousandDevicesOnTwoServers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_TwoHundredDevicesFollowTheirTills)
    ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, kModes - 1, 1)})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    // A device host keeps hundreds of devices' sockets on its one thread, as the server's I/O
    // threads do: Qt's own loop would ask the kernel about each of them on every turn.
    const bool hostsDevices =
        argc >= 2 && (std::strcmp(argv[1], "--sweep-devices") == 0 || std::strcmp(argv[1], "--devices") == 0);
    if (hostsDevices) QCoreApplication::setEventDispatcher(new cloud::server::EpollDispatcher);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == "--serve") return serve(ServeOptions::read(args));
    if (args.size() >= 2 && args[1] == "--sweep-devices") return sweepDevices(args.mid(2));
    if (args.size() >= 4 && args[1] == "--attack") return attack(args[2].toInt(), args[3].toInt());
    if (args.size() >= 8 && args[1] == "--devices") return hostDevices(args.mid(2));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
