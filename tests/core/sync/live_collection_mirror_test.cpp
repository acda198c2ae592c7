/*
 * Drives one expense mirror with hand-made snapshots and checks this device's box, the log and the
 * refresh count. The scripted cloud becomes the store before startMirror() runs the mirror as a
 * provider's body; deliver() then hands over a list of documents and fail() breaks the
 * subscription. Each list is complete, so a document left out of the next one counts as removed.
 * The clock is manual, which lets pauses be checked to the millisecond.
 */
#include "core/sync/live_collection_mirror.h"

#include "mirror_fixture.h"

#include <gtest/gtest.h>

namespace {

using livesync::expenseMirror;
using livesync::listenIntoBox;
using scripted::doc;

// The default time is three hours before the fixture's clock, so it falls within the mirror's
// window.
QVariantMap expenseMap(const QString &id, const QString &dateTime = "2025-03-10T09:00:00.000", double amount = 10) {
    return {{"id", id}, {"title", "Milk"}, {"amount", amount}, {"category", "Dairy"}, {"dateTime", dateTime}};
}

// A mirror of "expenses" driven by a scripted cloud, into this device's box.
class ScriptedMirrorTest : public MirrorTest {
protected:
    ScriptedMirrorTest() { FirebaseService::setStore(&cloud); }

    void startMirror() {
        keep([this](state::Ref &ref) {
            // DateTime::now() is read each time the body runs, so the window moves only when the
            // provider is rebuilt.
            listenIntoBox(ref, expenseMirror(DatabaseService::expensesBox(), DateTime::now()), [this] { ++refreshes; });
        });
    }
    box::TypedBox<Expense> &box() { return DatabaseService::expensesBox(); }

