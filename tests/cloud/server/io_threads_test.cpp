// Connections spread over several I/O threads: each device's writes are answered once and after
// the changes they told it, every listener hears every change in order, and devices that come
// and go while changes fan out (or a server that stops meanwhile) leave nothing behind.
#include "raw_frames.h"
#include "raw_link.h"

#include "cloud/server/io_threads.h"

#include <QRandomGenerator>
#include <QTcpSocket>

#include <algorithm>
#include <map>
#include <numeric>

#include <sched.h>

using namespace cloud;
using namespace server_testing;

namespace {

constexpr int kIoThreads = 4;

server::ServerOptions onThreads(int threads) {
    server::ServerOptions options;
    options.ioThreads = threads;
    return options;
}

ListenTarget billsOf(const QString &restaurant) {
    QuerySpec bills;
    bills.parentPath = QStringLiteral("restaurants/") + restaurant;
    bills.collectionId = QStringLiteral("bills");
    return ListenTarget{{}, bills};
}

CommitRequest billWrite(const QString &path, int n) {
    return CommitRequest{{Write{Write::Kind::Set, path, {{"n", n}}, false, {}}}, {}, 0};
}

// One device over a raw link: it follows its restaurant's bills and writes its own bill again
// and again, each write sent once the one before is answered (again when it was shed).
class Till {
public:
    Till(ServerWorld &world, const QString &restaurant, int number, int writes)
        : link_(world.url(), world.tokens->issue(restaurant)),
          bill_(QStringLiteral("restaurants/%1/bills/till-%2").arg(restaurant).arg(number)),
          writes_(writes) {
        QObject::connect(&link_.socket(), &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray &bytes) { take(wire::decode(bytes)); });
        listenId_ = link_.post({wire::kind::listen, 0, wire::encodeTarget(billsOf(restaurant))});
    }

    bool listening() const { return listenAnswered_; }
    void start() { writeNext(); }
    bool done() const { return answered_ == writes_; }

    // What was wrong, empty when nothing was.
    std::vector<std::string> faults;
    // Per bill, the numbers heard, in the order heard.
    std::map<QString, std::vector<int>> heard;
    const QString &bill() const { return bill_; }

private:
    void writeNext() { write(++sent_); }
    void write(int n) {
        const qint64 id = link_.post({wire::kind::commit, 0, wire::encodeCommitRequest(billWrite(bill_, n))});
        waiting_.emplace(id, n);
    }

    void take(const wire::Message &m) {
        if (m.kind == wire::kind::change && m.id == listenId_) {
            const TargetChange change = wire::decodeChange(m.body);
            listenAnswered_ = true;
            for (const auto &d : change.members) heard[d.path].push_back(d.data.value("n").toInt());
            return;
        }
        auto it = waiting_.find(m.id);
        if (it == waiting_.end()) {
            if (m.kind == wire::kind::ok || m.kind == wire::kind::fail)
                faults.push_back("an answer to no write waiting: " + std::to_string(m.id));
            return;
        }
        const int n = it->second;
        waiting_.erase(it);
        if (m.kind == wire::kind::fail && wire::decodeError(m.body).code() == ErrorCode::Unavailable) {
            // Shed while too many wait: sent again, as a device's queue does.
            QTimer::singleShot(5, &link_.socket(), [this, n] { write(n); });
            return;
        }
        if (m.kind != wire::kind::ok) {
            faults.push_back("write " + std::to_string(n) + " failed: " +
                             wire::decodeError(m.body).toString().toStdString());
            return;
        }
        ++answered_;
        const auto own = heard.find(bill_);
        if (own == heard.end() || own->second.empty() || own->second.back() != n)
            faults.push_back("write " + std::to_string(n) + " answered before its change was told");
        if (sent_ < writes_) writeNext();
    }

    RawLink link_;
    QString bill_;
    int writes_;
    qint64 listenId_ = 0;
    bool listenAnswered_ = false;
    int sent_ = 0;
    int answered_ = 0;
    std::map<qint64, int> waiting_;  // write ids not answered yet, with their numbers
};

