// What a query's listeners are told turn by turn: the change list (removals first, then the
// rest in result order, each index as if the changes were applied one by one), the result,
// each document's pending-write flag and the snapshot's metadata.
#include "cloud_fixture.h"

#include <QRandomGenerator>

using namespace cloud;
using namespace cloud_testing;
using testing_support::drainEvents;

namespace {

// One snapshot in a line: "-a@0 ~d@2>0 +e@2 | d b* e | cache pending" (a star marks a document
// with pending writes; Modified shows old>new).
std::string summary(const QuerySnapshot &s) {
    // The bars are added even when a part is empty, so a snapshot that changes only its metadata
    // begins with one: "| a b c d | cache". The final trim takes off nothing but outer spaces, and
    // a line that ends in a bar is neither from the cache nor pending.
    QStringList parts;
    for (const auto &c : s.docChanges()) {
        const QString id = c.doc.id();
        if (c.type == DocumentChange::Type::Removed)
            parts << QStringLiteral("-%1@%2").arg(id).arg(c.oldIndex);
        else if (c.type == DocumentChange::Type::Added)
            parts << QStringLiteral("+%1@%2").arg(id).arg(c.newIndex);
        else
            parts << QStringLiteral("~%1@%2>%3").arg(id).arg(c.oldIndex).arg(c.newIndex);
    }
    parts << QStringLiteral("|");
    for (const auto &d : s.docs()) parts << d.id() + (d.metadata().hasPendingWrites ? "*" : "");
    parts << QStringLiteral("|");
    if (s.metadata().fromCache) parts << QStringLiteral("cache");
    if (s.metadata().hasPendingWrites) parts << QStringLiteral("pending");
    return parts.join(' ').trimmed().toStdString();
}

class ListenerChanges : public ::testing::Test {
public:
    // Both devices join the same world; by the cases below a holds the listeners, and b makes the
    // changes that reach a through the server.
    ListenerChanges() : world(StorageKind::Memory), a(world.device()), b(world.device()) {}

    DocumentReference bill(Device &d, const QString &id) { return d.db.collection(coll).doc(id); }
    void seed(const std::vector<std::pair<QString, int>> &bills) {
        // One batch from the other device, confirmed and drained before a listener starts, so the
        // seed shows up in the first snapshot and not as turns of its own.
        auto batch = b.db.batch();
        for (const auto &[id, n] : bills) batch.set(bill(b, id), {{"n", n}, {"note", "x"}});
        await(batch.commit());
        drainEvents();
    }

