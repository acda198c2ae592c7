// The offline client: latency compensation, the durable queue, reads by source, listeners
// across disconnects, and a cloud that never started.
#include "cloud_fixture.h"

#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QDir>
#include <QFile>

using namespace cloud;
using namespace cloud_testing;
using testing_support::drainEvents;

namespace {

// The part of a snapshot these tests compare: where it came from, whether it holds unconfirmed
// writes, and its ids in result order.
struct Meta {
    bool fromCache;
    bool pending;
    QStringList ids;
    bool operator==(const Meta &) const = default;
};

// Lets a failed comparison print readable values.
std::ostream &operator<<(std::ostream &os, const Meta &m) {
    return os << "{fromCache " << m.fromCache << ", pending " << m.pending << ", " << m.ids.join(',').toStdString()
              << "}";
}

// With from the caller skips snapshots it has already checked; a value past the end gives an empty
// list.
std::vector<Meta> metas(const QueryEvents &ev, size_t from = 0) {
    std::vector<Meta> out;
    for (size_t i = from; i < ev.snapshots.size(); ++i) {
        const auto &s = ev.snapshots[i];
        out.push_back({s.metadata().fromCache, s.metadata().hasPendingWrites, idsOf(s)});
    }
    return out;
}

class OfflineClient : public ::testing::Test {
protected:
    OfflineClient() : world(StorageKind::Memory), a(world.device()), b(world.device()) {}

