/*
 * Checks reads, writes, queries, transactions and listeners through two devices, a and b, that
 * share one world. Most tests write through a, then look either at what b reads back or at the
 * engine's own copy through world.stored(), so a value has to survive the whole trip. Listener
 * tests call world.settle() after a write and before they count snapshots, since events arrive
 * apart from the write's own completion. The suite is parameterised but not instantiated here: the
 * including file has to supply the parameter values.
 */
#pragma once

// The store's semantics as one table of tests, run against every storage the engine can use
// and over every link a device can have. Include after the world's definitions.

#include "cloud/client/firestore.h"
#include "cloud/value/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// Braced maps inside coroutine bodies trip GCC 12; coroutines build their maps here.
QVariantMap field(const QString &key, const QVariant &value) {
    return QVariantMap{{key, value}};
}

// The including file names the world (`SemanticsWorld`, built from a `SemanticsParam`, with
// device(), stored(path), settle() and engine) and may skip a world it cannot build.
class CloudSemantics : public ::testing::TestWithParam<SemanticsParam> {
protected:
    CloudSemantics() : world(GetParam()), a(world.device()), b(world.device()) {}
    // GoogleTest builds the fixture before it calls SetUp, so the world and both devices already
    // exist when the skip is decided. Building a world must therefore not fail for a parameter
    // that is about to be skipped.
    void SetUp() override { skipUnlessAvailable(GetParam()); }

    using Device = decltype(std::declval<SemanticsWorld &>().device());
    // Must stay declared before a and b: members are built in declaration order and both devices
    // come from this world. Destruction runs the other way, so the devices go first.
    SemanticsWorld world;
    Device a;
    Device b;
};

TEST_P(CloudSemantics, MergeGoesIntoMapsAndReplacesListsAndScalars) {
    auto ref = a.db.doc("restaurants/r1");
    await(ref.set({{"name", "Zerbano"},
                   {"tags", QVariantList{"veg", "bar"}},
                   {"hours", QVariantMap{{"mon", "9-5"}, {"tue", QVariantMap{{"open", 9}, {"close", 17}}}}}}));
    // The merge descends into hours and then tue: mon and tue.open keep their values, close turns
    // from 17 into 18, and deleting the absent note leaves no trace. The list in tags is replaced,
    // not joined, and the empty map in wed is stored as an empty map.
    await(ref.set({{"tags", QVariantList{"cafe"}},
                   {"hours", QVariantMap{{"tue", QVariantMap{{"close", 18}, {"note", FieldValue::deleteField()}}},
                                         {"wed", QVariantMap{}}}},
                   {"seenAt", QVariantMap{{"server", FieldValue::serverTimestamp()}}}},
                  SetOptions::merge()));
    const QVariantMap want{
        {"name", "Zerbano"},
        {"tags", QVariantList{"cafe"}},
        {"hours", QVariantMap{{"mon", "9-5"},
                              {"tue", QVariantMap{{"open", qlonglong(9)}, {"close", qlonglong(18)}}},
                              {"wed", QVariantMap{}}}},
    };
    auto stored = *world.stored("restaurants/r1");
    ASSERT_TRUE(stored.value("seenAt").toMap().value("server").canConvert<Timestamp>());
    // The server picks the timestamp, so only its type can be checked; the field is then taken out
    // to let the rest compare exactly.
    stored.remove("seenAt");
    EXPECT_TRUE(mapsEqual(stored, want)) << QVariant(stored).toString().toStdString();

    // A plain set replaces the whole document and refuses a field delete.
    await(ref.set({{"only", true}}));
    EXPECT_EQ(world.stored("restaurants/r1")->keys(), QStringList{"only"});
    EXPECT_EQ(failure(ref.set({{"x", FieldValue::deleteField()}})), ErrorCode::InvalidArgument);
}

