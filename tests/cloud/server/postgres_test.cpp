// Several servers on one PostgreSQL database.
#include "server_fixture.h"

#include "cloud/auth/rate_limiter.h"
#include "cloud/engine/query_runner.h"
#include "cloud/value/path.h"
#include "cloud/value/value.h"

#include <atomic>
#include <thread>

using namespace cloud;
using namespace cloud_testing;
using namespace server_testing;

namespace {

// Nothing but the schema handed to both worlds joins the two servers in this test, so an event
// heard on one after a write through the other has come by way of the database. The test goes
// through add, modify and remove in that order, each step waiting for the one before it to be
// heard.
TEST(PostgresServers, EachDeliversTheOthersChangesToItsListeners) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    ServerWorld one(Backend::Postgres, &schema);
    ServerWorld two(Backend::Postgres, &schema);
    NetDevice till = one.device(one.tokens->issue("r1"));
    NetDevice kitchen = two.device(two.tokens->issue("r1"));
    QueryEvents orders;
    auto reg = kitchen.db.collection("restaurants/r1/waiter_orders").listen(orders.onNext(), orders.onError());
    DocEvents root;
    auto rootReg = till.db.doc("restaurants/r1").listen(root.onNext(), root.onError());
    // Both first snapshots must be in before the first write. Otherwise a change could arrive as
    // part of a listener's opening snapshot, and the later calls to back() could meet an empty
    // list.
    ASSERT_TRUE(waitUntil([&] { return !orders.snapshots.empty() && !root.snapshots.empty(); }));

    await(till.db.doc("restaurants/r1/waiter_orders/WO-1").set({{"status", "placed"}, {"table", 4}}));
    ASSERT_TRUE(waitUntil([&] { return orders.lastIds() == QStringList{"WO-1"}; }));
    await(till.db.doc("restaurants/r1/waiter_orders/WO-1").update({{"status", "preparing"}}));
    // The emptiness check has to come first: docs()[0] on a snapshot without documents would read
    // out of range.
    ASSERT_TRUE(waitUntil(
        [&] { return !orders.lastIds().isEmpty() && orders.snapshots.back().docs()[0].get("status") == "preparing"; }));
    // The other server's update must be heard as a modification of a known document, not as one
    // removed and added anew.
    EXPECT_EQ(orders.snapshots.back().docChanges().front().type, DocumentChange::Type::Modified);
    await(till.db.doc("restaurants/r1/waiter_orders/WO-1").remove());
    ASSERT_TRUE(waitUntil([&] { return orders.lastIds().isEmpty(); }));

    // And the other way round.
    await(kitchen.db.doc("restaurants/r1").set({{"activeMealPeriod", "dinner"}}, SetOptions::merge()));
    // The wait before the first write already ensured a snapshot here, so back() is valid even
    // while the merge has not yet arrived.
    ASSERT_TRUE(waitUntil([&] { return root.snapshots.back().get("activeMealPeriod") == "dinner"; }));
    EXPECT_TRUE(orders.errors.empty());
    EXPECT_TRUE(root.errors.empty());
}

// Neither limiter sees five failures by itself: three are recorded through one engine and two
// through the other, and only their sum, 3 + 2, reaches the limit of 5. The manual clock stands
// still between the calls, so none of them ages out of the 15 minutes while the test runs.
TEST(PostgresServers, RateLimitsAreSharedByTheServersAndOutliveThem) {
    REQUIRE_POSTGRES();
    ScopedManualClock clock;
    PostgresSchema schema;
    // Held by pointer, unlike b, so that this engine can be destroyed in the middle of the test.
    // The limiter onA is built on it and must not be called after that.
    auto a = std::make_unique<engine::Engine>(std::make_unique<engine::PostgresStorage>(schema.address()));
    engine::Engine b(std::make_unique<engine::PostgresStorage>(schema.address()));
    auth::RateLimiter onA(*a, "wrongStaffPins", 5, 15 * 60 * 1000), onB(b, "wrongStaffPins", 5, 15 * 60 * 1000);
    for (int i = 0; i < 3; ++i) onA.record("restaurants/r1/staff/s1");
    for (int i = 0; i < 2; ++i) onB.record("restaurants/r1/staff/s1");
    EXPECT_FALSE(onA.allows("restaurants/r1/staff/s1")) << "five wrong PINs over two servers";
    // Another restaurant's staff member with the same last segment is another key, so the count
    // goes by the whole path.
    EXPECT_TRUE(onA.allows("restaurants/r2/staff/s1"));
    // A server started afresh on the same database still knows.
    a.reset();
    engine::Engine restarted(std::make_unique<engine::PostgresStorage>(schema.address()));
    auth::RateLimiter again(restarted, "wrongStaffPins", 5, 15 * 60 * 1000);
    EXPECT_FALSE(again.allows("restaurants/r1/staff/s1"));
    // The clock has not moved since the fifth record, so nearly the whole window of 900,000 ms
    // must still lie ahead; 840,000 is the lower bound asked for. A limiter that began counting
    // afresh would have nothing to wait for.
    EXPECT_GT(again.waitMs("restaurants/r1/staff/s1"), 14 * 60 * 1000);
    clock->advance(15 * 60 * 1000);
    EXPECT_TRUE(again.allows("restaurants/r1/staff/s1"));
}