    // Comes before the devices so that it is built first and destroyed last.
    CloudWorld world;
    Device a;
    Device b;
};

TEST_F(OfflineClient, LocalWriteShowsAtOnceThenConfirmedWithServerTime) {
    QueryEvents ev;
    auto reg = a.db.collection("bills").listen(ev.onNext());
    // Delivers the empty result before the write is made; the expected list begins with it.
    drainEvents();
    auto write = a.db.doc("bills/b1").set({{"total", 120.0}, {"updatedAt", FieldValue::serverTimestamp()}});
    // The write is awaited only after this, so the pending snapshot is told separately from the
    // confirmed one.
    drainEvents();
    await(std::move(write));
    drainEvents();
    EXPECT_EQ(metas(ev), (std::vector<Meta>{{false, false, {}}, {false, true, {"b1"}}, {false, false, {"b1"}}}));
    ASSERT_EQ(ev.snapshots.size(), 3u);
    // Unconfirmed, the server time reads as null; confirmed, it is the commit time.
    EXPECT_EQ(ev.snapshots[1].docs()[0].get("updatedAt").typeId(), QMetaType::Nullptr);
    EXPECT_TRUE(ev.snapshots[2].docs()[0].get("updatedAt").canConvert<Timestamp>());
    EXPECT_EQ(ev.snapshots[2].docChanges().size(), 1u);
    // The confirmation counts as a modification: the bill was already in the result, and its time
    // and pending flag changed.
    EXPECT_EQ(ev.snapshots[2].docChanges()[0].type, DocumentChange::Type::Modified);
    reg.remove();
}

TEST_F(OfflineClient, ListenerFollowsTheLinkDownAndUpReportingOnlyRealChanges) {
    await(b.db.doc("orders/o1").set({{"status", "placed"}}));
    await(b.db.doc("orders/o2").set({{"status", "placed"}}));
    QueryEvents ev;
    auto reg = a.db.collection("orders").listen(ev.onNext(), ev.onError());
    drainEvents();
    ASSERT_EQ(metas(ev), (std::vector<Meta>{{false, false, {"o1", "o2"}}}));

    // From here a shows what it has. Losing the link is told once, as the same two orders now from
    // the cache.
    a.link->setOnline(false);
    drainEvents();
    // Kept as a task and not awaited, for it cannot finish until the link is back.
    auto offlineWrite = a.db.doc("orders/oA").set({{"status", "placed"}});
    // These three writes go to the server while a is away: one order changed, one removed, one
    // added. None of them may show on a before the reconnect.
    await(b.db.doc("orders/o1").update({{"status", "ready"}}));
    await(b.db.doc("orders/o2").remove());
    await(b.db.doc("orders/oB").set({{"status", "placed"}}));
    drainEvents();
    EXPECT_EQ(metas(ev, 1), (std::vector<Meta>{{true, false, {"o1", "o2"}}, {true, true, {"o1", "o2", "oA"}}}));

    // Marks where the reconnect begins, so the changes gathered below leave out what was told
    // offline.
    const size_t before = ev.snapshots.size();
    a.link->setOnline(true);
    await(std::move(offlineWrite));
    drainEvents();
    ASSERT_GT(ev.snapshots.size(), before);
    EXPECT_EQ(metas(ev).back(), (Meta{false, false, {"o1", "oA", "oB"}}));
    // Collected per document over all snapshots since the reconnect, because their number does not
    // matter. What matters is a single entry for each: oA, already shown while offline, is
    // modified and not added again.
    std::map<QString, std::vector<DocumentChange::Type>> changes;
    for (size_t i = before; i < ev.snapshots.size(); ++i)
        for (const auto &c : ev.snapshots[i].docChanges()) changes[c.doc.id()].push_back(c.type);
    using T = DocumentChange::Type;
    EXPECT_EQ(changes, (std::map<QString, std::vector<T>>{
                           {"o1", {T::Modified}}, {"o2", {T::Removed}}, {"oA", {T::Modified}}, {"oB", {T::Added}}}));
    EXPECT_TRUE(ev.errors.empty());
    drainEvents();
    // The cache no longer holds the order removed while away.
    a.link->setOnline(false);
    // With the link down this read is answered from the cache, so a leftover o2 would appear here.
    const auto cached = await(a.db.collection("orders").get());
    EXPECT_EQ(idsOf(cached), QStringList({"o1", "oA", "oB"}));
    reg.remove();
}

// A read of some fields: the server's documents cut down, never kept in the cache; with the
// device's own writes still queued, or offline, the device answers and cuts down itself.
TEST_F(OfflineClient, AReadOfSomeFieldsCarriesOnlyThoseAndLeavesTheCacheWhole) {
    // Of the totals 120, 80 and 45 the filter below, above 50, keeps the first two; b3 is there to
    // be left out.
    for (const auto &[id, total] : {std::pair{"b1", 120.0}, {"b2", 80.0}, {"b3", 45.0}})
        await(b.db.doc(QStringLiteral("bills/") + id)
                  .set({{"total", total}, {"day", "mon"}, {"lines", QVariantList{"tea", "bun"}}, {"note", "x"}}));
    // The keys of a QVariantMap come sorted, so a selection of total and day reads "day+total".
    const auto fields = [](const QuerySnapshot &s) {
        QStringList out;
        for (const auto &d : s.docs()) out << d.id() + ":" + d.data().keys().join('+');
        return out;
    };
    auto dear = a.db.collection("bills").where("total", Op::Greater, 50.0).orderBy("total", Desc);
    const QuerySnapshot served = await(dear.select({"total", "day"}).limit(2).get());
    EXPECT_EQ(fields(served), QStringList({"b1:day+total", "b2:day+total"}));
    EXPECT_FALSE(served.metadata().fromCache);
    // Asked of the cache alone right after the partial read: had its documents been stored, this
    // would return cut-down bills as though they were whole.
    EXPECT_TRUE(await(a.db.collection("bills").get(Source::Cache)).empty()) << "nothing partial was cached";

    // Whole in the cache after a whole read; a queued write of this device is answered with.
    await(a.db.collection("bills").get());
    a.link->setOnline(false);
    // A total of 300 puts the queued bill first, which shows that the device applies filter and
    // order to its own writes as well.
    auto queued = a.db.doc("bills/b4").set({{"total", 300.0}, {"day", "tue"}, {"note", "y"}});
    drainEvents();
    // Still offline, so the answer joins the cached bills with the queued one and is cut down on
    // the device.
    EXPECT_EQ(fields(await(dear.select({"total"}).get())), QStringList({"b4:total", "b1:total", "b2:total"}));
    a.link->setOnline(true);
    await(std::move(queued));
    // Filter and order use total although only note is selected, so the cut has to come after
    // both.
    EXPECT_EQ(fields(await(dear.select({"note"}).get())), QStringList({"b4:note", "b1:note", "b2:note"}));
    // The four are total, day, lines and note; the partial reads in between took none of them
    // away.
    EXPECT_EQ(await(a.db.doc("bills/b1").get(Source::Cache)).data().size(), 4) << "the cache kept the whole bill";

    // The field path has an empty part between its dots and is refused with an error.
    EXPECT_EQ(failure(dear.select({"a..b"}).get()), ErrorCode::InvalidArgument);
    QueryEvents refused;
    // Listening to a selection is refused as well, and the refusal arrives through the error
    // callback.
    auto reg = dear.select({"total"}).listen(refused.onNext(), refused.onError());
    drainEvents();
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors[0].code(), ErrorCode::InvalidArgument);
}

