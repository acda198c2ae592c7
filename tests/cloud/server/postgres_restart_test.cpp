// PostgreSQL stopped and started again at the same address under a steady load of two server
// processes: the servers come back by themselves, refuse writes meanwhile, lose no acknowledged
// write and tell every listener what it missed; the devices' queues drain.
#include "server_fixture.h"

#include "core/utils/async.h"

#include <QElapsedTimer>
#include <QProcess>

#include <set>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// A PostgreSQL server of the test's own, in a folder of its own, stopped and started again on
// its port. Its commands run while the event loop goes on, so the servers and devices do too.
class PrivatePostgres {
public:
    PrivatePostgres() {
        url_ = run({QStringLiteral("start"), dir_.path()}).trimmed();
        port_ = QUrl(url_).port();
    }
    ~PrivatePostgres() { run({QStringLiteral("stop"), dir_.path()}); }
    const QString &url() const { return url_; }
    void stop() { run({QStringLiteral("stop"), dir_.path()}); }
    bool start() { return !run({QStringLiteral("start"), dir_.path(), QString::number(port_)}).isEmpty(); }

private:
    QString run(const QStringList &args) {
        QProcess script;
        script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        script.start(QStringLiteral("bash"), QStringList{QStringLiteral(ZERBANO_PG_TEST_SERVER)} + args);
        waitUntil([&] { return script.state() == QProcess::NotRunning; }, 120'000);
        return script.exitCode() == 0 ? QString::fromUtf8(script.readAllStandardOutput()) : QString();
    }

    QTemporaryDir dir_;
    QString url_;
    int port_ = 0;
};

void spin(int ms) {
    waitUntil([] { return false; }, ms);
}

QCoro::Task<void> noteAcknowledged(QCoro::Task<void> write, std::set<QString> *acknowledged, QString id) {
    try {
        co_await std::move(write);
        acknowledged->insert(id);
    } catch (const Error &) {
        // Never on a link that stays signed in: a queued write is sent until it lands.
    }
}

TEST(PostgresRestart, TwoServersUnderLoadComeBackAndLoseNothing) {
    REQUIRE_POSTGRES();
    PrivatePostgres pg;
    ASSERT_FALSE(pg.url().isEmpty()) << "the private PostgreSQL did not start";
    PostgresSchema schema(pg.url());
    ServerWorld one(Backend::Postgres, &schema), two(Backend::Postgres, &schema);
    ServerWorld *servers[] = {&one, &two};

    // Two restaurants; each one's till writes on one server and its kitchen listens on the other.
    struct Restaurant {
        QString uid;
        NetDevice till;
        NetDevice kitchen;
        QueryEvents heard;
        ListenerRegistration listening;
        std::set<QString> acknowledged;
        int written = 0;
    };
    std::vector<std::unique_ptr<Restaurant>> restaurants;
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<Restaurant>();
        r->uid = QStringLiteral("r%1").arg(i + 1);
        const QVariantMap claims{{"restaurantUid", r->uid}};
        r->till = servers[i]->device(servers[i]->tokens->issue("till-" + r->uid, claims));
        r->kitchen = servers[1 - i]->device(servers[1 - i]->tokens->issue("kitchen-" + r->uid, claims));
        r->listening = r->kitchen.db.collection("restaurants/" + r->uid + "/bills").listen(r->heard.onNext());
        restaurants.push_back(std::move(r));
    }
    ASSERT_TRUE(waitUntil([&] {
        return std::all_of(restaurants.begin(), restaurants.end(), [](auto &r) { return !r->heard.snapshots.empty(); });
    }));

    // A bill from every till every 25 ms, all along.
    QTimer load;
    QObject::connect(&load, &QTimer::timeout, [&] {
        for (auto &r : restaurants) {
            const QString id = QStringLiteral("B-%1").arg(++r->written, 4, 10, QLatin1Char('0'));
            async::fireAndForget(noteAcknowledged(r->till.db.doc("restaurants/" + r->uid + "/bills/" + id)
                                                      .set({{"total", 10.0 * r->written}}),
                                                  &r->acknowledged, id),
                                 QStringLiteral("test"));
        }
    });
    load.start(25);
    spin(500);
    const auto acknowledgedNow = [&] {
        std::vector<size_t> counts;
        for (auto &r : restaurants) counts.push_back(r->acknowledged.size());
        return counts;
    };
    ASSERT_TRUE(std::all_of(restaurants.begin(), restaurants.end(), [](auto &r) { return !r->acknowledged.empty(); }));

    pg.stop();
    spin(1000);
    const std::vector<size_t> whileDown = acknowledgedNow();
    // Refused at once, with the hint the devices' queues wait for.
    const std::optional<Error> refused = await(commitError(
        restaurants[0]->till.link,
        {{Write{Write::Kind::Set, "restaurants/r1/bills/raw", {{"total", 1.0}}, false, {}}}, {}, 0}));
    ASSERT_TRUE(refused.has_value()) << "a write was taken while the database is away";
    EXPECT_EQ(refused->code(), ErrorCode::Unavailable);
    EXPECT_GT(refused->retryAfterMs(), 0);
    spin(500);
    EXPECT_EQ(acknowledgedNow(), whileDown) << "no write is acknowledged while the database is away";
    ASSERT_TRUE(pg.start()) << "the private PostgreSQL did not start again";

    // Each server takes writes again within 5 s, by itself.
    QElapsedTimer back;
    back.start();
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::vector<size_t> now = acknowledgedNow();
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i] <= whileDown[i]) return false;
            return true;
        },
        5000))
        << "a server did not take writes again within 5 s";
    spin(500);
    load.stop();

    // The queues drain; every bill is stored once, and every kitchen heard every bill.
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::all_of(restaurants.begin(), restaurants.end(), [](auto &r) {
                return r->till.db.unsentWriteCount() == 0 && int(r->acknowledged.size()) == r->written;
            });
        },
        30'000))
        << "the devices' queues did not drain";
    for (auto &r : restaurants) {
        QStringList want;
        for (const QString &id : r->acknowledged) want << id;
        for (const QString &id : r->acknowledged)
            EXPECT_TRUE(two.stored("restaurants/" + r->uid + "/bills/" + id)) << id.toStdString() << " was lost";
        EXPECT_TRUE(waitUntil([&] {
            QStringList heard = r->heard.lastIds();
            heard.sort();
            return heard == want;
        })) << r->uid.toStdString() << "'s kitchen did not hear every bill: heard " << r->heard.lastIds().size()
            << " of " << want.size();
        EXPECT_TRUE(r->heard.errors.empty());
    }
}

}  // namespace
