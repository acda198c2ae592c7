/*
 * Runs MenuItemRepository against the local menu box and the cloud double that the LocalStoreTest
 * fixture supplies. Tests seed records straight into the box with stored(), let a repository call
 * finish through runTask, then compare the pointer they hold, the record in the box and the
 * document that inCloud returns. The box hands out its own object, so a pointer taken before a
 * call shows the changes the call makes. The last two tests go the other way and feed cloud lists
 * into the box through replaceFromCloud.
 */
#include "core/database/repositories/menu_item_repository.h"

#include "bill_fixture.h"
#include "support/server_writes.h"

#include <QRegularExpression>

namespace {

using testing_support::runTask;

class MenuItemRepositoryTest : public LocalStoreTest {
protected:
    static box::TypedBox<MenuItem> &box() { return DatabaseService::menuItemsBox(); }

    // Stored straight into the box, as the live menu sync or an older run left it.
    MenuItemRepository::ItemPtr stored(const QString &id, int64_t sortOrder, bool active = true,
                                       const QString &categoryId = "cat") {
        // Nothing is pushed here, so a cloud document found later must come from the repository
        // call under test.
        MenuItem m;
        m.id = id;
        m.name = "Item " + id;
        m.sortOrder = sortOrder;
        m.isActive = active;
        m.categoryId = categoryId;
        // A fixed old stamp shows whether an operation touched updatedAt.
        m.createdAt = m.updatedAt = DateTime::local(2024, 1, 1);
        runTask(box().put(box::Key(id), m));
        // Returns the object held by the box, not the local m, so callers see later in-place
        // changes through it.
        return box().get(box::Key(id));
    }
    // Keeps the order of the list, so comparing ids checks the sorting as well as the membership.
    static QStringList idsOf(const std::vector<MenuItemRepository::ItemPtr> &items) {
        QStringList ids;
        for (const auto &m : items) ids << m->id;
        return ids;
    }

    MenuItemRepository repo;
};

TEST_F(MenuItemRepositoryTest, AddBuildsAnActiveItemAtTheTopAndPushesIt) {
    stored("b", 0);
    stored("a", 1);
    const auto item = runTask(repo.add(NewMenuItem{.name = "Masala Tea",
                                                   .price = 20,
                                                   .categoryId = "cat",
                                                   .isVeg = true,
                                                   .stockCount = 5,
                                                   .channelPrice = {{"talabat", 24}}}));
    // The shape of a version 4 UUID in lower case without braces: the third group starts with 4
    // and the fourth with 8, 9, a or b.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(item->id)
                    .hasMatch())
        << item->id.toStdString();
    // Compares addresses: add() returns the object the box now holds, not an equal copy.
    EXPECT_EQ(box().get(box::Key(item->id)).get(), item.get());
    EXPECT_TRUE(item->isActive);
    EXPECT_TRUE(item->isAvailable);
    EXPECT_EQ(item->sortOrder, 0);
    EXPECT_EQ(item->stock, 5);
    EXPECT_EQ(item->mealTimes, MenuItem::defaultMealTimes());
    // Exact equality needs a clock that stands still between the call and this line.
    EXPECT_EQ(item->createdAt, DateTime::now());
    EXPECT_EQ(item->updatedAt, DateTime::now());
    const auto doc = inCloud("menu_items/" + item->id);
    ASSERT_TRUE(doc);
    EXPECT_EQ(*doc, item->toMap());
    // A new item sorts with the first until the menu is reordered.
    const QStringList active = idsOf(repo.getActive());
    // The new item and "b" both have sortOrder 0, and the generated id may fall on either side of
    // "b", so the first two are compared as a set. Only "a", with sortOrder 1, has a certain
    // place.
    EXPECT_EQ(QSet<QString>(active.begin(), active.begin() + 2), (QSet<QString>{"b", item->id}));
    EXPECT_EQ(active.last(), "a");

    // An id given by the caller is kept, and leaving out stockCount gives no stock value rather
    // than zero.
    const auto given = runTask(repo.add(NewMenuItem{.name = "Coffee", .price = 30, .id = QString("given-id")}));
    EXPECT_EQ(given->id, "given-id");
    EXPECT_EQ(given->stock, std::nullopt);
}

TEST_F(MenuItemRepositoryTest, UpdateStampsTheCallersItemAndReplacesTheCloudDocument) {
    auto item = stored("tea", 0);
    // The "legacy" field is not part of the item, so it would survive a merge; its absence
    // afterwards shows that update() replaces the document.
    testing_support::putAsServer(engine, "restaurants/u1/menu_items/tea", {{"name", "Old"}, {"legacy", true}});
    // Moves time past the 1 January stamp from stored(), so the new updatedAt can't be mistaken
    // for the old one.
    clock->setNowMicros(DateTime::local(2024, 3, 6, 8).microsecondsSinceEpoch());
    runTask(repo.update(item));
    EXPECT_EQ(item->updatedAt, DateTime::local(2024, 3, 6, 8));
    EXPECT_EQ(box().get(box::Key("tea"))->updatedAt, DateTime::local(2024, 3, 6, 8));
    const auto doc = inCloud("menu_items/tea");
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->contains("legacy"));
    EXPECT_EQ(doc->value("name"), "Item tea");
}