// Both devices write while offline, some of it to the same documents, and everything has to come
// together on the server after the reconnect.
TEST_F(OfflineClient, OfflineWritesOfTwoDevicesMeetOnReconnect) {
    a.link->setOnline(false);
    b.link->setOnline(false);
    std::vector<QCoro::Task<void>> writes;
    writes.push_back(a.db.doc("bills/a1").set({{"by", "a"}}));
    // Merged, not set whole: otherwise the device that arrives second would wipe out the other's
    // field.
    writes.push_back(a.db.doc("restaurants/r1").set({{"fromA", 1}, {"shared", "a"}}, SetOptions::merge()));
    writes.push_back(b.db.doc("bills/b1").set({{"by", "b"}}));
    writes.push_back(b.db.doc("restaurants/r1").set({{"fromB", 2}, {"shared", "b"}}, SetOptions::merge()));
    // Each device adds one without knowing of the other. Had they sent their local results, the
    // counter would end at 1 and not at 2.
    writes.push_back(a.db.doc("counters/c").set({{"n", FieldValue::increment(1)}}, SetOptions::merge()));
    writes.push_back(b.db.doc("counters/c").set({{"n", FieldValue::increment(1)}}, SetOptions::merge()));
    drainEvents();
    EXPECT_FALSE(world.stored("bills/a1"));
    // Each device sees its own writes.
    EXPECT_TRUE(await(a.db.doc("bills/a1").get()).metadata().hasPendingWrites);
    // Without the link a cannot know whether b's bill exists, so it gets an error and not a
    // missing document.
    EXPECT_EQ(failure(a.db.doc("bills/b1").get()), ErrorCode::Unavailable);

    // The order matters for the field both wrote: a's queue is expected to go first.
    a.link->setOnline(true);
    b.link->setOnline(true);
    for (auto &w : writes) await(std::move(w));
    EXPECT_TRUE(world.stored("bills/a1"));
    EXPECT_TRUE(world.stored("bills/b1"));
    const auto r1 = *world.stored("restaurants/r1");
    EXPECT_EQ(r1.value("fromA").toLongLong(), 1);
    EXPECT_EQ(r1.value("fromB").toLongLong(), 2);
    EXPECT_EQ(r1.value("shared").toString(), "b");  // b's queue went after a's
    EXPECT_EQ(world.stored("counters/c")->value("n").toLongLong(), 2);
    // With nothing of its own queued any more, a reads the other device's bill from the server.
    const auto seen = await(a.db.doc("bills/b1").get());
    EXPECT_TRUE(seen.exists());
    EXPECT_FALSE(seen.metadata().fromCache);
}