TEST(PostgresServers, CommitsOfTwoServersFollowOneOrder) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    engine::Engine a(std::make_unique<engine::PostgresStorage>(schema.address()));
    engine::Engine b(std::make_unique<engine::PostgresStorage>(schema.address()));
    // Each commit of this write adds 1 to n, so n counts how often it was applied, whichever
    // server took it.
    const Write bump{Write::Kind::Set, "restaurants/r1/counters/kot", {{"n", FieldValue::increment(1)}}, true, {}};
    QSet<qint64> versions;
    for (int i = 0; i < 10; ++i) {
        versions.insert(a.commit(kServer, {{bump}, {}, 0}).version);
        versions.insert(b.commit(kServer, {{bump}, {}, 0}).version);
    }
    // Ten rounds on two servers make 20 commits. A version given out twice would leave fewer than
    // 20 in the set, and a skipped number would push the highest past 20, so this check and the
    // next together ask for one gapless sequence.
    EXPECT_EQ(versions.size(), 20);
    EXPECT_EQ(*std::max_element(versions.begin(), versions.end()), 20);
    EXPECT_EQ(a.getDocument(kServer, "restaurants/r1/counters/kot").data.value("n").toLongLong(), 20);

    // A claim read on one server fails once the other changed the document.
    const RemoteDocument seen = a.getDocument(kServer, "restaurants/r1/counters/kot");
    // Moves n from 20 to 21 and gives the document a newer version than the one held in seen,
    // which makes the claim that follows stale.
    b.commit(kServer, {{bump}, {}, 0});
    try {
        a.commit(kServer,
                 {{setDoc("restaurants/r1/counters/kot", {{"n", 0}}, Precondition::atVersion(seen.version))}, {}, 0});
        ADD_FAILURE() << "the stale claim went through";
    } catch (const Error &e) {
        // ADD_FAILURE records a failure without throwing, so this handler is entered only by an
        // error from the commit itself. The refused write must leave n at 21, which the last check
        // of the test relies on.
        EXPECT_EQ(e.code(), ErrorCode::FailedPrecondition);
    }
    // A batch sent again to the other server after a lost answer is applied once.
    const CommitRequest queued{{bump}, "till-1", 5};
    // Unlike the other commits here, this request carries "till-1" and 5, and both servers are
    // sent the very same one. The second must answer with the version of the first instead of
    // making a new one.
    const CommitResult first = a.commit(kServer, queued);
    const CommitResult again = b.commit(kServer, queued);
    EXPECT_EQ(again.version, first.version);
    // 20 from the loop, 1 from the commit that made the claim stale and 1 from the queued batch
    // give 22. Applying the batch twice would give 23.
    EXPECT_EQ(b.getDocument(kServer, "restaurants/r1/counters/kot").data.value("n").toLongLong(), 22);
}