TEST_P(CloudSemantics, StoredNullDiffersFromMissingAndIntegersStayApartFromDoubles) {
    auto ref = a.db.doc("bills/b1");
    // The plain int 3 is expected back as a 64-bit integer and 3.0 as a double, although the two
    // are equal in value. The big number needs more than 32 bits, so a narrowing on the way would
    // show.
    await(ref.set({{"table", 3}, {"total", 3.0}, {"note", "x"}, {"zone", "A"}, {"big", qlonglong(1) << 60}}));
    // An empty QVariant writes a null and keeps the field, while deleteField removes the field
    // itself.
    await(ref.update({{"note", QVariant()}, {"zone", FieldValue::deleteField()}}));
    const auto snap = await(b.db.doc("bills/b1").get());
    EXPECT_TRUE(snap.contains("note"));
    // A get on a missing field could also look empty, so the type is checked together with
    // contains() above.
    EXPECT_EQ(snap.get("note").typeId(), QMetaType::Nullptr);
    EXPECT_FALSE(snap.contains("zone"));
    EXPECT_EQ(snap.get("table").typeId(), QMetaType::LongLong);
    EXPECT_EQ(snap.get("total").typeId(), QMetaType::Double);
    EXPECT_EQ(snap.get("big").toLongLong(), qlonglong(1) << 60);
    // Equality filters compare numbers by value across the two kinds.
    const auto byDouble = await(b.db.collection("bills").where("table", Op::Equal, 3.0).get());
    EXPECT_EQ(idsOf(byDouble), QStringList{"b1"});
}

TEST_P(CloudSemantics, ValuesOrderByTypeClassAndFiltersStayInTheirClass) {
    // The letter in front of each id is not quite the value order: f_true comes before e_nan, and
    // both before c_one. Results that were merely sorted by path would therefore fail the orderBy
    // check.
    const std::vector<std::pair<QString, QVariant>> values = {
        {"k_bytes", QByteArray("\x01", 1)},
        {"c_one", 1},
        {"h_ts", QVariant::fromValue(Timestamp{100, 5})},
        {"a_null", QVariant()},
        {"j_text_b", "b"},
        {"d_two_half", 2.5},
        {"b_false", false},
        {"i_text_a", "a"},
        {"e_nan", std::numeric_limits<double>::quiet_NaN()},
        {"l_list", QVariantList{1}},
        {"m_map", QVariantMap{{"a", 1}}},
        {"f_true", true},
        {"g_ts_early", QVariant::fromValue(Timestamp{100, 1})},
    };
    auto batch = a.db.batch();
    for (const auto &[id, v] : values) batch.set(a.db.doc("vals/" + id), {{"v", v}});
    // Has no v at all, unlike a_null, which holds one. It must appear in no result below, not even
    // for NotEqual or NotIn.
    batch.set(a.db.doc("vals/z_missing"), {{"other", 1}});
    await(batch.commit());
    auto col = b.db.collection("vals");
    // The classes run null, booleans, numbers, timestamps, strings, bytes, lists, maps. Within a
    // class the value decides: NaN, 1, 2.5 for numbers, and 5 as the second part of a timestamp
    // comes after 1.
    EXPECT_EQ(idsOf(await(col.orderBy("v").get())),
              QStringList({"a_null", "b_false", "f_true", "e_nan", "c_one", "d_two_half", "g_ts_early", "h_ts",
                           "i_text_a", "j_text_b", "k_bytes", "l_list", "m_map"}));

    struct Case {
        Op op;
        QVariant value;
        QStringList want;
    };
    // A range filter matches only values of its operand's class, so Greater 1 finds 2.5 but no
    // timestamp or string. NotEqual and NotIn do cross classes, yet leave out null. In compares
    // numbers by value, so 1.0 finds the integer 1, and ArrayContains 1 finds the list but not the
    // scalar.
    const std::vector<Case> cases = {
        {Op::Greater, 1, {"d_two_half"}},
        {Op::LessOrEqual, 2.5, {"c_one", "d_two_half", "e_nan"}},  // NaN sorts below every number
        {Op::Less, "b", {"i_text_a"}},
        {Op::GreaterOrEqual, QVariant::fromValue(Timestamp{100, 2}), {"h_ts"}},
        {Op::Equal, QVariant(), {"a_null"}},
        {Op::NotEqual,
         true,
         {"b_false", "c_one", "d_two_half", "e_nan", "g_ts_early", "h_ts", "i_text_a", "j_text_b", "k_bytes", "l_list",
          "m_map"}},
        {Op::In, QVariantList{1.0, "b", false}, {"b_false", "c_one", "j_text_b"}},
        {Op::NotIn,
         QVariantList{1, "a", "b", false, true},
         {"d_two_half", "e_nan", "g_ts_early", "h_ts", "k_bytes", "l_list", "m_map"}},
        {Op::ArrayContains, 1, {"l_list"}},
        {Op::ArrayContainsAny, QVariantList{7, 1}, {"l_list"}},
    };
    for (const auto &c : cases) {
        auto got = await(col.where("v", c.op, c.value).get());
        QStringList ids = idsOf(got);
        // The table is about membership, not order, so the ids are sorted first; each want list
        // must be written alphabetically.
        ids.sort();
        EXPECT_EQ(ids, c.want) << "op " << int(c.op);
    }
}