TEST_F(OfflineClient, RejectedWriteIsRolledBackAndItsTaskFails) {
    // Refuses writes below day_closes/ by the waiter and lets the rest through. Reads have to
    // pass, or the listener itself would fail and there would be no rollback to see.
    world.engine->setAccessRule([](const Caller &c, const engine::AccessRequest &r) -> std::optional<Error> {
        if (r.access != engine::Access::Get && r.access != engine::Access::List && c.uid == "waiter" &&
            r.path.startsWith("day_closes/"))
            return Error(ErrorCode::PermissionDenied, "waiters cannot close the day");
        return std::nullopt;
    });
    a.link->setCaller(Caller{"waiter", {}, false});
    LogCapture log;
    QueryEvents ev;
    auto reg = a.db.collection("day_closes").listen(ev.onNext());
    drainEvents();
    auto refused = a.db.doc("day_closes/d1").set({{"closedAt", "2024-03-05T23:10:00.000"}});
    // The write is shown locally before the refusal arrives, which gives the middle snapshot of
    // the three below.
    drainEvents();
    EXPECT_EQ(failure(std::move(refused)), ErrorCode::PermissionDenied);
    drainEvents();
    // Empty, then d1 pending, then empty again: the refusal takes the document back out of the
    // result.
    EXPECT_EQ(metas(ev), (std::vector<Meta>{{false, false, {}}, {false, true, {"d1"}}, {false, false, {}}}));
    EXPECT_EQ(ev.snapshots.back().docChanges().size(), 1u);
    EXPECT_EQ(ev.snapshots.back().docChanges()[0].type, DocumentChange::Type::Removed);
    EXPECT_FALSE(world.stored("day_closes/d1"));
    EXPECT_TRUE(log.contains("[cloud] write rejected: permission-denied"));
    // The queue goes on after a refusal.
    await(a.db.doc("bills/b1").set({{"ok", true}}));
    EXPECT_TRUE(world.stored("bills/b1"));
    reg.remove();
}

// A refusal for want of a sign-in ends the write when the device is signed out, and waits
// for a fresh token when the device has one that the server does not take yet.
TEST_F(OfflineClient, UnauthenticatedWriteFailsWhenSignedOutAndWaitsWhenSignedIn) {
    // Time stands still until the test advances it, so the moment of the next try is under its
    // control.
    ScopedManualClock clock;
    bool tokenTaken = false;
    world.engine->setAccessRule([&](const Caller &c, const engine::AccessRequest &) -> std::optional<Error> {
        // An empty uid stands for a device that is signed out. With a uid, the answer depends on
        // tokenTaken, which the test flips later.
        if (c.uid.isEmpty() || !tokenTaken) return Error(ErrorCode::Unauthenticated, "sign in first");
        return std::nullopt;
    });
    struct Outcome {
        bool finished = false;
        std::optional<ErrorCode> error;
    };
    // Records how a write ended, so the test can look at one that is still waiting; awaiting that
    // one directly would not return. What it needs is passed as parameters, because a coroutine
    // keeps those in its own frame but not the captures of its lambda.
    auto write = [](QCoro::Task<void> w, Outcome *out) -> QCoro::Task<void> {
        try {
            co_await std::move(w);
        } catch (const Error &e) {
            out->error = e.code();
        }
        // Set after success and after an error alike. While it is false the write is still queued.
        out->finished = true;
    };

    a.link->setCaller(Caller{});
    Outcome signedOut;
    auto refused = write(a.db.doc("bills/b1").set({{"total", 10}}), &signedOut);
    drainEvents();
    EXPECT_TRUE(signedOut.finished) << "the write never completed";
    EXPECT_EQ(signedOut.error, ErrorCode::Unauthenticated);
    // Unavailable from the cache means that it has no copy of the bill, neither stored nor
    // pending.
    EXPECT_EQ(failure(a.db.doc("bills/b1").get(Source::Cache)), ErrorCode::Unavailable) << "rolled back: not cached";

    a.link->setCaller(Caller{"owner", {}, false});
    Outcome signedIn;
    auto waiting = write(a.db.doc("bills/b2").set({{"total", 20}}), &signedIn);
    drainEvents();
    EXPECT_FALSE(signedIn.finished) << "a signed-in device keeps the write queued";
    // The same refusal as before, yet the write keeps its place and still shows as pending,
    // because this device has a caller.
    EXPECT_TRUE(await(a.db.doc("bills/b2").get(Source::Cache)).metadata().hasPendingWrites);
    tokenTaken = true;
    // The rule accepts the write from now on, but the next try waits for the clock. These 2000 ms
    // are enough for it to come due.
    clock->advance(2000);
    drainEvents();
    EXPECT_TRUE(signedIn.finished);
    EXPECT_EQ(signedIn.error, std::nullopt);
    EXPECT_TRUE(world.stored("bills/b2"));
}

