// Each restaurant (each root document) numbers its own commits: a store numbered in one sequence
// is taken over at start, an owner's listener hears both businesses in order, a device resumes its
// listeners after a reconnect, and a restaurant whose version row is held holds no other.
#include "server_fixture.h"

#include <QSqlError>

#include <future>
#include <thread>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;
using namespace std::chrono_literals;

namespace {

// A connection of its own to the schema of a PostgreSQL test store.
class RawPostgres {
public:
    explicit RawPostgres(const engine::PostgresAddress &a) : name_(QStringLiteral("raw-") + a.schema) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db_.setHostName(a.host);
        db_.setPort(a.port);
        db_.setDatabaseName(a.database);
        db_.setUserName(a.user);
        db_.setPassword(a.password);
        EXPECT_TRUE(db_.open()) << db_.lastError().text().toStdString();
        run(QStringLiteral("SET search_path TO \"%1\"").arg(a.schema));
    }
    ~RawPostgres() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    void run(const QString &sql) {
        QSqlQuery q(db_);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QSqlDatabase &db() { return db_; }

private:
    QString name_;
    QSqlDatabase db_;
};

void runOn(QSqlDatabase &db, const QString &sql) {
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

class RootVersions : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) REQUIRE_POSTGRES();
    }
    std::unique_ptr<engine::Storage> openStorage() {
        if (GetParam() == Backend::Sqlite) return std::make_unique<engine::SqliteStorage>(dir_.filePath("s.sqlite"));
        return std::make_unique<engine::PostgresStorage>(schema_.address());
    }
    // Turns the store into what a server that numbered the whole store in one sequence left: one
    // state row at `version`, no rows of root documents (and, on PostgreSQL, its one change log).
    void asWrittenInOneSequence(qint64 version) {
        const QString state = QStringLiteral("UPDATE store_state SET version = %1, commit_s = 3, commit_ns = 0").arg(version);
        if (GetParam() == Backend::Sqlite) {
            const QString name = QStringLiteral("old-sqlite");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(dir_.filePath("s.sqlite"));
                ASSERT_TRUE(db.open());
                runOn(db, QStringLiteral("DROP TABLE root_versions"));
                runOn(db, QStringLiteral("INSERT INTO store_state (id, version, commit_s, commit_ns) VALUES (1, %1, 3, 0)")
                              .arg(version));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            return;
        }
        RawPostgres raw(schema_.address());
        raw.run(QStringLiteral("DROP TABLE root_versions"));
        raw.run(QStringLiteral("DROP TABLE root_changes"));
        raw.run(QStringLiteral("CREATE TABLE change_log (version BIGINT NOT NULL, path TEXT COLLATE \"C\" NOT NULL, "
                               "origin TEXT NOT NULL, PRIMARY KEY (version, path))"));
        raw.run(QStringLiteral("INSERT INTO change_log VALUES (%1, 'users/u1', 'old')").arg(version));
        raw.run(state);
    }

    QTemporaryDir dir_;
    PostgresSchema schema_;
};