TEST_P(CloudSemantics, OrderLimitsAndCursors) {
    auto batch = a.db.batch();
    const QList<std::pair<QString, int>> scores = {{"p1", 50}, {"p2", 20}, {"p3", 40}, {"p4", 20}, {"p5", 10}};
    // Red holds p1 with 50 and p3 with 40; blue holds p2 and p4, tied at 20, and p5 with 10. The
    // tie is what tests the cursors and the tie-break.
    for (const auto &[id, s] : scores)
        batch.set(a.db.doc("players/" + id), {{"score", s}, {"team", s >= 40 ? "red" : "blue"}});
    batch.set(a.db.doc("players/p6"), {{"team", "red"}});  // no score: left out of score orders
    await(batch.commit());
    auto col = b.db.collection("players");
    auto byScore = col.orderBy("score");
    EXPECT_EQ(idsOf(await(byScore.get())), QStringList({"p5", "p2", "p4", "p3", "p1"}));
    EXPECT_EQ(idsOf(await(col.orderBy("score", Desc).limit(2).get())), QStringList({"p1", "p3"}));
    // Keeps the last two of the ascending order and still returns them ascending, unlike Desc with
    // limit, which gives p1 before p3.
    EXPECT_EQ(idsOf(await(byScore.limitToLast(2).get())), QStringList({"p3", "p1"}));
    // A cursor made of a value stands for every document with that value, so both p2 and p4 are
    // passed over.
    EXPECT_EQ(idsOf(await(byScore.startAfter({20}).get())), QStringList({"p3", "p1"}));
    // startAt includes its value and endBefore excludes its own: both documents at 20 are in, p1
    // at 50 is out.
    EXPECT_EQ(idsOf(await(byScore.startAt({20}).endBefore({50}).get())), QStringList({"p2", "p4", "p3"}));
    // p6 has no score; the tie of p2 and p4 follows the last order's direction.
    EXPECT_EQ(idsOf(await(col.orderBy("team").orderBy("score", Desc).get())),
              QStringList({"p4", "p2", "p5", "p1", "p3"}));
    // A document as cursor continues after it, ties broken by document path.
    const auto page1 = await(byScore.limit(2).get());
    // The first page is p5, p2. Continuing after the document p2 still yields p4, which has the
    // same score; a cursor on the value 20 would have skipped it.
    EXPECT_EQ(idsOf(await(byScore.startAfter(page1.docs().back()).limit(2).get())), QStringList({"p4", "p3"}));
    // Default order is by document id; a range filter orders by its field first.
    EXPECT_EQ(idsOf(await(col.where("team", Op::Equal, "red").get())), QStringList({"p1", "p3", "p6"}));
    // By document id p1 would come first. The implied order on score puts the two at 20 ahead of
    // it, and the limit then cuts p3 and p1.
    EXPECT_EQ(idsOf(await(col.where("score", Op::Greater, 15).limit(2).get())), QStringList({"p2", "p4"}));
    EXPECT_EQ(await(col.where("team", Op::Equal, "blue").count()), 3);
    // Each of these is refused when run, not when built: a limitToLast of zero, a bare id compared
    // with __name__, an In with an empty list, a limitToLast without an order, and a field path
    // with an empty part.
    for (const auto &bad :
         {byScore.limitToLast(0), col.where("__name__", Op::Equal, "p1"), col.where("team", Op::In, QVariantList{}),
          col.limitToLast(2), col.where("a..b", Op::Equal, 1)})
        EXPECT_EQ(failure(bad.get()), ErrorCode::InvalidArgument);
}