// A write the server turns away for now (it sheds load) is sent again after the server's hint,
// up to a quarter later so that devices told alike do not come back together, and each refusal
// in a row waits twice as long; a write it takes resets the back-off.
TEST_F(OfflineClient, RefusedWriteIsSentAgainAfterTheHintBackingOff) {
    ScopedManualClock clock;
    // Counted down at each write: at 2 and 1 the rule refuses, at 0 the write passes.
    int refusals = 2;
    int tries = 0;
    world.engine->setAccessRule([&](const Caller &, const engine::AccessRequest &r) -> std::optional<Error> {
        if (r.access == engine::Access::Get || r.access == engine::Access::List) return std::nullopt;
        // Counts the write checks alone, since reads have returned above; tries is therefore the
        // number of times a write was sent.
        ++tries;
        if (refusals-- > 0) return Error(ErrorCode::Unavailable, "busy", 5000);
        return std::nullopt;
    });
    auto write = a.db.doc("bills/b1").set({{"total", 10}});
    drainEvents();
    EXPECT_EQ(tries, 1);
    // The advances add up. The first refusal waits between 5000 and 6250 ms: nothing at 4999, sent
    // by 4999 + 1251 = 6250. The second waits between 10000 and 12500 ms: nothing at 9999, sent by
    // 9999 + 2501 = 12500. Both ends are checked because the delay within that quarter is not
    // fixed.
    const struct {
        int advanceMs;
        int tries;
    } steps[] = {
        {4999, 1},  // the hint not over yet
        {1251, 2},  // within a quarter past it
        {9999, 2},  // the second refusal waits twice the hint
        {2501, 3},
    };
    for (const auto &step : steps) {
        clock->advance(step.advanceMs);
        drainEvents();
        EXPECT_EQ(tries, step.tries) << "after " << step.advanceMs << " ms more";
    }
    await(std::move(write));
    EXPECT_TRUE(world.stored("bills/b1"));
    EXPECT_EQ(a.db.unsentWriteCount(), 0);
    // Taken, the next refusal starts from the hint again.
    refusals = 1;
    // The fourth try is refused and the fifth is taken. 6250 ms suffice only if the back-off
    // started over; a third doubling would wait at least 20000 ms.
    auto next = a.db.doc("bills/b2").set({{"total", 20}});
    drainEvents();
    clock->advance(6250);
    drainEvents();
    await(std::move(next));
    EXPECT_EQ(tries, 5);
}

TEST_F(OfflineClient, TimeOutLeavesTheWriteQueuedUntilTheLinkReturns) {
    ScopedManualClock clock;
    a.link->setOnline(false);
    // Empty while the bounded wait is running, true if the write finished within it, and false if
    // the time ran out.
    std::optional<bool> inTime;
    auto write = a.db.doc("waiter_orders/WO-1").set({{"status", "placed"}});
    // Waits at most 3000 ms for the write and stores whether it was in time. The wait is what ends
    // then; the write itself stays in the queue.
    auto bound = [](QCoro::Task<void> w, std::optional<bool> *out) -> QCoro::Task<void> {
        auto bounded = async::withTimeout(std::move(w), 3000);
        *out = co_await bounded;
    };
    auto waiter = bound(std::move(write), &inTime);
    drainEvents();
    EXPECT_FALSE(inTime.has_value());
    clock->advance(3000);
    drainEvents();
    EXPECT_EQ(inTime, false);  // "queued offline": the flow goes on
    // The time-out did not withdraw the order: it is still cached and pending, and the server has
    // not seen it.
    EXPECT_TRUE(await(a.db.doc("waiter_orders/WO-1").get(Source::Cache)).metadata().hasPendingWrites);
    EXPECT_FALSE(world.stored("waiter_orders/WO-1"));
    auto batch = a.db.batch();
    batch.set(a.db.doc("bills/B-1"), {{"total", 10.0}});
    // Updates an order that so far exists only as a queued write, so the queue has to reach the
    // server in the order it was made.
    batch.update(a.db.doc("waiter_orders/WO-1"), {{"billNumber", "B-1"}});
    auto batchWrite = batch.commit();
    drainEvents();
    // Counts writes and not batches: the order alone, plus the two in the batch.
    EXPECT_EQ(a.db.unsentWriteCount(), 3);  // what a sign-out now would lose
    a.link->setOnline(true);
    drainEvents();
    EXPECT_TRUE(world.stored("waiter_orders/WO-1"));
    EXPECT_EQ(a.db.unsentWriteCount(), 0);
    EXPECT_FALSE(await(a.db.doc("waiter_orders/WO-1").get(Source::Cache)).metadata().hasPendingWrites);
}