TEST_F(MenuItemRepositoryTest, RemoveDeletesLocallyAndInTheCloud) {
    const auto item = runTask(repo.add(NewMenuItem{.name = "Tea", .price = 20}));
    // Proves that the document was there, so its absence after remove() means something.
    ASSERT_TRUE(inCloud("menu_items/" + item->id));
    runTask(repo.remove(item->id));
    EXPECT_FALSE(box().containsKey(box::Key(item->id)));
    EXPECT_FALSE(inCloud("menu_items/" + item->id));
}

TEST_F(MenuItemRepositoryTest, ReorderGivesListPositionsAndLeavesTheRest) {
    auto a = stored("a", 7);
    auto b = stored("b", 3);
    auto c = stored("c", 1);
    // Positions come from the list, not from the old values 7 and 3: b gets 0 and a gets 1. c is
    // not in the list and keeps its own 1.
    runTask(repo.reorder({b, a}));
    EXPECT_EQ(b->sortOrder, 0);
    EXPECT_EQ(a->sortOrder, 1);
    EXPECT_EQ(c->sortOrder, 1);
    // Reordering leaves updatedAt alone, unlike update().
    EXPECT_EQ(a->updatedAt, DateTime::local(2024, 1, 1));
    EXPECT_EQ(inCloud("menu_items/a")->value("sortOrder").toLongLong(), 1);
    EXPECT_EQ(inCloud("menu_items/b")->value("sortOrder").toLongLong(), 0);
    // Only the listed items are pushed; c was seeded locally and still has no document.
    EXPECT_FALSE(inCloud("menu_items/c"));
    // a and c now tie at sortOrder 1, and the tie comes out in id order.
    EXPECT_EQ(idsOf(repo.getActive()), (QStringList{"b", "a", "c"}));
}

TEST_F(MenuItemRepositoryTest, ActiveListsAndCountsLeaveInactiveItemsOut) {
    stored("a", 2, true, "drinks");
    stored("b", 1, false, "drinks");
    stored("c", 0, true, "drinks");
    stored("d", 0, true, "Drinks");
    // getAll() goes by id and ignores sortOrder (2, 1, 0, 0 here), while getActive() drops b and
    // sorts c and d, both 0, ahead of a.
    EXPECT_EQ(idsOf(repo.getAll()), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(idsOf(repo.getActive()), (QStringList{"c", "d", "a"}));
    // Counts a and c: b is inactive, and d is in "Drinks", which differs by case.
    EXPECT_EQ(repo.countByCategory("drinks"), 2);
    EXPECT_EQ(repo.countByCategory("none"), 0);
}

MenuItem cloudItem(const QString &id, const QString &name) {
    MenuItem m;
    m.id = id;
    m.name = name;
    return m;
}

TEST_F(MenuItemRepositoryTest, ReplaceFromCloudAppliesOnlyACompleteList) {
    stored("keep", 0);
    stored("gone", 1);
    // Taking in a cloud list must not push it back, so the commit count has to be the same at the
    // end.
    const int commitsBefore = cloud.commits();
    struct Case {
        const char *what;
        std::vector<MenuItem> list;
        CloudListSource source;
        QStringList ids;
        QString keepName;
    } cases[] = {
        {"an empty list changes nothing", {}, CloudListSource::Server, {"gone", "keep"}, "Item keep"},
        {"a cached list changes nothing",
         {cloudItem("keep", "Cached")},
         CloudListSource::DeviceCache,
         {"gone", "keep"},
         "Item keep"},
        {"a server list is the menu; the later of one id wins",
         {cloudItem("keep", "First"), cloudItem("new", "New"), cloudItem("keep", "Second")},
         CloudListSource::Server,
         {"keep", "new"},
         "Second"},
    };
    // The cases share one box and depend on their order: the first two must leave "gone" and
    // "keep" in place for the third to drop and overwrite.
    for (const Case &c : cases) {
        runTask(repo.replaceFromCloud(c.list, c.source));
        EXPECT_EQ(idsOf(repo.getAll()), c.ids) << c.what;
        EXPECT_EQ(box().get(box::Key("keep"))->name, c.keepName) << c.what;
    }
    EXPECT_EQ(cloud.commits(), commitsBefore);
}

TEST_F(MenuItemRepositoryTest, TheCloudsMenuComesBackThroughTheLiveList) {
    runTask(repo.add(NewMenuItem{.name = "Tea", .price = 20, .categoryId = "drinks", .isVeg = true}));
    runTask(repo.add(NewMenuItem{.name = "Kebab", .price = 90, .categoryId = "grill", .parcelPrice = 95}));
    // Copies the items by value, so the expected state no longer depends on the box that is
    // cleared next.
    std::vector<MenuItem> local;
    for (const auto &m : repo.getAll()) local.push_back(*m);
    // A second device's copy: the snapshot of the live list replaces whatever its box held.
    runTask(box().clear());
    stored("stale", 0);
    std::optional<std::vector<MenuItem>> snapshot;
    // The subscription is kept in a variable so that listening lasts until the events below have
    // been delivered.
    state::Subscription sub =
        FirebaseService::menuItemsStream().listen([&](const CloudList<MenuItem> &list) { snapshot = list.items; });
    testing_support::drainEvents();
    ASSERT_TRUE(snapshot);
    runTask(repo.replaceFromCloud(*snapshot, CloudListSource::Server));
    const auto back = repo.getAll();
    // Equal sizes also show that "stale" was dropped, and they keep the index in the loop within
    // both lists.
    ASSERT_EQ(back.size(), local.size());
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i]->toMap(), local[i].toMap());
}

}  // namespace