TEST_P(CloudSemantics, AReadCanCarryOnlySomeFields) {
    await(a.db.doc("players/p1").set({{"score", 50}, {"team", "red"}, {"bio", QVariantMap{{"town", "Kochi"}, {"age", 30}}}}));
    await(a.db.doc("players/p2").set({{"score", 20}, {"bio", QVariantMap{{"town", "Dubai"}}}}));
    // The result is ordered by score although score is not among the selected fields, so selecting
    // must not take away what the order needs.
    const auto got = await(b.db.collection("players").orderBy("score").select({"team", "bio.town"}).get());
    ASSERT_EQ(idsOf(got), QStringList({"p2", "p1"}));
    // p2 has no team, and the selection leaves it out instead of filling in a null. For bio.town
    // the enclosing map comes back with only that key.
    EXPECT_TRUE(mapsEqual(got.docs()[0].data(), {{"bio", QVariantMap{{"town", "Dubai"}}}}));
    EXPECT_TRUE(mapsEqual(got.docs()[1].data(), {{"team", "red"}, {"bio", QVariantMap{{"town", "Kochi"}}}}));
}

TEST_P(CloudSemantics, LongTextsBeyondTheIndexKeyStillOrderAndFilterExactly) {
    // The three texts agree in their first 300 characters and differ only in the last. If only a
    // shortened key were compared they would tie and fall back to path order, x before y, where
    // the text demands y before x.
    const QString prefix(300, QLatin1Char('n'));
    await(a.db.doc("notes/x").set({{"text", prefix + "b"}}));
    await(a.db.doc("notes/y").set({{"text", prefix + "a"}}));
    await(a.db.doc("notes/z").set({{"text", prefix + "c"}}));
    auto col = b.db.collection("notes");
    EXPECT_EQ(idsOf(await(col.orderBy("text").limit(2).get())), QStringList({"y", "x"}));
    EXPECT_EQ(idsOf(await(col.where("text", Op::Greater, prefix + "a").orderBy("text", Desc).limit(1).get())),
              QStringList({"z"}));
    EXPECT_EQ(idsOf(await(col.where("text", Op::Equal, prefix + "b").get())), QStringList({"x"}));
}

TEST_P(CloudSemantics, CollectionGroupFindsStaffAcrossRestaurants) {
    await(a.db.doc("restaurants/r1/staff/s1").set({{"mobile", "900"}}));
    await(a.db.doc("restaurants/r2/staff/s2").set({{"mobile", "900"}}));
    await(a.db.doc("restaurants/r2/staff/s3").set({{"mobile", "901"}}));
    // Same mobile but another collection name, so the group query must pass it by; s3 is in the
    // right collection with the wrong number.
    await(a.db.doc("restaurants/r2/waiters/s4").set({{"mobile", "900"}}));
    const auto found = await(b.db.collectionGroup("staff").where("mobile", Op::Equal, "900").get());
    QStringList paths;
    // Full paths are compared because an id alone would not show which restaurant a match came
    // from.
    for (const auto &d : found.docs()) paths << d.path();
    EXPECT_EQ(paths, QStringList({"restaurants/r1/staff/s1", "restaurants/r2/staff/s2"}));
}