TEST_P(RootVersions, AStoreNumberedInOneSequenceIsTakenOverWithEveryDocumentVersionAndBatch) {
    {
        // The rows as such a server wrote them: versions of its one sequence, a device's batch.
        std::unique_ptr<engine::Storage> s = openStorage();
        const auto doc = [](const QString &path, const QVariantMap &data, qint64 v) {
            engine::StorageWrite w;
            w.path = path;
            w.document = RemoteDocument{path, true, data, v, {1, 0}, {2, 0}};
            return w;
        };
        s->commit({doc("restaurants/r1/bills/B-1", {{"total", 100}}, 40)}, 40, {2, 0}, std::nullopt);
        s->commit({doc("restaurants/r2/bills/B-1", {{"total", 200}}, 41)}, 41, {2, 0},
                  engine::AppliedBatch{"server:0::till-1", 7, 41, {2, 0}});
        s->commit({doc("users/u1", {{"name", "Asha"}}, 42)}, 42, {3, 0}, std::nullopt);
    }
    asWrittenInOneSequence(42);

    engine::Engine e(openStorage());
    const struct {
        const char *path;
        const char *field;
        QVariant value;
        qint64 version;
    } kept[] = {{"restaurants/r1/bills/B-1", "total", 100, 40},
                {"restaurants/r2/bills/B-1", "total", 200, 41},
                {"users/u1", "name", "Asha", 42}};
    for (const auto &k : kept) {
        const RemoteDocument d = e.getDocument(kServer, k.path);
        EXPECT_TRUE(d.exists) << k.path;
        EXPECT_EQ(d.data.value(k.field), k.value) << k.path;
        EXPECT_EQ(d.version, k.version) << k.path;
        EXPECT_EQ(d.createTime, (Timestamp{1, 0})) << k.path;
    }
    // Every root document goes on from the old sequence: no version is given twice, so what a
    // device holds (its cached versions, its reads) stays older than what comes.
    EXPECT_EQ(e.version(), 42);
    EXPECT_EQ(e.version("restaurants/r1"), 42);
    EXPECT_EQ(e.version("restaurants/r9"), 42);
    QuerySpec hundred;
    hundred.parentPath = "restaurants/r1";
    hundred.collectionId = "bills";
    hundred.filters.push_back({FieldPath::parse("total"), Op::Equal, 100});
    const QueryResult found = e.runQuery(kServer, hundred);
    ASSERT_EQ(found.documents.size(), 1u) << "the field index was kept";
    EXPECT_EQ(found.version, 42);

    // The batch stored before is answered as then and not applied again.
    const CommitResult replayed =
        e.commit(kServer, {{setDoc("restaurants/r2/bills/B-1", {{"total", 999}})}, "till-1", 7});
    EXPECT_EQ(replayed.version, 41);
    EXPECT_EQ(e.getDocument(kServer, "restaurants/r2/bills/B-1").data.value("total").toInt(), 200);
    // A write on the version read before the restart goes through, numbered past the old sequence.
    const CommitResult moved = e.commit(
        kServer, {{setDoc("restaurants/r1/bills/B-1", {{"total", 120}}, Precondition::atVersion(40))}, {}, 0});
    EXPECT_EQ(moved.version, 43);
    EXPECT_EQ(e.commit(kServer, {{setDoc("restaurants/r3/bills/B-1", {{"total", 5}})}, {}, 0}).version, 43);
    EXPECT_EQ(e.commit(kServer, {{setDoc("restaurants/r1/bills/B-2", {{"total", 6}})}, {}, 0}).version, 44);
    EXPECT_EQ(e.version("restaurants/r2"), 42);
}

TEST_P(RootVersions, AReopenedStoreGoesOnWithEachRestaurantsOwnNumbers) {
    {
        engine::Engine e(openStorage());
        for (int n = 1; n <= 3; ++n) e.commit(kServer, {{setDoc("restaurants/r1/bills/B-1", {{"n", n}})}, {}, 0});
        e.commit(kServer, {{setDoc("restaurants/r2/bills/B-1", {{"n", 1}})}, {}, 0});
    }
    engine::Engine e(openStorage());
    EXPECT_EQ(e.version("restaurants/r1"), 3);
    EXPECT_EQ(e.version("restaurants/r2"), 1);
    EXPECT_EQ(e.version(), 3);
    EXPECT_EQ(e.commit(kServer, {{setDoc("restaurants/r2/bills/B-2", {{"n", 2}})}, {}, 0}).version, 2);
}

