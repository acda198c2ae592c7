// The live sync between two devices on one cloud, and the applier's ordering rules.
#include "menu_fixture.h"

#include "features/menu/cloud_list_applier.h"
#include "features/menu/menu_live_sync.h"
#include "tests/features/menu/menu_records.h"

namespace {

using namespace features::menu;
using menu_testing::MenuTest;
using testing_support::drainEvents;
using testing_support::runTask;

MenuItem item(const QString &id, const QString &name, bool active = true) {
    return menu_testing::menuItem(id, name, std::nullopt, active);
}

class MenuLiveSyncTest : public MenuTest {
protected:
    // The owner's phone writes the cloud's menu.
    void ownerPushes(const MenuItem &m) {
        // FirebaseService works on one store at a time, so the owner's store is put in for the
        // write and the till's is put back before the events are drained. The drain then delivers
        // the change to the till's listeners.
        use(owner);
        runTask(FirebaseService::syncMenuItem(m));
        use(till);
        drainEvents();
    }
    void ownerDeletes(const QString &id) {
        use(owner);
        runTask(FirebaseService::deleteMenuItem(id));
        use(till);
        drainEvents();
    }
    // Writes to the local box alone and tells the cloud nothing, so the item is one that a list
    // from the server does not contain.
    void storeLocally(const MenuItem &m) { runTask(DatabaseService::menuItemsBox().put(box::Key(m.id), m)); }
};

TEST_F(MenuLiveSyncTest, TheOtherDevicesEditsReplaceTheLocalMenu) {
    // The cloud has no such item, so the first list from the server must remove it.
    storeLocally(item("local-only", "Stale"));
    ownerPushes(item("m1", "Tea"));
    ownerPushes(item("m2", "Coffee"));
    signIn("u1");
    MenuLiveSyncListeners listeners = listenMenuLiveSync(*container);
    drainEvents();
    EXPECT_EQ(storedIds(), (QStringList{"m1", "m2"}));
    EXPECT_EQ(shownNames().size(), 2);

    ownerDeletes("m2");
    EXPECT_EQ(storedIds(), QStringList{"m1"});
    ownerPushes(item("m1", "Tea", false));
    EXPECT_EQ(storedIds(), QStringList{"m1"}) << "an inactive item stays stored";
    EXPECT_TRUE(shownNames().isEmpty());

    // The last item leaving the cloud empties the collection, which never empties the menu.
    ownerDeletes("m1");
    EXPECT_EQ(storedIds(), QStringList{"m1"});
}

TEST_F(MenuLiveSyncTest, ListsFromTheDeviceCacheNeverDeleteAndTheOfflineAddSurvives) {
    ownerPushes(item("m1", "Tea"));
    signIn("u1");
    // The link goes down before the listeners start, so the first list they get comes from the
    // device's cache. The item "m1" is in the cloud but not yet in the local box.
    till.link->setOnline(false);
    drainEvents();
    runTask(items().add(NewMenuItem{.name = "Lassi", .price = 60, .categoryId = "c1", .id = QString("offline")}));
    storeLocally(item("kept", "Kept while offline"));
    MenuLiveSyncListeners listeners = listenMenuLiveSync(*container);
    drainEvents();
    EXPECT_EQ(storedIds(), (QStringList{"kept", "offline"})) << "a cached list changes nothing";

    till.link->setOnline(true);
    drainEvents();
    // The server's list now decides. "m1" arrives, and "kept" goes because the cloud never had it.
    // "offline" stays, since its add went through the cloud store and is sent once the link is
    // back.
    EXPECT_EQ(storedIds(), (QStringList{"m1", "offline"}));
    EXPECT_TRUE(shownNames().contains("Lassi"));
}

TEST_F(MenuLiveSyncTest, ASnapshotIsAppliedOnceHoweverManyScreensListen) {
    ownerPushes(item("m1", "Tea"));
    signIn("u1");
    MenuLiveSyncListeners counter = listenMenuLiveSync(*container);
    drainEvents();
    EXPECT_EQ(storedIds(), QStringList{"m1"});
    // A local change the live sync would undo if it applied the same snapshot again.
    storeLocally(item("local", "Local"));
    MenuLiveSyncListeners waiter = listenMenuLiveSync(*container);
    MenuLiveSyncListeners kitchen = listenMenuLiveSync(*container);
    // The assignment replaces the counter's earlier listeners while two other screens still
    // listen. None of these new listeners may cause the same snapshot to be applied again, or
    // "local" would vanish.
    counter = listenMenuLiveSync(*container);  // a rebuild of the counter screen
    drainEvents();
    EXPECT_EQ(storedIds(), (QStringList{"local", "m1"}));

    // After the business-scope refresh the same snapshot is applied again.
    forgetMenuLiveSyncMemory(*container);
    MenuLiveSyncListeners again = listenMenuLiveSync(*container);
    drainEvents();
    // "local" is missing from the snapshot, so its removal proves that the snapshot was applied a
    // second time.
    EXPECT_EQ(storedIds(), QStringList{"m1"});
}

TEST_F(MenuLiveSyncTest, AScopeChangeFollowsTheNewBusinessOnly) {
    ownerPushes(item("root-item", "Root Tea"));
    // The device session refers to this very string, so setting it sends the next push to business
    // "b2" instead of the root menu. The container's session is untouched until signIn.
    business = "b2";
    ownerPushes(item("b2-item", "Branch Tea"));
    business.clear();
    signIn("u1");
    MenuLiveSyncListeners listeners = listenMenuLiveSync(*container);
    drainEvents();
    EXPECT_EQ(storedIds(), QStringList{"root-item"});

    // signIn flushes the container and drains the events itself, so the new business's list is
    // already stored on the next line.
    signIn("u1", "b2");
    EXPECT_EQ(storedIds(), QStringList{"b2-item"});
    // The root business's listener is gone: its changes reach nobody here.
    business.clear();
    // Written out here because ownerPushes would drain the events while business is still blank.
    // The business is set back to "b2" first, so the till is in its new scope when the change
    // arrives.
    use(owner);
    runTask(FirebaseService::syncMenuItem(item("root-2", "Root Coffee")));
    business = "b2";
    use(till);
    drainEvents();
    EXPECT_EQ(storedIds(), QStringList{"b2-item"});
}

// ---- the applier alone: one apply at a time, the newest waiting list wins -----------------

struct ScriptedApply {
    // Holds the snapshot number of each list whose write was started, in order. listNumbered puts
    // that number into sortOrder, which the write step reads back.
    std::vector<uint64_t> written;
    int reloads = 0;
    QString activeRoot = "restaurants/u1";
    // One gate for each started write. A coroutine may still wait on a gate while the list grows,
    // so each is allocated on its own and keeps its address.
    std::vector<std::unique_ptr<testing_support::Gate>> gates;