TEST_P(CloudSemantics, TransformsResolveOnTheServer) {
    auto ref = a.db.doc("counters/c");
    await(ref.set({{"n", 5}, {"d", 1.5}, {"tags", QVariantList{"a", "b"}}}));
    // An integer plus an integer stays an integer, 5 + 2 = 7, while 1.5 + 1 stays a double. A
    // missing field counts as zero for increment and as an empty list for the array transforms.
    // The union adds c once although it is given twice, and does not repeat b.
    await(ref.update({{"n", FieldValue::increment(2)},
                      {"d", FieldValue::increment(1)},
                      {"fresh", FieldValue::increment(0.5)},
                      {"tags", FieldValue::arrayUnion({"b", "c", "c"})},
                      {"gone", FieldValue::arrayRemove({"x"})}}));
    auto s = *world.stored("counters/c");
    EXPECT_EQ(s.value("n").typeId(), QMetaType::LongLong);
    EXPECT_EQ(s.value("n").toLongLong(), 7);
    EXPECT_EQ(s.value("d").typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(s.value("d").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(s.value("fresh").toDouble(), 0.5);
    EXPECT_EQ(s.value("tags").toList(), QVariantList({"a", "b", "c"}));
    EXPECT_EQ(s.value("gone").toList(), QVariantList());
    // n is 7 here, so adding the largest 64-bit integer would overflow; the expected result is
    // that largest value, not a wrapped negative one.
    await(ref.update({{"tags", FieldValue::arrayRemove({"a", "c"})},
                      {"n", FieldValue::increment(std::numeric_limits<qlonglong>::max())}}));
    s = *world.stored("counters/c");
    EXPECT_EQ(s.value("tags").toList(), QVariantList({"b"}));
    EXPECT_EQ(s.value("n").toLongLong(), std::numeric_limits<qlonglong>::max());  // saturates

    // One commit time for every server timestamp of a batch.
    auto batch = a.db.batch();
    batch.set(a.db.doc("stamps/x"), {{"at", FieldValue::serverTimestamp()}});
    batch.set(a.db.doc("stamps/y"), {{"inner", QVariantMap{{"at", FieldValue::serverTimestamp()}}}});
    await(batch.commit());
    const auto x = world.stored("stamps/x")->value("at").value<Timestamp>();
    const auto y = world.stored("stamps/y")->value("inner").toMap().value("at").value<Timestamp>();
    EXPECT_EQ(x, y);
    // Two default timestamps would also be equal, so this makes sure a time was really set.
    EXPECT_GT(x.seconds, 0);
}

TEST_P(CloudSemantics, BatchIsAllOrNothingAndPreconditionsHold) {
    await(a.db.doc("bills/keep").set({{"v", 1}}));
    auto batch = a.db.batch();
    batch.set(a.db.doc("bills/new"), {{"v", 1}});
    batch.update(a.db.doc("bills/keep"), {{"v", 2}});
    // This write cannot succeed, as the document does not exist. It comes last, so the checks
    // below show that the set and update ahead of it in the batch left nothing behind.
    batch.update(a.db.doc("bills/missing"), {{"v", 1}});
    EXPECT_EQ(failure(batch.commit()), ErrorCode::NotFound);
    EXPECT_FALSE(world.stored("bills/new"));
    EXPECT_EQ(world.stored("bills/keep")->value("v").toLongLong(), 1);

    EXPECT_EQ(failure(a.db.doc("bills/keep").create({{"v", 9}})), ErrorCode::AlreadyExists);
    EXPECT_EQ(failure(a.db.doc("bills/missing").update({{"v", 1}})), ErrorCode::NotFound);
    // A claim: both devices read the free order, the second write finds it changed.
    auto order = a.db.doc("orders/o1");
    await(order.set({{"rider", ""}}));
    const auto seenA = await(a.db.doc("orders/o1").get());
    const auto seenB = await(b.db.doc("orders/o1").get());
    await(a.db.doc("orders/o1").update({{"rider", "ravi"}}, unchangedSince(seenA)));
    // seenB was read before a's write, so its precondition no longer holds. An update without the
    // precondition would replace ravi with sam.
    EXPECT_EQ(failure(b.db.doc("orders/o1").update({{"rider", "sam"}}, unchangedSince(seenB))),
              ErrorCode::FailedPrecondition);
    EXPECT_EQ(world.stored("orders/o1")->value("rider").toString(), "ravi");
    await(a.db.doc("orders/o1").remove());
    EXPECT_FALSE(world.stored("orders/o1"));
}

TEST_P(CloudSemantics, TransactionRetriesWhenAReadDocumentChanges) {
    await(a.db.doc("counters/kot").set({{"next", 1}}));
    int attempts = 0;
    // The first attempt reads 1, then b raises the counter to 11, so the commit is refused and the
    // body runs again. The second attempt reads 11, writes 12 and returns 11. The body may run
    // several times, so its result must come from the latest read.
    const qlonglong issued = await(a.db.runTransaction<qlonglong>([&](Transaction &t) -> QCoro::Task<qlonglong> {
        ++attempts;
        const DocumentReference ref = a.db.doc("counters/kot");
        auto read = t.get(ref);
        const auto s = co_await read;
        const qlonglong n = s.get("next").toLongLong();
        // Interferes once only; doing so in each attempt would keep the transaction from ever
        // committing, as in the second half of this test.
        if (attempts == 1) {
            auto other = b.db.doc("counters/kot").update(field("next", FieldValue::increment(10)));
            co_await other;
        }
        t.update(ref, field("next", n + 1));
        co_return n;
    }));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(issued, 11);
    EXPECT_EQ(world.stored("counters/kot")->value("next").toLongLong(), 12);

    // A document that keeps changing makes the transaction give up.
    int tries = 0;
    // The last argument, 3, limits the attempts. The body writes through b after each read, so
    // each of the three attempts is out of date when it commits, and the caller gets Aborted.
    const auto gaveUp = failure(a.db.runTransaction(
        [&](Transaction &t) -> QCoro::Task<void> {
            ++tries;
            const DocumentReference ref = a.db.doc("counters/kot");
            auto read = t.get(ref);
            const auto s = co_await read;
            auto other = b.db.doc("counters/kot").update(field("next", FieldValue::increment(1)));
            co_await other;
            t.set(ref, field("next", s.get("next").toLongLong() + 1));
        },
        3));
    EXPECT_EQ(gaveUp, ErrorCode::Aborted);
    EXPECT_EQ(tries, 3);
}

TEST_P(CloudSemantics, TransactionRetriesWhenADocumentReadAsAbsentIsCreatedMeanwhile) {
    int attempts = 0;
    const qlonglong issued = await(a.db.runTransaction<qlonglong>([&](Transaction &t) -> QCoro::Task<qlonglong> {
        ++attempts;
        const DocumentReference ref = a.db.doc("counters/purchase");
        auto read = t.get(ref);
        const auto s = co_await read;
        // Absence is itself something the transaction has read: the first attempt counts from 0,
        // and b's create makes that wrong. Without a retry the counter would be written as 1 over
        // b's 1 and one number would be issued twice; the second attempt reads 1 and writes 2.
        const qlonglong n = s.exists() ? s.get("next").toLongLong() : 0;
        if (attempts == 1) {
            auto other = b.db.doc("counters/purchase").set({{"next", 1}});
            co_await other;
        }
        t.set(ref, field("next", n + 1), SetOptions::merge());
        co_return n + 1;
    }));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(issued, 2);
    EXPECT_EQ(world.stored("counters/purchase")->value("next").toLongLong(), 2);

    // A plain create of a document that exists still fails as such.
    const auto exists = failure(a.db.doc("counters/purchase").create({{"next", 9}}));
    EXPECT_EQ(exists, ErrorCode::AlreadyExists);
}

TEST_P(CloudSemantics, ListenerReportsChangeSetsWithIndexes) {
    await(a.db.doc("tables/t1").set({{"rank", 1}}));
    await(a.db.doc("tables/t2").set({{"rank", 2}}));
    QueryEvents ev;
    auto reg = b.db.collection("tables").orderBy("rank").listen(ev.onNext(), ev.onError());
    world.settle();
    // The documents already there arrive together in one first snapshot, each reported as Added,
    // and not as one event per document.
    ASSERT_EQ(ev.snapshots.size(), 1u);
    const auto &first = ev.snapshots[0];
    ASSERT_EQ(first.docChanges().size(), 2u);
    EXPECT_EQ(first.docChanges()[1].type, DocumentChange::Type::Added);
    EXPECT_EQ(first.docChanges()[1].newIndex, 1);
    EXPECT_FALSE(first.metadata().fromCache);

    struct Step {
        // Held as a function so that the write starts at its own step; a task made while the table
        // is built could run too early.
        std::function<QCoro::Task<void>()> write;
        QStringList ids;
        // Type, id, old index and new index. The indexes are positions in the result before and
        // after the step, with -1 where the document was not or is no longer in it.
        std::vector<std::tuple<DocumentChange::Type, QString, int, int>> changes;
    };
    // The steps build on each other, so their order matters. Raising t3 from 0 to 5 moves it from
    // index 0 to 2 and is one Modified, not a removal and an addition. Deleting t2's rank removes
    // it from the result although the document still exists, since the query orders by that field.
    const std::vector<Step> steps = {
        {[&] {
             return a.db.doc("tables/t3").set({{"rank", 0}});
         },
         {"t3", "t1", "t2"},
         {{DocumentChange::Type::Added, "t3", -1, 0}}},
        {[&] {
             return a.db.doc("tables/t3").update({{"rank", 5}});
         },
         {"t1", "t2", "t3"},
         {{DocumentChange::Type::Modified, "t3", 0, 2}}},
        {[&] { return a.db.doc("tables/t1").remove(); }, {"t2", "t3"}, {{DocumentChange::Type::Removed, "t1", 0, -1}}},
        {[&] {
             return a.db.doc("tables/t2").update({{"rank", FieldValue::deleteField()}});
         },
         {"t3"},
         {{DocumentChange::Type::Removed, "t2", 0, -1}}},
        {[&] {
             return a.db.doc("other/t9").set({{"rank", 1}});
         },
         {"t3"},
         {}},
    };
    for (const auto &step : steps) {
        const size_t before = ev.snapshots.size();
        await(step.write());
        world.settle();
        if (step.changes.empty()) {
            EXPECT_EQ(ev.snapshots.size(), before) << "a write elsewhere reached the listener";
            continue;
        }
        // One write must give exactly one snapshot; this also guards the use of back() below.
        ASSERT_EQ(ev.snapshots.size(), before + 1);
        const auto &s = ev.snapshots.back();
        EXPECT_EQ(idsOf(s), step.ids);
        ASSERT_EQ(s.docChanges().size(), step.changes.size());
        for (size_t i = 0; i < step.changes.size(); ++i) {
            const auto &[type, id, oldIndex, newIndex] = step.changes[i];
            EXPECT_EQ(s.docChanges()[i].type, type);
            EXPECT_EQ(s.docChanges()[i].doc.id(), id);
            EXPECT_EQ(s.docChanges()[i].oldIndex, oldIndex);
            EXPECT_EQ(s.docChanges()[i].newIndex, newIndex);
        }
    }
    reg.remove();
    // t4 would match the query, so the unchanged ids below show that a removed registration
    // delivers nothing more.
    await(a.db.doc("tables/t4").set({{"rank", 1}}));
    world.settle();
    EXPECT_EQ(ev.lastIds(), QStringList({"t3"}));
    EXPECT_TRUE(ev.errors.empty());
}

TEST_P(CloudSemantics, LimitedListenerTakesInTheNextDocument) {
    for (int i = 1; i <= 4; ++i) await(a.db.doc(QStringLiteral("bills/b%1").arg(i)).set({{"n", i}}));
    QueryEvents ev;
    auto reg = b.db.collection("bills").orderBy("n", Desc).limit(2).listen(ev.onNext());
    world.settle();
    EXPECT_EQ(ev.lastIds(), QStringList({"b4", "b3"}));
    // b2 was outside the limit and the listener had not reported it, so filling the gap takes more
    // than dropping b4 from the last result.
    await(a.db.doc("bills/b4").remove());
    world.settle();
    EXPECT_EQ(ev.lastIds(), QStringList({"b3", "b2"}));
    // The new b9 takes the first place and pushes b2 out, although b2 itself was not touched. The
    // snapshot lists the removal before the addition.
    await(a.db.doc("bills/b9").set({{"n", 9}}));
    world.settle();
    EXPECT_EQ(ev.lastIds(), QStringList({"b9", "b3"}));
    const auto &changes = ev.snapshots.back().docChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].type, DocumentChange::Type::Removed);
    EXPECT_EQ(changes[0].doc.id(), "b2");
    EXPECT_EQ(changes[1].type, DocumentChange::Type::Added);
    reg.remove();
}