TEST_F(OfflineClient, LostAnswerIsSentAgainButAppliedOnce) {
    ScopedManualClock clock;
    // Delays the answer, which leaves a gap between the server applying the write and the device
    // hearing of it.
    a.link->setLatencyMs(100);
    auto write = a.db.doc("counters/kot").set({{"n", FieldValue::increment(1)}}, SetOptions::merge());
    drainEvents();
    EXPECT_EQ(world.stored("counters/kot")->value("n").toLongLong(), 1);  // applied, answer on its way
    // The answer is lost here. The device cannot tell whether the write was applied and has to
    // send it again.
    a.link->dropConnection();
    drainEvents();  // the queue sends the batch again on the new link
    // Longer than the latency, so the answer to the repeated batch arrives.
    clock->advance(200);
    drainEvents();
    await(std::move(write));
    // An increment reveals a repeat: had the server applied the batch again, this would be 2.
    EXPECT_EQ(world.stored("counters/kot")->value("n").toLongLong(), 1);
    EXPECT_FALSE(await(a.db.doc("counters/kot").get(Source::Cache)).metadata().hasPendingWrites);
}

TEST_F(OfflineClient, ReadsBySourceOnlineAndOffline) {
    await(b.db.doc("menu_items/m1").set({{"name", "Tea"}}));
    // Puts the old name in a's cache; the update from b that follows is not known there yet.
    await(a.db.doc("menu_items/m1").get());  // now cached on a
    await(b.db.doc("menu_items/m1").update({{"name", "Masala tea"}}));
    struct Case {
        bool online;
        QString path;
        Source source;
        std::optional<ErrorCode> error;
        bool fromCache;
        QString name;
    };
    // The order counts: the first read fetches the new name from the server and refreshes the
    // cache, and the later cached reads expect that name. The item m2 was never written, and a
    // cache without it answers with an error, for it cannot say that the item does not exist.
    const std::vector<Case> cases = {
        {true, "menu_items/m1", Source::Default, {}, false, "Masala tea"},
        {true, "menu_items/m1", Source::Cache, {}, true, "Masala tea"},
        {true, "menu_items/m2", Source::Cache, ErrorCode::Unavailable, false, ""},
        {false, "menu_items/m1", Source::Default, {}, true, "Masala tea"},
        {false, "menu_items/m1", Source::Server, ErrorCode::Unavailable, false, ""},
        {false, "menu_items/m2", Source::Default, ErrorCode::Unavailable, false, ""},
    };
    for (const auto &c : cases) {
        a.link->setOnline(c.online);
        drainEvents();
        const QString label = QStringLiteral("%1 %2 %3").arg(c.online).arg(c.path).arg(int(c.source));
        try {
            const auto s = await(a.db.doc(c.path).get(c.source));
            // Reached only when the read succeeded, so a case that expects an error fails here.
            EXPECT_FALSE(c.error) << label.toStdString();
            EXPECT_EQ(s.metadata().fromCache, c.fromCache) << label.toStdString();
            EXPECT_EQ(s.get("name").toString(), c.name) << label.toStdString();
        } catch (const Error &e) {
            // An unexpected error fails here too, since an empty optional does not equal a code.
            EXPECT_EQ(c.error, e.code()) << label.toStdString();
        }
    }
    // Offline, a query answers from the cache and a count needs the server.
    const auto q = await(a.db.collection("menu_items").get());
    // The link is still down from the last case.
    EXPECT_TRUE(q.metadata().fromCache);
    EXPECT_EQ(idsOf(q), QStringList{"m1"});
    EXPECT_EQ(failure(a.db.collection("menu_items").count()), ErrorCode::Unavailable);
    // A transaction that reads and writes nothing succeeds even without the link.
    EXPECT_EQ(failure(a.db.runTransaction([](Transaction &) -> QCoro::Task<void> { co_return; })), std::nullopt);
    // A transaction reads from the server only.
    const DocumentReference m1 = a.db.doc("menu_items/m1");
    // Fails although m1 is in the cache: a cached value could be outdated, and the transaction
    // would build on it.
    EXPECT_EQ(failure(a.db.runTransaction([m1](Transaction &t) -> QCoro::Task<void> {
                  auto read = t.get(m1);
                  co_await read;
              })),
              ErrorCode::Unavailable);
}