// An owner's listener of the businesses under one account hears the commits of both businesses,
// made at once, in the order they were numbered under the account, each once. Through two servers
// on PostgreSQL it hears them in order too (what the other server committed comes as it is read:
// some states are passed over, one may come twice), and the last of both.
TEST_P(RootVersions, AnOwnersListenerHearsBothBusinessesInOrder) {
    for (const bool twoServers : {false, true}) {
        if (twoServers && GetParam() == Backend::Sqlite) continue;
        SCOPED_TRACE(twoServers ? "two servers" : "one server");
        const QString owner = twoServers ? "restaurants/owner2" : "restaurants/owner1";
        engine::Engine a(openStorage());
        std::unique_ptr<engine::Engine> second;
        if (twoServers) second = std::make_unique<engine::Engine>(openStorage());
        engine::Engine &b = second ? *second : a;
        std::mutex mutex;
        std::vector<std::pair<QString, qint64>> heard;
        ListenTarget businesses;
        businesses.query = QuerySpec{};
        businesses.query->parentPath = owner;
        businesses.query->collectionId = "businesses";
        a.listen(kServer, businesses, [&](const TargetChange &c) {
            std::lock_guard lock(mutex);
            for (const auto &d : c.members) heard.emplace_back(d.path.section('/', -1), d.version);
        });
        constexpr int kEach = 20;
        auto write = [&](engine::Engine &e, const QString &business) {
            for (int n = 1; n <= kEach; ++n)
                e.commit(kServer, {{setDoc(owner + "/businesses/" + business, {{"bills", n}})}, {}, 0});
        };
        std::thread one([&] { write(a, "b1"); });
        std::thread two([&] { write(b, "b2"); });
        one.join();
        two.join();

        EXPECT_TRUE(waitUntil([&] { return a.version(owner) == 2 * kEach && b.version(owner) == 2 * kEach; }))
            << "one sequence for the account, without gaps";
        EXPECT_TRUE(waitUntil([&] {
            std::lock_guard lock(mutex);
            qint64 newest = 0;
            for (const auto &h : heard) newest = std::max(newest, h.second);
            return newest == 2 * kEach;
        }));
        std::lock_guard lock(mutex);
        std::map<QString, qint64> last;
        for (size_t i = 0; i < heard.size(); ++i) {
            if (!twoServers && i > 0) {
                EXPECT_EQ(heard[i].second, heard[i - 1].second + 1) << "heard out of order or twice at " << i;
            }
            if (twoServers && i > 0) {
                EXPECT_LE(heard[i - 1].second, heard[i].second) << "heard out of order at " << i;
            }
            // Another server's commits are learnt as they are read: a state may come twice, never an older one.
            if (twoServers)
                EXPECT_LE(last[heard[i].first], heard[i].second) << heard[i].first.toStdString() << " went back at " << i;
            else
                EXPECT_LT(last[heard[i].first], heard[i].second) << heard[i].first.toStdString() << " went back at " << i;
            last[heard[i].first] = heard[i].second;
        }
        if (!twoServers) {
            EXPECT_EQ(heard.size(), size_t(2 * kEach)) << "one change a commit";
        }
        EXPECT_EQ(a.getDocument(kServer, owner + "/businesses/b1").data.value("bills").toInt(), kEach);
        EXPECT_EQ(a.getDocument(kServer, owner + "/businesses/b2").data.value("bills").toInt(), kEach);
    }
}