TEST_P(CloudSemantics, DocumentListenerAndRefusedListener) {
    DocEvents ev;
    auto reg = b.db.doc("restaurants/r1").listen(ev.onNext(), ev.onError());
    world.settle();
    ASSERT_EQ(ev.snapshots.size(), 1u);
    // Listening to a document that does not exist is no error: it gives a snapshot whose exists()
    // is false, and the later create arrives as the second one.
    EXPECT_FALSE(ev.snapshots[0].exists());
    await(a.db.doc("restaurants/r1").set({{"activeMealPeriod", "lunch"}}));
    world.settle();
    ASSERT_EQ(ev.snapshots.size(), 2u);
    EXPECT_EQ(ev.snapshots[1].get("activeMealPeriod").toString(), "lunch");

    // Returning nullopt lets a request through. The rule is set while the first listener is
    // running and does not cover its path, so that listener must stay active.
    world.engine->setAccessRule([](const Caller &, const engine::AccessRequest &r) -> std::optional<Error> {
        if (r.path.startsWith("private/")) return Error(ErrorCode::PermissionDenied, "not yours");
        return std::nullopt;
    });
    DocEvents refused;
    auto reg2 = b.db.doc("private/p").listen(refused.onNext(), refused.onError());
    world.settle();
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_EQ(refused.errors[0].code(), ErrorCode::PermissionDenied);
    EXPECT_TRUE(refused.snapshots.empty());
    // A refusal ends the registration without a call to remove(), after one error and no snapshot.
    EXPECT_FALSE(reg2.isActive());
    EXPECT_TRUE(reg.isActive());
}

}  // namespace