    std::shared_ptr<CloudListApplier<MenuItem>> applier() {
        return std::make_shared<CloudListApplier<MenuItem>>(CloudListApplier<MenuItem>::Steps{
            [this](std::vector<MenuItem> items, CloudListSource) -> QCoro::Task<> {
                written.push_back(uint64_t(items.front().sortOrder));
                gates.push_back(std::make_unique<testing_support::Gate>());
                co_await gates.back()->wait();
            },
            [this] { ++reloads; }, [this] { return std::optional<QString>(activeRoot); }, "test"});
    }
};

CloudList<MenuItem> listNumbered(uint64_t snapshot, QString root = "restaurants/u1") {
    MenuItem m = item("m", "Tea");
    m.sortOrder = int64_t(snapshot);
    return CloudList<MenuItem>{{m}, CloudListSource::Server, std::move(root), snapshot};
}

TEST(CloudListApplier, OneApplyAtATimeAndTheNewestWaitingListWins) {
    ScriptedApply s;
    auto applier = s.applier();
    // List 1 starts at once and stops at its gate. List 2 waits, 4 takes its place as the newer
    // one, and then 3 and 1 are passed over as older.
    applier->offer(listNumbered(1));
    applier->offer(listNumbered(2));
    applier->offer(listNumbered(4));
    applier->offer(listNumbered(3));
    applier->offer(listNumbered(1));
    EXPECT_EQ(s.written, std::vector<uint64_t>{1});
    // Releasing the gate ends the first write, runs its reload and starts list 4 directly, so the
    // checks need no event drain. Lists 2 and 3 are never written.
    s.gates.back()->release();
    EXPECT_EQ(s.written, (std::vector<uint64_t>{1, 4}));
    EXPECT_EQ(s.reloads, 1);
    s.gates.back()->release();
    EXPECT_EQ(s.reloads, 2);
    applier->offer(listNumbered(4));
    applier->offer(listNumbered(3));
    EXPECT_EQ(s.written.size(), 2u) << "lists already applied, or older, are passed over";

    // Forgetting drops the memory of the last applied snapshot, so number 4 counts as new again.
    applier->forget();
    applier->offer(listNumbered(4));
    EXPECT_EQ(s.written, (std::vector<uint64_t>{1, 4, 4}));
    s.gates.back()->release();
}

TEST(CloudListApplier, AListOfAnotherScopeIsRememberedButNotWritten) {
    ScriptedApply s;
    auto applier = s.applier();
    // The list's root differs from activeRoot, so its items must not reach the local menu. It
    // still triggers one reload, and its number is kept as the last applied.
    applier->offer(listNumbered(1, "restaurants/u1/businesses/old"));
    EXPECT_TRUE(s.written.empty());
    EXPECT_EQ(s.reloads, 1);
    EXPECT_EQ(applier->lastApplied(), 1u);
}

}  // namespace

#include "features/menu/menu_screen.h"

namespace {

// The owner's Menu tab follows edits from other devices by itself, without the counter open.
TEST_F(MenuLiveSyncTest, TheOwnersMenuScreenFollowsTheOtherDevicesOnItsOwn) {
    ownerPushes(item("m1", "Tea"));
    signIn("u1");
    {
        // The test does not call listenMenuLiveSync itself, so any change to the stored ids must
        // come from the screen. The inner block destroys the screen before the last push.
        MenuScreen screen(*container);
        screen.show();
        drainEvents();
        EXPECT_EQ(storedIds(), QStringList{"m1"});
        ownerPushes(item("m2", "Coffee"));
        EXPECT_EQ(storedIds(), (QStringList{"m1", "m2"}));
        EXPECT_EQ(shownNames().size(), 2);
    }
    drainEvents();
    ownerPushes(item("m3", "Juice"));
    EXPECT_EQ(storedIds(), (QStringList{"m1", "m2"})) << "a closed screen no longer listens";
}

}  // namespace