    // Declared ahead of the devices: members are built in this order and destroyed in reverse, so
    // the world is there for as long as they are.
    CloudWorld world;
    Device a;
    Device b;
    QString coll = QStringLiteral("bills");  // each case its own, so no cache of an earlier one shows
};

struct Case {
    const char *name;
    // Takes the collection as an argument because its name changes with each case.
    std::function<Query(CollectionReference)> query;
    std::vector<std::pair<QString, int>> seed;
    // Runs on device a (the listener) and b (another device); the turns that follow are collected.
    std::function<void(ListenerChanges &)> act;
    // One summary per snapshot, in the order they arrive, leaving out the first one with the whole
    // seed.
    std::vector<std::string> expected;
};

Query byN(CollectionReference bills) { return bills.orderBy("n"); }

TEST_F(ListenerChanges, EachTurnTellsWhatChangedWithIndexesInResultOrder) {
    // By n the bills start at a 0, b 1, c 2, d 3; the old indexes below count from there.
    const std::vector<std::pair<QString, int>> four = {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
    // In the limit cases a bill can be told as added or removed without having been written. With
    // limit 3 the result starts as a b c: e at n 0 gives "-c@2 +e@0", and removing a gives "-a@0
    // +d@2". With the last three it starts as b c d: c at n 0 falls before a, so c leaves from 1
    // and a comes in at 0.
    const std::vector<Case> cases = {
        {"an added bill goes in at its place", byN, four,
         [](ListenerChanges &f) { await(f.bill(f.b, "e").set({{"n", 3}})); },
         {"+e@3 | a b c e d |"}},
        {"a removed bill", byN, four, [](ListenerChanges &f) { await(f.bill(f.b, "b").remove()); },
         {"-b@1 | a c d |"}},
        {"a modification that moves a bill to the end", byN, four,
         [](ListenerChanges &f) { await(f.bill(f.b, "b").update({{"n", 9}})); }, {"~b@1>3 | a c d b |"}},
        {"a modification that moves a bill to the front", byN, four,
         [](ListenerChanges &f) { await(f.bill(f.b, "d").update({{"n", 0}})); }, {"~d@3>0 | d a b c |"}},
        {"a modification in place", byN, four,
         [](ListenerChanges &f) { await(f.bill(f.b, "c").update({{"note", "y"}})); }, {"~c@2>2 | a b c d |"}},
        {"rewritten with the same fields: modified, for its version moved", byN, four,
         [](ListenerChanges &f) { await(f.bill(f.b, "c").set({{"n", 3}, {"note", "x"}})); }, {"~c@2>2 | a b c d |"}},
        {"several changes in one commit", byN, four,
         [](ListenerChanges &f) {
             // Traced: without a the list is b c d. Then d goes from 2 to 0, giving d b c. Next e
             // at n 2 ties with the old b and follows it, so it enters at 2 and not at its final
             // 1, giving d b e c. Then c is told in place at 3, and b leaves 1 for 3, giving d e c
             // b.
             auto batch = f.b.db.batch();
             batch.remove(f.bill(f.b, "a"));
             batch.update(f.bill(f.b, "d"), {{"n", 0}});
             batch.set(f.bill(f.b, "e"), {{"n", 2}});
             batch.update(f.bill(f.b, "c"), {{"note", "y"}});
             batch.update(f.bill(f.b, "b"), {{"n", 5}});
             await(batch.commit());
         },
         {"-a@0 ~d@2>0 +e@2 ~c@3>3 ~b@1>3 | d e c b |"}},
        // A tie on n goes by the bill's name: b, moved to 1, still follows a until a moves.
        {"two bills swap places", byN, four,
         [](ListenerChanges &f) {
             // One batch, so the swap is a single turn. The list is still a b c d after b's change
             // from 1 to 1; taking a from 0 leaves b c d, and putting it back at 1 gives b a c d.
             auto batch = f.b.db.batch();
             batch.update(f.bill(f.b, "a"), {{"n", 2}});
             batch.update(f.bill(f.b, "b"), {{"n", 1}});
             await(batch.commit());
         },
         {"~b@1>1 ~a@0>1 | b a c d |"}},
        {"this device's write shows pending, then confirmed", byN, four,
         [](ListenerChanges &f) { await(f.bill(f.a, "b").update({{"n", 5}})); },
         {"~b@1>3 | a c d b* | pending", "~b@3>3 | a c d b |"}},
        {"two queued writes to one bill: the first confirmation shows nothing new", byN, four,
         [](ListenerChanges &f) {
             // Both writes are queued before the first await, so one pending snapshot shows them
             // together. When the first is confirmed the second still holds the bill pending and
             // the fields look the same, so there is no snapshot until the second is confirmed.
             auto first = f.bill(f.a, "a").update({{"n", 7}});
             auto second = f.bill(f.a, "a").update({{"note", "z"}});
             await(std::move(first));
             await(std::move(second));
         },
         {"~a@0>3 | b c d a* | pending", "~a@3>3 | b c d a |"}},
        {"this device's own writes in one turn", byN, four,
         [](ListenerChanges &f) {
             // Three writes make one pending turn: without c the list is a b d, e enters at 0, and
             // a moves from 1 to 3, giving e b d a. The confirmations then come in queue order.
             // Those of e and a each clear a star, while that of c's removal has nothing left to
             // show.
             auto added = f.bill(f.a, "e").set({{"n", 0}});
             auto removed = f.bill(f.a, "c").remove();
             auto moved = f.bill(f.a, "a").update({{"n", 8}});
             await(std::move(added));
             await(std::move(removed));
             await(std::move(moved));
         },
         {"-c@2 +e@0 ~a@1>3 | e* b d a* | pending", "~e@0>0 | e b d a* | pending", "~a@3>3 | e b d a |"}},
        {"a write that stays outside the result tells nothing", [](CollectionReference bills) {
             return bills.where("n", Op::Less, 10).orderBy("n");
         },
         four,
         [](ListenerChanges &f) {
             // Here z at 50 never matches n under 10, so its commit must pass in silence. The
             // second commit takes c from 3 to 60 and out of the result; the one expected line is
             // that removal.
             await(f.bill(f.b, "z").set({{"n", 50}}));
             await(f.bill(f.b, "c").update({{"n", 60}}));
         },
         {"-c@2 | a b d |"}},
        {"a limit: a bill at the front pushes the last out", [](CollectionReference bills) { return byN(bills).limit(3); }, four,
         [](ListenerChanges &f) { await(f.bill(f.b, "e").set({{"n", 0}})); }, {"-c@2 +e@0 | e a b |"}},
        {"a limit: a removal lets the next one in", [](CollectionReference bills) { return byN(bills).limit(3); }, four,
         [](ListenerChanges &f) { await(f.bill(f.b, "a").remove()); }, {"-a@0 +d@2 | b c d |"}},
        {"the last three: a bill moved before them leaves", [](CollectionReference bills) { return byN(bills).limitToLast(3); },
         four, [](ListenerChanges &f) { await(f.bill(f.b, "c").update({{"n", 0}})); }, {"-c@1 +a@0 | a b d |"}},
        {"descending by n", [](CollectionReference bills) { return bills.orderBy("n", Desc); }, four,
         [](ListenerChanges &f) {
             // Descending, the result starts as d c b a. The removal comes first and leaves d b a,
             // which is why a moves from 2 and not from its earlier index 3.
             auto batch = f.b.db.batch();
             batch.update(f.bill(f.b, "a"), {{"n", 9}});
             batch.remove(f.bill(f.b, "c"));
             await(batch.commit());
         },
         {"-c@1 ~a@2>0 | a d b |"}},
        {"offline and back", byN, four,
         [](ListenerChanges &f) {
             f.a.link->setOnline(false);
             // Gives the dropped link a turn of its own, told as a snapshot without changes whose
             // metadata says cache.
             drainEvents();
             // Reaches the server while a is away, so a's listener learns of it only after the
             // reconnect, as the move from 1 to 4.
             await(f.bill(f.b, "a").update({{"n", 6}}));
             auto queued = f.bill(f.a, "e").set({{"n", 0}});
             // Lets the queued bill show while the link is still down; the snapshot is then both
             // from the cache and pending.
             drainEvents();
             f.a.link->setOnline(true);
             await(std::move(queued));
         },
         {"| a b c d | cache", "+e@0 | e* a b c d | cache pending", "~a@1>4 | e* b c d a | pending", "~e@0>0 | e b c d a |"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        ListenerChanges &f = *this;
        coll = QStringLiteral("bills%1").arg(i);
        seed(c.seed);
        std::vector<QuerySnapshot> seen;
        auto reg = c.query(a.db.collection(coll)).listen([&](const QuerySnapshot &s) { seen.push_back(s); });
        drainEvents();
        // The first snapshot brings the whole seed at once. It is cleared below, so the expected
        // lines start with the case's own action.
        ASSERT_EQ(seen.size(), 1u);
        seen.clear();
        c.act(f);
        // The awaited write can finish before the listener has been told, so what is still on its
        // way is let through before the snapshots are read.
        drainEvents();
        std::vector<std::string> got;
        for (const auto &s : seen) got.push_back(summary(s));
        EXPECT_EQ(got, c.expected);
        // The callback writes into seen, which ends with this round of the loop.
        reg.remove();
        drainEvents();
    }
}

TEST_F(ListenerChanges, AListenerThatJoinsLaterGetsTheWholeResultThenTheSameTurns) {
    seed({{"a", 1}, {"b", 2}, {"c", 3}});
    std::vector<QuerySnapshot> first;
    std::vector<QuerySnapshot> later;
    auto r1 = byN(a.db.collection(coll)).listen([&](const QuerySnapshot &s) { first.push_back(s); });
    drainEvents();
    // Moves a behind the others, so the later listener has to be given b c a, not the seeded
    // order.
    await(bill(b, "a").update({{"n", 9}}));
    // Left unconfirmed on purpose: the second listener joins while d is pending, and its first
    // snapshot must carry the star.
    auto pending = bill(a, "d").set({{"n", 0}});
    auto r2 = byN(a.db.collection(coll)).listen([&](const QuerySnapshot &s) { later.push_back(s); });
    drainEvents();
    ASSERT_FALSE(later.empty());
    // All four are told as added, with indexes 0 to 3, although the first listener heard of them
    // over several turns.
    EXPECT_EQ(summary(later.front()), "+d@0 +b@1 +c@2 +a@3 | d* b c a | pending");
    await(std::move(pending));
    await(bill(b, "b").remove());
    drainEvents();
    // The loop below starts at size() - 2, which is unsigned and would wrap round with fewer than
    // two snapshots.
    ASSERT_GE(first.size(), 2u);
    std::vector<std::string> tail1;
    std::vector<std::string> tail2;
    // Only the last two turns are compared, since the listeners differ in what they heard before:
    // d confirmed in place at 0, then b removed from 1.
    for (size_t i = first.size() - 2; i < first.size(); ++i) tail1.push_back(summary(first[i]));
    for (size_t i = later.size() - 2; i < later.size(); ++i) tail2.push_back(summary(later[i]));
    EXPECT_EQ(tail1, (std::vector<std::string>{"~d@0>0 | d b c a |", "-b@1 | d c a |"}));
    EXPECT_EQ(tail2, tail1);
    r1.remove();
    r2.remove();
}

// The listener's snapshots share their documents with the ones after them: one kept still
// shows its own result after later turns, and its documents still write through the client
// while it is open (unavailable once it is gone).
TEST_F(ListenerChanges, AKeptSnapshotKeepsItsResultAndItsDocumentsWriteThroughTheClient) {
    seed({{"a", 1}, {"b", 2}, {"c", 3}});
    std::optional<QuerySnapshot> kept;
    std::string latest;
    auto listening = byN(a.db.collection(coll)).listen([&](const QuerySnapshot &s) {
        // Keeps the first snapshot that came from the server; later ones do not replace it.
        if (!kept && !s.metadata().fromCache) kept = s;
        latest = summary(s);
    });
    drainEvents();
    ASSERT_TRUE(kept.has_value());
    // From a b c the turns lead to a c b, then d a c b, then d c b, so the last change told is a
    // leaving index 1.
    await(bill(b, "b").update({{"n", 9}}));
    await(bill(b, "d").set({{"n", 0}}));
    await(bill(b, "a").remove());
    drainEvents();
    EXPECT_EQ(latest, "-a@1 | d c b |");
    // The change list is kept along with the documents: the old snapshot still tells its three
    // additions, and its b still reads 2 although the stored one is at 9.
    EXPECT_EQ(summary(*kept), "+a@0 +b@1 +c@2 | a b c |");
    EXPECT_EQ(kept->docs()[1].get("n").toInt(), 2);

    // The reference comes from the kept snapshot, where c has index 2. In the current result c is
    // at 1 and stays there, since 5 lies between d at 0 and b at 9.
    await(kept->docs()[2].reference().update({{"n", 5}}));
    drainEvents();
    EXPECT_EQ(latest, "~c@1>1 | d c b |");
    listening.remove();

    // Copied out before kept is reset, so that this one document is what the test still holds of
    // the client's data once the client and its link are let go.
    const DocumentSnapshot first = kept->docs()[0];
    kept.reset();
    a.db = Firestore::notStarted("closed");
    a.link.reset();
    try {
        await(first.reference().update({{"n", 7}}));
        // Without this line a write that went through would end the try block quietly and the test
        // would pass.
        ADD_FAILURE() << "a write through a closed client was taken";
    } catch (const Error &e) {
        EXPECT_EQ(e.code(), ErrorCode::Unavailable);
    }
}

// Random turns of writes from both devices, link drops and late listeners: each snapshot's
// changes, applied to the listener's previous result, give its new result; exactly the
// documents that differ are told; its metadata agrees with its documents; every listener of the
// query ends with what a fresh read shows.
TEST_F(ListenerChanges, RandomTurnsAlwaysTellExactlyWhatChanged) {
    // What a listener can tell about one document. The default comparison covers all four members,
    // so two followers agree only if versions and pending flags match as well.
    struct Shown {
        QString id;
        QVariantMap data;
        bool pending = false;
        qint64 version = 0;
        bool operator==(const Shown &) const = default;
    };
    // Replays each snapshot's changes on the result before it. What does not fit is collected in
    // faults and checked once the run is over, so the message can name the snapshot.
    struct Follower {
        std::vector<Shown> docs;
        int snapshots = 0;
        QStringList faults;
        void take(const QuerySnapshot &s) {
            std::vector<Shown> now;
            for (const auto &d : s.docs()) now.push_back({d.id(), d.data(), d.metadata().hasPendingWrites, d.version()});
            std::vector<Shown> replay = docs;
            QSet<QString> told;
            for (const auto &c : s.docChanges()) {
                told.insert(c.doc.id());
                if (c.type != DocumentChange::Type::Added) {
                    // The range is tested before the element is read. On a fault the method
                    // returns without taking the new result, so later snapshots are replayed on an
                    // outdated list: the first fault is the one to look at.
                    if (c.oldIndex < 0 || c.oldIndex >= int(replay.size()) || replay[c.oldIndex].id != c.doc.id()) {
                        faults << QStringLiteral("old index of %1 in snapshot %2").arg(c.doc.id()).arg(snapshots);
                        return;
                    }
                    replay.erase(replay.begin() + c.oldIndex);
                }
                if (c.type != DocumentChange::Type::Removed) {
                    // An index equal to the size is valid and appends. The size is taken after the
                    // old entry was erased, so a document moved to the end of four has new index
                    // 3.
                    if (c.newIndex < 0 || c.newIndex > int(replay.size())) {
                        faults << QStringLiteral("new index of %1 in snapshot %2").arg(c.doc.id()).arg(snapshots);
                        return;
                    }
                    replay.insert(replay.begin() + c.newIndex,
                                  {c.doc.id(), c.doc.data(), c.doc.metadata().hasPendingWrites, c.doc.version()});
                }
            }
            QStringList replayIds;
            QStringList nowIds;
            for (const auto &d : replay) replayIds << d.id;
            for (const auto &d : now) nowIds << d.id;
            if (replayIds != nowIds) faults << QStringLiteral("replay %1 != %2").arg(replayIds.join(','), nowIds.join(','));
            // Untold documents are as they were, apart from a new server revision under queued writes.
            QHash<QString, Shown> before;
            for (const auto &d : docs) before.insert(d.id, d);
            for (const auto &d : now) {
                // A document that is new but untold can be skipped here: the replay lacks it, so
                // the comparison of ids above has already reported it.
                if (told.contains(d.id) || !before.contains(d.id)) continue;
                const Shown &was = before[d.id];
                if (was.data != d.data || was.pending != d.pending || (!d.pending && was.version != d.version))
                    faults << QStringLiteral("%1 changed untold in snapshot %2").arg(d.id).arg(snapshots);
            }
            // The snapshot is pending exactly when one of its documents is. A queued removal alone
            // does not count, as the removed document is no longer among them.
            bool anyPending = false;
            for (const auto &d : s.docs()) {
                anyPending = anyPending || d.metadata().hasPendingWrites;
                if (d.metadata().fromCache != s.metadata().fromCache)
                    faults << QStringLiteral("%1 from the cache apart in snapshot %2").arg(d.id()).arg(snapshots);
            }
            if (anyPending != s.metadata().hasPendingWrites)
                faults << QStringLiteral("pending metadata in snapshot %1").arg(snapshots);
            // Replaced last, because both the replay and the check of untold documents need the
            // previous result.
            docs = std::move(now);
            ++snapshots;
        }
    };
    const std::vector<std::pair<const char *, std::function<Query(CollectionReference)>>> shapes = {
        {"all by n", byN},
        {"n under 15 by n descending",
         [](CollectionReference bills) { return bills.where("n", Op::Less, 15).orderBy("n", Desc); }},
        {"first six by n", [](CollectionReference bills) { return byN(bills).limit(6); }},
        {"last four by n", [](CollectionReference bills) { return byN(bills).limitToLast(4); }},
    };
    for (size_t s = 0; s < shapes.size(); ++s) {
        const auto &[name, shape] = shapes[s];
        SCOPED_TRACE(name);
        coll = QStringLiteral("shape%1").arg(s);
        // Seeded anew for each query, so all of them go through the same sequence of writes, link
        // changes and joins.
        QRandomGenerator random(20261228);
        // Held by pointer because the callbacks keep a follower's address, which has to stay the
        // same when a later join makes the vector grow.
        std::vector<std::unique_ptr<Follower>> followers;
        std::vector<ListenerRegistration> regs;
        auto join = [&]() {
            followers.push_back(std::make_unique<Follower>());
            Follower *f = followers.back().get();
            regs.push_back(shape(a.db.collection(coll)).listen([f](const QuerySnapshot &s) { f->take(s); }));
        };
        join();
        // Not awaited inside the loop: a write made while a is offline could not finish there.
        std::vector<QCoro::Task<void>> writes;
        for (int turn = 0; turn < 150; ++turn) {
            const int ops = 1 + random.bounded(4);
            for (int i = 0; i < ops; ++i) {
                Device &who = random.bounded(3) == 0 ? a : b;
                const QString id = QStringLiteral("b%1").arg(random.bounded(14));
                // Out of eight: one removal, one full set, one merge of the note alone and five
                // merges of n. Merging a note into a missing bill creates one without n, which a
                // query ordered by n leaves out.
                const int what = random.bounded(8);
                if (what == 0)
                    writes.push_back(bill(who, id).remove());
                else if (what == 1)
                    writes.push_back(bill(who, id).set({{"n", random.bounded(20)}, {"note", "x"}}));
                else if (what == 2)
                    writes.push_back(bill(who, id).set({{"note", QString::number(random.bounded(3))}}, SetOptions::merge()));
                else
                    writes.push_back(bill(who, id).set({{"n", random.bounded(20)}}, SetOptions::merge()));
            }
            const int event = random.bounded(20);
            if (event == 0) a.link->setOnline(!a.link->isOnline());
            if (event == 1 && followers.size() < 4) join();
            // Draining in about one turn of three lets the writes of several turns pile up, so a
            // snapshot may have to tell many changes together.
            if (random.bounded(3) == 0) drainEvents();
        }
        // The random flips may have left the link down, and a's queued writes would then never
        // complete below.
        a.link->setOnline(true);
        for (auto &w : writes) {
            try {
                await(std::move(w));
            } catch (const Error &) {
                // an update of a missing bill: refused, and the listeners take it back
            }
        }
        drainEvents();
        // Read through b, so that a's own cache has no part in the expected result.
        const auto fresh = await(shape(b.db.collection(coll)).get());
        QStringList expected;
        for (const auto &d : fresh.docs()) expected << d.id();
        for (size_t i = 0; i < followers.size(); ++i) {
            SCOPED_TRACE(i);
            const Follower &f = *followers[i];
            EXPECT_EQ(f.faults, QStringList());
            // A listener that heard nothing would have no faults either, so more than one snapshot
            // is asked for.
            EXPECT_GT(f.snapshots, 1);
            QStringList ids;
            for (const auto &d : f.docs) ids << d.id;
            EXPECT_EQ(ids, expected);
            // Late listeners are held to the first one in fields, pending flags and versions too,
            // which the comparison of ids leaves open.
            EXPECT_TRUE(f.docs == followers[0]->docs);
        }
        for (auto &r : regs) r.remove();
        drainEvents();
    }
}

}  // namespace