    ScriptedCloud cloud;
};

TEST_F(ScriptedMirrorTest, SubscribesUnderTheActiveRoot) {
    // The spaces around the id must not end up in the path.
    session.insert("activeBusinessId", " b2 ");
    startMirror();
    ASSERT_EQ(cloud.listeners.size(), 1u);
    EXPECT_EQ(cloud.listeners[0]->path, "restaurants/u1/businesses/b2/expenses");
}

TEST_F(ScriptedMirrorTest, AppliesOtherDevicesChangesAndSkipsThisDevicesPendingOnes) {
    Expense mine = Expense::fromMap(expenseMap("mine"));
    mine.amount = 1;
    run(box().put("mine", mine));
    startMirror();
    // Of these three, "mine" is a pending write of this device and is skipped, so the box keeps
    // amount 1 and not 99, and the log counts two.
    cloud.deliver({doc("a", expenseMap("a")), doc("mine", expenseMap("mine", "2025-03-10T09:00:00.000", 99), true),
                   doc("doc-id", expenseMap("record-id"))});

    EXPECT_EQ(box().get("a")->title, "Milk");
    EXPECT_EQ(box().get("mine")->amount, 1);
    // Stored under the id its own map carries.
    EXPECT_TRUE(box().containsKey("record-id"));
    EXPECT_FALSE(box().containsKey("doc-id"));
    EXPECT_TRUE(log.contains("[ExpenseSync] applied 2 record(s) from another device"));

    // Removals go by the document id: "a" goes, the record stored as "record-id" stays.
    const auto mineStillPending = doc("mine", expenseMap("mine", "2025-03-10T09:00:00.000", 99), true);
    // "mine" has to stay in each list, as leaving it out would count as its removal.
    cloud.deliver({mineStillPending, doc("doc-id", expenseMap("record-id"))});
    EXPECT_FALSE(box().containsKey("a"));
    cloud.deliver({mineStillPending});
    EXPECT_TRUE(box().containsKey("record-id"));
    EXPECT_EQ(box().get("mine")->amount, 1);
}

TEST_F(ScriptedMirrorTest, NothingAppliedMeansNoLogAndNoRefresh) {
    startMirror();
    // The map carries an empty id. The document's own id "x" is not used in its place, so nothing
    // is stored.
    QVariantMap noId = expenseMap("");
    firebase::DocSnapshot empty = doc("e", {});
    empty.exists = false;
    cloud.deliver({doc("x", noId), empty});
    cloud.deliver({});
    advance(1000);
    EXPECT_EQ(box().count(), 0);
    EXPECT_EQ(refreshes, 0);
    EXPECT_FALSE(log.contains("applied"));
}

TEST_F(ScriptedMirrorTest, RemovingARecordNeverHeldChangesNothing) {
    startMirror();
    cloud.deliver({doc("stranger", expenseMap("stranger"))});
    // Taken out of the box by hand, so the removal that the empty list brings finds nothing to
    // delete.
    run(box().remove("stranger"));
    advance(1000);
    const int refreshesBefore = refreshes;
    const int linesBefore = int(log.lines().size());
    cloud.deliver({});
    advance(1000);
    EXPECT_EQ(refreshes, refreshesBefore);
    EXPECT_EQ(int(log.lines().size()), linesBefore);
}

TEST_F(ScriptedMirrorTest, ABurstOfSnapshotsLeadsToOneRefreshAfterTheLast) {
    startMirror();
    std::vector<firebase::DocSnapshot> docs;
    for (int i = 0; i < 10; ++i) {
        docs.push_back(doc(QString("e%1").arg(i), expenseMap(QString("e%1").arg(i))));
        cloud.deliver(docs);
        // Runs after documents 2, 5 and 8, so the last document arrives at 300 ms. Each snapshot
        // starts the 400 ms pause again, which puts the refresh at 700 ms and not 400 ms after the
        // first.
        if (i % 3 == 2) advance(100);  // ten changes within 300 ms
    }
    EXPECT_EQ(box().count(), 10);
    advance(399);
    EXPECT_EQ(refreshes, 0);
    advance(1);
    EXPECT_EQ(refreshes, 1);
    advance(5000);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(ScriptedMirrorTest, AnUnreadableDocumentIsLoggedAndTheOthersStillApply) {
    startMirror();
    QVariantMap bad = expenseMap("bad");
    // A text that is no number makes the whole record unreadable.
    bad["amount"] = "ten";
    cloud.deliver({doc("bad", bad), doc("good", expenseMap("good"))});
    EXPECT_TRUE(box().containsKey("good"));
    EXPECT_FALSE(box().containsKey("bad"));
    EXPECT_TRUE(log.contains("[ExpenseSync] skipped bad: "));
}

TEST_F(ScriptedMirrorTest, TheWindowIsFixedWhenTheMirrorIsBuilt) {
    startMirror();
    // The window opens 30 days before noon on 10 March, at noon on 8 February: this date is a day
    // too early and the next one a day inside.
    const QString thirtyOneDaysBack = DateTime::local(2025, 2, 7, 12).toIso8601String();
    const QString twentyNineDaysBack = DateTime::local(2025, 2, 9, 12).toIso8601String();
    cloud.deliver(
        {doc("old", expenseMap("old", thirtyOneDaysBack)), doc("recent", expenseMap("recent", twentyNineDaysBack))});
    EXPECT_FALSE(box().containsKey("old"));
    EXPECT_TRUE(box().containsKey("recent"));

    // Time moves on, the window stays until the mirror is built again.
    setNow(DateTime::local(2025, 3, 12, 12));
    cloud.deliver({doc("recent", expenseMap("recent", twentyNineDaysBack)),
                   doc("new", expenseMap("new", DateTime::local(2025, 2, 9, 13).toIso8601String()))});
    // A window counted from 12 March would open at noon on 10 February and refuse this record of
    // the 9th.
    EXPECT_TRUE(box().containsKey("new"));

    // Built again on the 12th: the window now starts on 10 February at noon.
    run(box().remove("recent"));
    container->invalidate(*provider);
    container->flush();
    // The rebuild closed the old subscription before this point, so the lists below reach one
    // mirror only.
    ASSERT_EQ(cloud.live(), 1u);
    cloud.deliver({doc("recent", expenseMap("recent", twentyNineDaysBack)),
                   doc("fresh", expenseMap("fresh", DateTime::local(2025, 2, 10, 13).toIso8601String()))});
    // The copy stored earlier was removed before the rebuild, so one found here would have come
    // from the new mirror, whose window opens a day after this date.
    EXPECT_FALSE(box().containsKey("recent"));
    EXPECT_TRUE(box().containsKey("fresh"));
}

TEST_F(ScriptedMirrorTest, AStreamErrorSubscribesAgainWithAGrowingPause) {
    startMirror();
    // The pause doubles with each error in a row and stops at 30 s, where doubling would give 32
    // s.
    const int64_t pauses[] = {2000, 4000, 8000, 16000, 30000, 30000};
    for (int64_t pause : pauses) {
        const std::size_t before = cloud.listeners.size();
        cloud.fail("unavailable");
        advance(pause - 1);
        EXPECT_EQ(cloud.listeners.size(), before) << pause;
        advance(1);
        EXPECT_EQ(cloud.listeners.size(), before + 1) << pause;
    }
    EXPECT_TRUE(log.contains("[ExpenseSync] stream error: unavailable: unavailable"));

    // A snapshot resets the count; the new subscription delivers everything again.
    cloud.deliver({doc("a", expenseMap("a"))});
    // Without the local copy, its return shows that a new subscription starts from an empty list.
    // Compared with the earlier one, the same document would count as unchanged and stay missing.
    run(box().remove("a"));
    cloud.fail("unavailable");
    // Only 2 s again, although the last pause was 30 s, because a snapshot came in between.
    advance(2000);
    cloud.deliver({doc("a", expenseMap("a"))});
    EXPECT_TRUE(box().containsKey("a"));
    // The mirror renews its subscription by itself, without the provider's body running again.
    EXPECT_EQ(builds, 1);
}

TEST_F(ScriptedMirrorTest, DisposalEndsTheSubscriptionAndEveryTimer) {
    startMirror();
    cloud.deliver({doc("a", expenseMap("a"))});
    // Two timers are now pending, the refresh due 400 ms after the delivery and the retry due 2 s
    // after the error. Neither may fire after disposal.
    cloud.fail("unavailable");
    container->invalidate(*provider);
    kept.close();
    container.reset();
    const std::size_t subscriptions = cloud.listeners.size();
    advance(60000);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(cloud.listeners.size(), subscriptions);
    EXPECT_EQ(cloud.live(), 0u);
}

TEST_F(ScriptedMirrorTest, WithoutAnOwnerItRetriesEveryThreeSeconds) {
    session.clear();
    // Both sources of an owner are emptied, the stored session and the signed-in user, so there is
    // no root to subscribe under.
    device.setSignedInUid(std::nullopt);
    startMirror();
    EXPECT_EQ(cloud.listeners.size(), 0u);
    advance(3000);
    // Unlike after a stream error, this retry runs the provider's body again.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(cloud.listeners.size(), 0u);

    session.insert("uid", "u1");
    // Storing a uid doesn't wake the mirror; it is noticed at the next 3 s retry.
    advance(2999);
    EXPECT_EQ(cloud.listeners.size(), 0u);
    advance(1);
    ASSERT_EQ(cloud.listeners.size(), 1u);
    EXPECT_EQ(cloud.listeners[0]->path, "restaurants/u1/expenses");
    advance(10000);
    // The third build found an owner and subscribed, so no further retry was set.
    EXPECT_EQ(builds, 3);
}

}  // namespace