TEST(PostgresServers, ReopenedStoreKeepsTextOrderInBytesAndNumberKinds) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    qint64 version = 0;
    {
        // This engine lives only in the inner block. It is gone before the next one opens, so
        // everything checked afterwards has been read back from the database.
        engine::Engine e(std::make_unique<engine::PostgresStorage>(schema.address()));
        std::vector<Write> writes;
        const QStringList names = {"é", "b", "B", "a", "Z", "ab"};
        for (const auto &n : names) writes.push_back(setDoc("menu_items/" + n, {{"name", n}}));
        writes.push_back(setDoc("prices/int", {{"price", 3}}));
        writes.push_back(setDoc("prices/double", {{"price", 3.0}}));
        version = e.commit(kServer, {writes, {}, 0}).version;
    }
    engine::Engine e(std::make_unique<engine::PostgresStorage>(schema.address()));
    // The fresh engine has committed nothing, so it must take up the last version from the store;
    // starting at 0 would give out old versions again.
    EXPECT_EQ(e.version(), version);
    QuerySpec byName;
    byName.collectionId = "menu_items";
    byName.orders.push_back(Order{FieldPath::parse("name"), Asc});
    QStringList got;
    for (const auto &d : e.runQuery(kServer, byName).documents) got << d.data.value("name").toString();
    // In UTF-8 bytes capitals come before small letters and "é", which starts with 0xC3, comes
    // after all of ASCII. A language collation would usually put "é" near "e" and mix "B" with
    // "b", and so fail here.
    EXPECT_EQ(got, QStringList({"B", "Z", "a", "ab", "b", "é"}));
    QuerySpec byId;
    byId.collectionId = "menu_items";
    got.clear();
    for (const auto &d : e.runQuery(kServer, byId).documents) got << paths::lastSegment(d.path);
    EXPECT_EQ(got, QStringList({"B", "Z", "a", "ab", "b", "é"}));
    // Both prices equal 3, so only the type tells them apart: the whole number must come back as a
    // 64-bit integer, and 3.0 must not be turned into one.
    EXPECT_EQ(e.getDocument(kServer, "prices/int").data.value("price").typeId(), QMetaType::LongLong);
    EXPECT_EQ(e.getDocument(kServer, "prices/double").data.value("price").typeId(), QMetaType::Double);
}

// Scans are read in pages on PostgreSQL: across page edges (inside runs of equal keys too) a
// query answers exactly as the same query on SQLite, and a limit stops at its row.
TEST(PostgresServers, PagedScansAnswerAsOneStatementWould) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    QTemporaryDir dir;
    engine::Engine pg(std::make_unique<engine::PostgresStorage>(schema.address()));
    engine::Engine lite(std::make_unique<engine::SqliteStorage>(dir.filePath("s.sqlite")));
    std::vector<Write> writes;
    for (int i = 0; i < 700; ++i) {
        // 37 and 700 share no factor, so each id from b000 to b699 comes up once, but out of
        // order: i = 1 gives b037 and i = 19 gives b003. Order by id therefore differs from order
        // by total. With i % 5 each day has 140 bills, which makes the long runs of equal keys.
        const QString id = QStringLiteral("b%1").arg((i * 37) % 700, 3, 10, QLatin1Char('0'));
        writes.push_back(setDoc("bills/" + id, {{"day", i % 5}, {"total", i}, {"mode", i % 2 ? "Cash" : "UPI"}}));
    }
    pg.commit(kServer, {writes, {}, 0});
    // Both stores get identical writes, so any difference in the answers comes from how they are
    // read.
    lite.commit(kServer, {writes, {}, 0});

    auto paths = [](engine::Engine &e, const QuerySpec &q) {
        QStringList out;
        for (const auto &d : e.runQuery(kServer, q).documents) out << paths::lastSegment(d.path);
        return out;
    };
    auto query = [](std::optional<Order> order, std::vector<Filter> filters, std::optional<qint64> limit) {
        QuerySpec q;
        q.collectionId = "bills";
        if (order) q.orders.push_back(*order);
        q.filters = std::move(filters);
        q.limit = limit;
        return q;
    };
    const FieldPath day = FieldPath::parse("day"), total = FieldPath::parse("total"), mode = FieldPath::parse("mode");
    // The cases cover ids both ways, runs of equal days both ways, limits and ranges. A limit of
    // 33 ends inside the 140 bills of day 0; totals below 600, highest first and limited to 130,
    // are 599 down to 470; the range from 100 to below 650 holds 550 rows.
    const std::vector<QuerySpec> cases = {
        query(std::nullopt, {}, std::nullopt),
        query(Order{FieldPath::documentId(), Desc}, {}, std::nullopt),
        query(Order{day, Asc}, {}, std::nullopt),
        query(Order{day, Desc}, {}, std::nullopt),
        query(Order{day, Desc}, {}, 1),
        query(Order{day, Asc}, {}, 33),
        query(Order{total, Desc}, {Filter{total, Op::Less, 600}}, 130),
        query(Order{total, Asc}, {Filter{total, Op::GreaterOrEqual, 100}, Filter{total, Op::Less, 650}}, std::nullopt),
        query(std::nullopt, {Filter{mode, Op::Equal, "Cash"}}, std::nullopt),
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const QStringList want = paths(lite, cases[i]);
        // Two empty answers would be equal too, so each case must first be shown to match
        // something.
        EXPECT_FALSE(want.isEmpty()) << "case " << i;
        EXPECT_EQ(paths(pg, cases[i]), want) << "case " << i;
    }
}