INSTANTIATE_TEST_SUITE_P(Storages, RootVersions, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

class Resume : public ::testing::TestWithParam<Backend> {};

// A device whose server went away resumes every listener once it is back: each shows what was
// committed meanwhile under its own restaurant's numbers, also where another root's numbers are
// far ahead.
TEST_P(Resume, ADeviceResumesItsListenersAfterAReconnect) {
    if (GetParam() == Backend::Postgres) REQUIRE_POSTGRES();
    ServerWorld world(GetParam());
    for (int n = 1; n <= 6; ++n)
        world.engine->commit(kServer, {{setDoc(QStringLiteral("restaurants/r1/bills/B-%1").arg(n), {{"total", n}})}, {}, 0});
    world.engine->commit(kServer, {{setDoc("users/r1", {{"name", "Asha"}})}, {}, 0});
    NetDevice tablet = world.device(world.tokens->issue("r1"));
    QueryEvents billsSeen;
    DocEvents userSeen;
    auto billsReg = tablet.db.collection("restaurants/r1/bills").listen(billsSeen.onNext(), billsSeen.onError());
    auto userReg = tablet.db.doc("users/r1").listen(userSeen.onNext(), userSeen.onError());
    const auto current = [&] {
        return !billsSeen.snapshots.empty() && !billsSeen.snapshots.back().metadata().fromCache &&
               !userSeen.snapshots.empty() && !userSeen.snapshots.back().metadata().fromCache;
    };
    ASSERT_TRUE(waitUntil(current));
    EXPECT_EQ(userSeen.snapshots.back().version(), 1);

    const quint16 port = world.server->port();
    world.server.reset();
    ASSERT_TRUE(waitUntil([&] { return !tablet.link->isOnline(); }));
    // Meanwhile: a bill changes, one goes, one comes, and the account's own record changes.
    world.engine->commit(kServer, {{setDoc("restaurants/r1/bills/B-3", {{"total", 33}})}, {}, 0});
    world.engine->commit(kServer, {{Write{Write::Kind::Delete, "restaurants/r1/bills/B-2", {}, false, {}}}, {}, 0});
    world.engine->commit(kServer, {{setDoc("restaurants/r1/bills/B-9", {{"total", 9}})}, {}, 0});
    world.engine->commit(kServer, {{setDoc("users/r1", {{"name", "Asha R"}})}, {}, 0});

    cloud::server::ServerOptions options;
    options.port = port;
    world.server = std::make_unique<cloud::server::CloudServer>(world.engine, world.tokens, options);
    world.server->start();
    ASSERT_TRUE(waitUntil([&] {
        return current() && userSeen.snapshots.back().get("name").toString() == "Asha R" &&
               billsSeen.lastIds().contains("B-9");
    })) << "the listeners resumed";
    QStringList ids = billsSeen.lastIds();
    ids.sort();
    EXPECT_EQ(ids, QStringList({"B-1", "B-3", "B-4", "B-5", "B-6", "B-9"}));
    for (const auto &d : billsSeen.snapshots.back().docs())
        if (d.id() == "B-3") {
            EXPECT_EQ(d.get("total").toInt(), 33);
            EXPECT_EQ(d.version(), 7) << "the bill's number under its restaurant";
        }
    EXPECT_EQ(userSeen.snapshots.back().version(), 2) << "the account's record under its own numbers";
    EXPECT_TRUE(billsSeen.errors.empty());
    EXPECT_TRUE(userSeen.errors.empty());
    // Written on what it read after the reconnect, the device's update goes through.
    const auto read = await(tablet.db.doc("restaurants/r1/bills/B-9").get(Source::Cache));
    EXPECT_EQ(read.version(), 9);
    await(tablet.db.doc("restaurants/r1/bills/B-9").update(QVariantMap{{"total", 10}}));
    EXPECT_EQ(world.stored("restaurants/r1/bills/B-9")->value("total").toInt(), 10);
    billsReg.remove();
    userReg.remove();
}

INSTANTIATE_TEST_SUITE_P(Storages, Resume, ::testing::Values(Backend::Sqlite, Backend::Postgres), backendName);

// A restaurant's version row held (its commit being stamped, or held by hand here) holds no other
// restaurant's commit, on any server; its own commits wait and then go on, numbered in turn.
TEST(RootVersionRows, ARestaurantWhoseRowIsHeldHoldsNoOtherRestaurant) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    engine::Engine e(std::make_unique<engine::PostgresStorage>(schema.address()));
    e.commit(kServer, {{setDoc("restaurants/r1/bills/B-1", {{"total", 1}})}, {}, 0});
    RawPostgres raw(schema.address());
    ASSERT_TRUE(raw.db().transaction());
    raw.run(QStringLiteral("SELECT version FROM root_versions WHERE root = 'restaurants/r1' FOR UPDATE"));

    auto held = std::async(std::launch::async, [&] {
        return e.commit(kServer, {{setDoc("restaurants/r1/bills/B-2", {{"total", 2}})}, {}, 0}).version;
    });
    auto other = std::async(std::launch::async, [&] {
        return e.commit(kServer, {{setDoc("restaurants/r2/bills/B-1", {{"total", 3}})}, {}, 0}).version;
    });
    EXPECT_EQ(other.wait_for(5s), std::future_status::ready) << "r2's bill waited for r1's row";
    EXPECT_EQ(held.wait_for(300ms), std::future_status::timeout) << "r1's bill did not wait for its row";
    ASSERT_TRUE(raw.db().commit());
    EXPECT_EQ(held.get(), 2);
    EXPECT_EQ(other.get(), 1);
}

}  // namespace