TEST(OfflineRestart, BillWrittenOfflineSurvivesARestartAndReachesTheOtherTill) {
    CloudWorld world(StorageKind::Sqlite);
    const QString folder = world.folder("till-1");
    {
        Device till = world.device(folder);
        till.link->setOnline(false);
        // Cannot finish offline and is dropped with the device at the end of this block; what
        // survives is the queue in the folder.
        auto abandoned = till.db.doc("restaurants/r1/bills/B-1").set({{"total", 250.5}, {"items", QVariantList{}}});
        drainEvents();
        EXPECT_TRUE(await(till.db.doc("restaurants/r1/bills/B-1").get()).metadata().hasPendingWrites);
    }  // the process ends with the bill queued
    drainEvents();

    // Opened on the same folder but brought online only further down, so the bill and its pending
    // flag can come from nowhere but the files.
    Device till = world.device(folder, false);
    drainEvents();
    const auto local = await(till.db.doc("restaurants/r1/bills/B-1").get(Source::Cache));
    EXPECT_TRUE(local.exists());
    EXPECT_TRUE(local.metadata().hasPendingWrites);
    Device other = world.device();
    QueryEvents ev;
    auto reg = other.db.collection("restaurants/r1/bills").listen(ev.onNext());
    drainEvents();
    // Still empty for the other till, as the bill has not left the first one.
    EXPECT_EQ(ev.lastIds(), QStringList());

    till.link->setOnline(true);
    drainEvents();
    drainEvents();
    ASSERT_TRUE(world.stored("restaurants/r1/bills/B-1"));
    EXPECT_DOUBLE_EQ(world.stored("restaurants/r1/bills/B-1")->value("total").toDouble(), 250.5);
    // The other till's listener, started before the reconnect, hears of the bill without reading
    // again.
    EXPECT_EQ(ev.lastIds(), QStringList{"B-1"});
    EXPECT_FALSE(await(till.db.doc("restaurants/r1/bills/B-1").get(Source::Cache)).metadata().hasPendingWrites);
    reg.remove();
}

TEST(CloudNotStarted, EveryCallFailsAtOnceWithAClearError) {
    const Firestore db = Firestore::notStarted("init timed out twice");
    EXPECT_FALSE(db.isStarted());
    EXPECT_FALSE(Firestore::instance().isStarted());  // nothing installed yet
    // A read, a write, a query, a count, a batch and a transaction: each has to fail by itself
    // with the same code instead of waiting for a link.
    std::vector<std::optional<ErrorCode>> failures = {
        failure(db.doc("a/b").get()),
        failure(db.doc("a/b").set({{"x", 1}})),
        failure(db.collection("a").where("x", Op::Equal, 1).get()),
        failure(db.collection("a").count()),
        failure(db.batch().set(db.doc("a/b"), {{"x", 1}}).commit()),
        failure(db.runTransaction([](Transaction &) -> QCoro::Task<void> { co_return; })),
    };
    for (const auto &f : failures) EXPECT_EQ(f, ErrorCode::Unavailable);
    try {
        await(db.doc("a/b").get());
    } catch (const Error &e) {
        // The reason given to notStarted reaches the caller's message, so a log shows why the
        // cloud is missing.
        EXPECT_TRUE(e.message().contains("init timed out twice"));
    }
    DocEvents ev;
    // Listening does not throw; the error comes once through the callback, and no snapshot is
    // delivered.
    auto reg = db.doc("a/b").listen(ev.onNext(), ev.onError());
    drainEvents();
    ASSERT_EQ(ev.errors.size(), 1u);
    EXPECT_EQ(ev.errors[0].code(), ErrorCode::Unavailable);
    EXPECT_TRUE(ev.snapshots.empty());
}

}  // namespace