// Readers of the store outside the engine's turn (on whatever thread serves them) share its
// connection with the engine's own readers and commits: each read gets its own answer.
TEST(PostgresServers, ReadsFromSeveralThreadsAtOnceEachGetTheirOwnAnswer) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    engine::Engine pg(std::make_unique<engine::PostgresStorage>(schema.address()));
    constexpr int kBills = 40;
    std::vector<Write> writes;
    for (int i = 0; i < kBills; ++i) writes.push_back(setDoc(QStringLiteral("restaurants/r1/bills/b%1").arg(i), {{"n", i}}));
    pg.commit(kServer, {writes, {}, 0});
    QuerySpec bills;
    bills.parentPath = "restaurants/r1";
    bills.collectionId = "bills";
    std::atomic<int> wrong = 0;
    std::atomic<bool> writing = true;
    // Bill i holds n = i, so an answer that belongs to another thread's read shows up as a wrong
    // number, and a missing one counts as well. The counter is atomic because several threads
    // raise it.
    const auto check = [&](const std::optional<RemoteDocument> &d, int i) {
        if (!d || d->data.value("n").toInt() != i) ++wrong;
    };
    using Reader = std::function<void(int round)>;
    // Some of these go straight to the storage and others through the engine, so both ways in run
    // side by side. They share only the counter and the query, which none of them changes.
    const std::vector<Reader> readers = {
        [&](int r) { check(pg.storage().get(QStringLiteral("restaurants/r1/bills/b%1").arg(r % kBills)), r % kBills); },
        [&](int r) {
            const auto v = pg.storage().versionOf(QStringLiteral("restaurants/r1/bills/b%1").arg(r % kBills));
            if (!v || *v < 1) ++wrong;
        },
        [&](int) {
            if (engine::runQuery(pg.storage(), bills).size() != size_t(kBills)) ++wrong;
        },
        [&](int r) {
            check(pg.getDocument(kServer, QStringLiteral("restaurants/r1/bills/b%1").arg(r % kBills)), r % kBills);
        },
        [&](int) {
            if (pg.runQuery(kServer, bills).documents.size() != size_t(kBills)) ++wrong;
        },
    };
    std::vector<std::thread> threads;
    for (const Reader &read : readers)
        threads.emplace_back([&, read] {
            // 150 rounds go over the 40 bills almost four times. An exception is counted instead
            // of let out, because one leaving a thread's function would end the whole process.
            for (int r = 0; r < 150; ++r) {
                try {
                    read(r);
                } catch (const std::exception &) {
                    ++wrong;
                }
            }
        });
    // The writer keeps to restaurant r2, so the bills of r1 stay at 40 and every reader's expected
    // answer holds while commits go on.
    std::thread writer([&] {
        for (int i = 0; writing; ++i) pg.commit(kServer, {{setDoc("restaurants/r2/bills/x", {{"n", i}})}, {}, 0});
    });
    for (auto &t : threads) t.join();
    // Cleared only after the readers have finished, so commits can overlap their reads to the end;
    // without it the writer's loop would not stop and the join would hang.
    writing = false;
    writer.join();
    EXPECT_EQ(wrong, 0);
}