TEST(IoThreads, TheDefaultCountFollowsTheCpusTheProcessMayUseNotTheMachines) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> mine;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) mine.push_back(cpu);
    if (mine.size() < 4) GTEST_SKIP() << "needs 4 CPUs to narrow down";
    const auto narrowedTo = [&](size_t count) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < count; ++i) CPU_SET(mine[i], &some);
        EXPECT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        const int threads = server::IoThreads::defaultCount();
        EXPECT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
        return threads;
    };
    EXPECT_EQ(narrowedTo(1), 1);
    EXPECT_EQ(narrowedTo(2), 1);
    EXPECT_EQ(narrowedTo(4), 2);
    EXPECT_EQ(server::IoThreads::defaultCount(), int(mine.size()) / 2);
}

class IoThreadsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) REQUIRE_POSTGRES();
    }
};

TEST_P(IoThreadsTest, ManyDevicesOnSeveralLoopsHearEveryChangeInOrderAndAreAnsweredAfterIt) {
    ServerWorld world(GetParam(), nullptr, onThreads(kIoThreads));
    ASSERT_EQ(world.server->ioThreadCount(), kIoThreads);
    constexpr int kRestaurants = 6, kTillsEach = 10, kWrites = 20;
    std::vector<std::unique_ptr<Till>> tills;
    for (int r = 0; r < kRestaurants; ++r)
        for (int t = 0; t < kTillsEach; ++t)
            tills.push_back(std::make_unique<Till>(world, QStringLiteral("r%1").arg(r), t, kWrites));
    ASSERT_EQ(world.server->connectionCount(), size_t(kRestaurants * kTillsEach));
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(tills.begin(), tills.end(), [](const auto &t) { return t->listening(); });
    })) << "every listen answered";
    for (auto &t : tills) t->start();
    ASSERT_TRUE(waitUntil([&] { return std::all_of(tills.begin(), tills.end(), [](const auto &t) { return t->done(); }); },
                          60'000))
        << "every write answered; till 0: " << (tills[0]->faults.empty() ? "" : tills[0]->faults.front());
    waitUntil([] { return false; }, 100);  // an answer given twice would come by now

    std::vector<int> everyNumber(kWrites);
    std::iota(everyNumber.begin(), everyNumber.end(), 1);
    for (size_t i = 0; i < tills.size(); ++i) {
        const Till &till = *tills[i];
        EXPECT_TRUE(till.faults.empty()) << "till " << i << ": " << till.faults.front();
        const size_t restaurant = i / kTillsEach;
        ASSERT_EQ(till.heard.size(), size_t(kTillsEach)) << "till " << i << " heard every till of its restaurant";
        for (size_t other = restaurant * kTillsEach; other < (restaurant + 1) * kTillsEach; ++other)
            EXPECT_EQ(till.heard.at(tills[other]->bill()), everyNumber)
                << "till " << i << " hears " << tills[other]->bill().toStdString() << " whole and in order";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, IoThreadsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         backendName);

// A device that connects, says hello and listens in one go, and is gone after `lifeMs`: before
// the server has read it, while its listen is opened, or once changes come; some close politely.
class Passerby {
public:
    Passerby(quint16 port, const QString &token, const QString &path, int lifeMs, bool polite) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        const QCborMap hello{{QStringLiteral("version"), wire::kProtocolVersion}, {QStringLiteral("token"), token}};
        socket_.write(RawFrames::handshake() + RawFrames::binary(wire::encode({wire::kind::hello, 0, hello})) +
                      RawFrames::binary(wire::encode(
                          {wire::kind::listen, 1, wire::encodeTarget(ListenTarget{path, std::nullopt})})));
        QTimer::singleShot(lifeMs, &socket_, [this, polite] {
            if (polite) {
                QByteArray code(2, 0);
                code[0] = char(1000 >> 8);
                code[1] = char(1000 & 0xFF);
                socket_.write(RawFrames::frame(0x88, code));
                socket_.disconnectFromHost();
            } else {
                socket_.abort();
            }
            gone_ = true;
        });
    }
    bool gone() const { return gone_; }

private:
    QTcpSocket socket_;
    bool gone_ = false;
};

TEST(IoThreads, DevicesComingAndGoingWhileChangesFanOutLeaveNothingBehind) {
    server::ServerOptions options = onThreads(kIoThreads);
    // Passers-by that never got to their hello must give their places back.
    options.maxAwaitingHello = 64;
    options.maxAwaitingHelloPerAddress = 64;
    ServerWorld world(Backend::Sqlite, nullptr, options);
    const QString path = QStringLiteral("restaurants/r1/bills/b1");
    RawLink writer(world.url(), world.tokens->issue("r1"));
    RawLink steady(world.url(), world.tokens->issue("r1"));
    std::vector<int> heard;
    QObject::connect(&steady.socket(), &QWebSocket::binaryMessageReceived, [&](const QByteArray &bytes) {
        const wire::Message m = wire::decode(bytes);
        if (m.kind != wire::kind::change) return;
        for (const auto &d : wire::decodeChange(m.body).members)
            if (d.exists) heard.push_back(d.data.value("n").toInt());
    });
    steady.post({wire::kind::listen, 0, wire::encodeTarget(ListenTarget{path, std::nullopt})});
    ASSERT_TRUE(waitUntil([&] { return world.engine->listenerCount() == 1; }));

    constexpr int kWrites = 300, kPassersby = 400, kAtOnce = 40;
    int answered = 0;
    QObject::connect(&writer.socket(), &QWebSocket::binaryMessageReceived, [&](const QByteArray &bytes) {
        if (wire::decode(bytes).kind == wire::kind::ok) ++answered;
    });
    int written = 0;
    QTimer writing;
    QObject::connect(&writing, &QTimer::timeout, [&] {
        if (written < kWrites) writer.post({wire::kind::commit, 0, wire::encodeCommitRequest(billWrite(path, ++written))});
    });
    writing.start(1);
    std::vector<std::unique_ptr<Passerby>> passing;
    int started = 0;
    auto *random = QRandomGenerator::global();
    ASSERT_TRUE(waitUntil(
        [&] {
            std::erase_if(passing, [](const auto &p) { return p->gone(); });
            while (started < kPassersby && int(passing.size()) < kAtOnce) {
                passing.push_back(std::make_unique<Passerby>(world.server->port(), world.tokens->issue("r1"), path,
                                                             int(random->bounded(30)), started % 3 == 0));
                ++started;
            }
            return started == kPassersby && passing.empty() && answered == kWrites;
        },
        60'000))
        << started << " passers-by, " << answered << " writes answered";

    std::vector<int> everyNumber(kWrites);
    std::iota(everyNumber.begin(), everyNumber.end(), 1);
    ASSERT_TRUE(waitUntil([&] { return heard.size() >= size_t(kWrites); }));
    EXPECT_EQ(heard, everyNumber) << "the device that stayed heard every change once, in order";
    EXPECT_TRUE(waitUntil([&] { return world.server->connectionCount() == 2; }))
        << world.server->connectionCount() << " connections left";
    EXPECT_TRUE(waitUntil([&] { return world.engine->listenerCount() == 1; }))
        << "the passers-by's listeners ended, " << world.engine->listenerCount() << " left";
    std::vector<std::unique_ptr<RawLink>> later;
    for (int i = 0; i < 64; ++i) {
        later.push_back(std::make_unique<RawLink>(world.url(), world.tokens->issue("r1")));
        ASSERT_EQ(later.back()->welcome().kind, wire::kind::welcome) << "connection " << i << " after them";
    }

    // The server stops with listeners open and writes and changes on their way.
    for (auto &link : later) link->post({wire::kind::listen, 0, wire::encodeTarget(ListenTarget{path, std::nullopt})});
    for (int n = 1; n <= 50; ++n)
        writer.post({wire::kind::commit, 0, wire::encodeCommitRequest(billWrite(path, kWrites + n))});
    waitUntil([] { return false; }, 20);
    world.server.reset();
    EXPECT_TRUE(waitUntil([&] { return steady.socket().state() == QAbstractSocket::UnconnectedState; }))
        << "every connection ended with the server";
}

}  // namespace
