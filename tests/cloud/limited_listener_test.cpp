// A listener of a limited query follows each commit from the change itself: what it holds
// after every commit is what the query answers then, and a write that leaves the result as it
// is reads nothing.
#include "cloud/engine/engine.h"
#include "counting_storage.h"
#include "engine_writes.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <map>

using namespace cloud;
using namespace cloud::engine;
using cloud_testing::CountingStorage;
using cloud_testing::kServer;

namespace {

// What a device holds after the changes it heard: path -> version.
struct Follower {
    std::map<std::string, qint64> held;
    void take(const TargetChange &c) {
        // Clearing comes first, so that after a reset the members of this same change are all that
        // is held.
        if (c.reset) held.clear();
        for (const auto &d : c.members) held[d.path.section('/', -1).toStdString()] = d.version;
        // Departures are taken out after the members go in, so a path named in both lists ends up
        // gone. The last path segment is enough as a key because the queries here read a single
        // collection.
        for (const auto &d : c.departed) held.erase(d.path.section('/', -1).toStdString());
    }
};

// Runs the query afresh and keys the result as Follower does, so the two maps compare directly.
// They compare ids and versions; the order of the result plays no part.
std::map<std::string, qint64> answer(Engine &engine, const QuerySpec &q) {
    std::map<std::string, qint64> out;
    for (const auto &d : engine.runQuery(kServer, q).documents) out[d.path.section('/', -1).toStdString()] = d.version;
    return out;
}

QuerySpec query(std::vector<Filter> filters, std::vector<Order> orders, qint64 limit, bool last = false) {
    QuerySpec q;
    q.parentPath = "restaurants/r1";
    q.collectionId = "orders";
    q.filters = std::move(filters);
    q.orders = std::move(orders);
    q.limit = limit;
    q.limitToLast = last;
    return q;
}

TEST(LimitedListeners, HoldWhatTheQueryAnswersAfterEveryCommit) {
    const FieldPath n = FieldPath::parse("n");
    const FieldPath table = FieldPath::parse("table");
    const std::vector<std::pair<const char *, QuerySpec>> shapes = {
        {"first five by n", query({}, {{n, Asc}}, 5)},
        {"last five by n", query({}, {{n, Asc}}, 5, true)},
        {"first three by n descending, table 1", query({{table, Op::Equal, 1}}, {{n, Desc}}, 3)},
        {"first four by path", query({}, {}, 4)},
        {"just one", query({}, {{n, Asc}}, 1)},
        {"n at least 10, first two", query({{n, Op::GreaterOrEqual, 10}}, {{n, Asc}}, 2)},
    };
    auto storage = std::make_unique<CountingStorage>();
    Engine engine(std::move(storage));
    // Sized before the first listen, because each callback reaches its follower through this
    // vector and its own copy of the index.
    std::vector<Follower> followers(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i)
        engine.listen(kServer, ListenTarget{{}, shapes[i].second}, [&, i](const TargetChange &c) { followers[i].take(c); });
    // A fixed seed makes a failing step number repeat on the next run.
    QRandomGenerator random(20261218);
    for (int step = 0; step < 1500; ++step) {
        // Thirty ids against limits of one to five: orders are often overwritten or deleted, and
        // there are usually others waiting to fill a freed place.
        const QString path = QStringLiteral("restaurants/r1/orders/o%1").arg(random.bounded(30));
        Write w{Write::Kind::Set, path, {}, false, {}};
        const int what = random.bounded(10);
        if (what == 0) {
            w.kind = Write::Kind::Delete;
        } else if (what == 1) {
            w.data = {{"table", qlonglong(random.bounded(3))}};  // no n: out of every ordered result
        } else {
            w.data = {{"n", qlonglong(random.bounded(20))}, {"table", qlonglong(random.bounded(3))}};
        }
        CommitRequest r{{w}, {}, 0};
        if (random.bounded(4) == 0)  // now and then two documents in one commit
            r.writes.push_back(Write{Write::Kind::Set, QStringLiteral("restaurants/r1/orders/o%1").arg(random.bounded(30)),
                                     {{"n", qlonglong(random.bounded(20))}}, false, {}});
        engine.commit(kServer, r);
        // Compared after each commit, with no event loop run in between, so a listener has to hear
        // of the change before commit returns.
        for (size_t i = 0; i < shapes.size(); ++i)
            ASSERT_EQ(followers[i].held, answer(engine, shapes[i].second)) << shapes[i].first << " after step " << step;
    }
}

TEST(LimitedListeners, AWriteThatLeavesTheResultAloneReadsNothing) {
    auto owned = std::make_unique<CountingStorage>();
    // Taken before the move below, which leaves owned null; the test reads the visit counter
    // through it.
    CountingStorage &storage = *owned;
    Engine engine(std::move(owned));
    const FieldPath n = FieldPath::parse("n");
    CommitRequest fill;
    for (int i = 0; i < 500; ++i)
        fill.writes.push_back(Write{Write::Kind::Set, QStringLiteral("restaurants/r1/orders/o%1").arg(i, 3, 10, QLatin1Char('0')),
                                    {{"n", qlonglong(i)}}, false, {}});
    engine.commit(kServer, fill);
    int heard = 0;
    for (int i = 0; i < 300; ++i)
        engine.listen(kServer, ListenTarget{{}, query({}, {{n, Asc}}, 100)}, [&](const TargetChange &) { ++heard; });
    // Filling the collection and the first read of 300 listeners may count as well, so both
    // counters start again here.
    storage.visited = 0;
    heard = 0;
    struct Case {
        const char *name;
        QString path;
        qlonglong n;
        int heardBy;
    };
    // The result is n 0 to 99. An order with n 900 sorts past it and nobody hears. The order o050
    // keeps n 50 and gains a note, so it stays in place with a new version. An order with n 10
    // enters and pushes out o099, which needs no read because the listener already holds
    // everything that remains.
    const std::vector<Case> cases = {
        {"a new order beyond the result", "restaurants/r1/orders/new1", 900, 0},
        {"a member changed in place", "restaurants/r1/orders/o050", 50, 300},
        {"a new order inside the result", "restaurants/r1/orders/new2", 10, 300},
    };
    for (const auto &c : cases) {
        heard = 0;
        engine.commit(kServer, {{Write{Write::Kind::Set, c.path, {{"n", c.n}, {"note", "x"}}, false, {}}}, {}, 0});
        EXPECT_EQ(heard, c.heardBy) << c.name;
        EXPECT_EQ(storage.visited, 0) << c.name << ": no listener read its query again";
    }
}

}  // namespace