// While a server is busy, the notifications of another's commits heard meanwhile are read in one
// catch-up when its turn comes, not one catch-up (and one turn) each.
TEST(PostgresServers, NotificationsHeardWhileBusyAreReadTogether) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    engine::Engine writer(std::make_unique<engine::PostgresStorage>(schema.address()));
    engine::PostgresStorage reader(schema.address());
    std::vector<std::function<void()>> waiting;  // the reader's turns, not given yet
    // Work is put aside instead of run, which plays the part of a busy server: the reader asks for
    // a turn and does not get it until the loop below.
    reader.setSerializer([&](const std::function<void()> &work) { waiting.push_back(work); });
    std::vector<std::vector<RemoteDocument>> told;
    reader.setForeignCommitHandler([&](const std::vector<RemoteDocument> &changes) { told.push_back(changes); });
    constexpr int kRestaurants = 5;
    for (int r = 0; r < kRestaurants; ++r)
        writer.commit(kServer, {{setDoc(QStringLiteral("restaurants/r%1/bills/b1").arg(r), {{"n", r}})}, {}, 0});
    ASSERT_TRUE(waitUntil([&] { return !waiting.empty(); }));
    QElapsedTimer heard;
    heard.start();
    waitUntil([&] { return heard.elapsed() > 500; }, 2000);  // the rest are heard meanwhile
    // Each piece is copied and taken off the list before it runs, since running it may append more
    // to the same vector and move its elements.
    while (!waiting.empty()) {
        const auto work = waiting.front();
        waiting.erase(waiting.begin());
        work();
    }
    // Five commits of one document each must arrive as a single call with five changes. Reading
    // per notification would have made several calls.
    ASSERT_EQ(told.size(), 1u) << "one catch-up for all";
    EXPECT_EQ(told.front().size(), size_t(kRestaurants));
}

}  // namespace

namespace {

TEST(PostgresServers, ConnectionsComeBackAfterTheDatabaseDropsThem) {
    REQUIRE_POSTGRES();
    PostgresSchema schema;
    engine::PostgresAddress address = schema.address();
    const QString name = "cut_" + ids::newUuid().remove('-');
    // PostgreSQL shows this name in pg_stat_activity, which lets the test end the connections of
    // this engine and no others. The fresh id in it keeps another run on the same database server
    // out of reach.
    address.options = "application_name=" + name;
    engine::Engine cut(std::make_unique<engine::PostgresStorage>(address));
    engine::Engine other(std::make_unique<engine::PostgresStorage>(schema.address()));
    std::vector<TargetChange> changes;
    ListenTarget orders;
    // The query is optional and must be given a value before its fields are set through the arrow.
    orders.query = QuerySpec{};
    orders.query->parentPath = "restaurants/r1";
    orders.query->collectionId = "waiter_orders";
    cut.listen(kServer, orders, [&](const TargetChange &c) { changes.push_back(c); });

    {
        const auto a = schema.address();
        // A connection apart from both engines does the cutting, as it must not carry the name it
        // searches for. It lives in a block of its own because Qt wants no QSqlDatabase or
        // QSqlQuery still using a connection when removeDatabase is called.
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "killer");
        db.setHostName(a.host);
        db.setPort(a.port);
        db.setDatabaseName(a.database);
        db.setUserName(a.user);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '%1'")
                .arg(name)));
        db.close();
    }
    QSqlDatabase::removeDatabase("killer");

    // The first statement finds its connection gone; the next one has it back.
    const Write order{Write::Kind::Set, "restaurants/r1/waiter_orders/WO-1", {{"status", "placed"}}, false, {}};
    // Either outcome is accepted: the commit may go through at once, or fail with Internal and
    // succeed when sent again. A second failure is not caught and fails the test.
    try {
        cut.commit(kServer, {{order}, {}, 0});
    } catch (const Error &e) {
        EXPECT_EQ(e.code(), ErrorCode::Internal);
        cut.commit(kServer, {{order}, {}, 0});
    }
    EXPECT_TRUE(other.getDocument(kServer, "restaurants/r1/waiter_orders/WO-1").exists);
    // And the other server's commits reach its listeners again.
    other.commit(
        kServer,
        {{Write{Write::Kind::Set, "restaurants/r1/waiter_orders/WO-2", {{"status", "placed"}}, false, {}}}, {}, 0});
    // The listener was registered before the cut and is not registered again. All changes so far
    // are searched, since WO-2 need not be in the latest one.
    EXPECT_TRUE(waitUntil([&] {
        for (const auto &c : changes)
            for (const auto &d : c.members)
                if (d.path.endsWith("WO-2")) return true;
        return false;
    }));
}

}  // namespace