namespace {

TEST_F(OfflineClient, EqualListenersShareOneServerListenAndALateOneGetsTheWholeResult) {
    await(b.db.doc("bills/b1").set({{"total", 10}}));
    await(b.db.doc("bills/b2").set({{"total", 20}}));
    const auto query = a.db.collection("bills").orderBy("total", Desc);
    QueryEvents first, second;
    auto r1 = query.listen(first.onNext());
    drainEvents();
    // Built again from its parts instead of reusing query, so the two listeners share because
    // their queries are equal and not because they are one object.
    auto r2 = a.db.collection("bills").orderBy("total", Desc).listen(second.onNext());
    drainEvents();
    EXPECT_EQ(world.engine->listenerCount(), 1u);
    ASSERT_EQ(first.snapshots.size(), 1u);
    ASSERT_EQ(second.snapshots.size(), 1u);
    EXPECT_EQ(second.lastIds(), QStringList({"b2", "b1"}));
    // The late listener is told both bills as added, although the client already held them for the
    // first one.
    ASSERT_EQ(second.snapshots[0].docChanges().size(), 2u);
    EXPECT_EQ(second.snapshots[0].docChanges()[1].type, DocumentChange::Type::Added);
    EXPECT_EQ(second.snapshots[0].docChanges()[1].newIndex, 1);

    // A total of 30 passes the 20 of b2, so in descending order b1 moves from 1 to 0, and both
    // listeners must be told so.
    await(b.db.doc("bills/b1").update({{"total", 30}}));
    drainEvents();
    for (const auto *ev : {&first, &second}) {
        ASSERT_EQ(ev->snapshots.size(), 2u);
        EXPECT_EQ(ev->lastIds(), QStringList({"b1", "b2"}));
        ASSERT_EQ(ev->snapshots[1].docChanges().size(), 1u);
        EXPECT_EQ(ev->snapshots[1].docChanges()[0].type, DocumentChange::Type::Modified);
        EXPECT_EQ(ev->snapshots[1].docChanges()[0].oldIndex, 1);
        EXPECT_EQ(ev->snapshots[1].docChanges()[0].newIndex, 0);
    }
    r1.remove();
    // The shared listen has to outlast the first removal, since the second listener still depends
    // on it; it ends with the last one.
    EXPECT_EQ(world.engine->listenerCount(), 1u);
    r2.remove();
    EXPECT_EQ(world.engine->listenerCount(), 0u);
}

}  // namespace

namespace {

TEST(OfflineRestart, QueuedWriteSurvivesACrash) {
    CloudWorld world(StorageKind::Memory);
    const QString folder = world.folder("till-1");
    // This device stays offline throughout, so the write can only reach the server from the copied
    // folder.
    Device till = world.device(folder, false);
    auto queued = till.db.doc("cash_sessions/s1").set({{"openingFloat", 500.0}});
    drainEvents();
    // A crash leaves the files as they are at this moment, with the client still open.
    const QString crashed = world.folder("till-1-after-crash");
    ASSERT_TRUE(QDir().mkpath(crashed));
    // The whole folder is copied because a write made a moment ago may still be in the database's
    // journal beside the main file.
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(folder).filePath(name), QDir(crashed).filePath(name)));
    // Starts on the copy while the first client is still open on its own folder, and sends the
    // queue it finds there.
    Device restarted = world.device(crashed);
    drainEvents();
    drainEvents();
    ASSERT_TRUE(world.stored("cash_sessions/s1"));
    EXPECT_DOUBLE_EQ(world.stored("cash_sessions/s1")->value("openingFloat").toDouble(), 500.0);
}

}  // namespace
