/*
 * Checks the category repository against a local box and a cloud store side by side: the position
 * of new categories, listing, renumbering, deletion and replacement by a cloud list. Categories
 * and menu items are made through their repositories, then read back from the box and, through
 * inCloud(), from the cloud. Deletion reaches furthest, because it also changes the menu items, so
 * that test reopens the store to see that the result lasts.
 */
#include "core/database/repositories/category_repository.h"

#include "bill_fixture.h"
#include "core/database/repositories/menu_item_repository.h"

namespace {

using testing_support::runTask;

class CategoryRepositoryTest : public LocalStoreTest {
protected:
    static box::TypedBox<Category> &box() { return DatabaseService::categoriesBox(); }

    CategoryRepository::CategoryPtr add(const QString &name) {
        return runTask(repo.add(name, "🍵", QString("bar"), {"less sugar"}));
    }
    static QStringList namesOf(const std::vector<CategoryRepository::CategoryPtr> &categories) {
        QStringList names;
        for (const auto &c : categories) names << c->name;
        return names;
    }

    CategoryRepository repo;
    MenuItemRepository items;
};

TEST_F(CategoryRepositoryTest, NewCategoriesSortAfterTheStoredOnes) {
    const auto drinks = add("Drinks");
    const auto grill = add("Grill");
    EXPECT_EQ(drinks->sortOrder, 0);
    EXPECT_EQ(grill->sortOrder, 1);
    EXPECT_TRUE(grill->isActive);
    EXPECT_EQ(grill->counter, QString("bar"));
    // Compares raw pointers: the box must hold the very instance that add() returned, not an equal
    // copy.
    EXPECT_EQ(box().get(box::Key(grill->id)).get(), grill.get());
    EXPECT_EQ(*inCloud("categories/" + grill->id), grill->toMap());
    // After a delete the count is smaller than the highest position: two may share one.
    runTask(repo.remove(drinks->id));
    // Only Grill, at position 1, is left, so a count of 1 gives Sweets position 1 as well.
    EXPECT_EQ(add("Sweets")->sortOrder, 1);
}

TEST_F(CategoryRepositoryTest, ListsFollowSortOrderAndReorderRenumbers) {
    const auto a = add("A");
    const auto b = add("B");
    const auto c = add("C");
    c->isActive = false;
    runTask(repo.update(c));
    EXPECT_EQ(inCloud("categories/" + c->id)->value("isActive"), false);
    // The place in the list becomes the position: C gets 0, B gets 1 and A gets 2. C is inactive
    // but is renumbered with the rest.
    runTask(repo.reorder({c, b, a}));
    EXPECT_EQ(namesOf(repo.getAll()), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(namesOf(repo.getActive()), (QStringList{"B", "A"}));
    EXPECT_EQ(inCloud("categories/" + a->id)->value("sortOrder").toLongLong(), 2);
}

TEST_F(CategoryRepositoryTest, DeletingACategoryDeactivatesAndPushesItsItems) {
    const auto grill = add("Grill");
    const auto drinks = add("Drinks");
    std::vector<MenuItemRepository::ItemPtr> mine;
    for (const char *name : {"Kebab", "Tikka", "Wings"}) {
        mine.push_back(runTask(items.add(NewMenuItem{.name = name, .price = 90, .categoryId = grill->id})));
    }
    const auto tea = runTask(items.add(NewMenuItem{.name = "Tea", .price = 20, .categoryId = drinks->id}));
    // Wings is inactive before the delete starts, yet its cloud document is checked afterwards
    // like those of the other two.
    mine[2]->isActive = false;
    runTask(DatabaseService::menuItemsBox().put(box::Key(mine[2]->id), mine[2]));
    const DateTime added = DateTime::now();
    // Moves the clock away from the time the items were added. Without this, the updatedAt check
    // below could not tell an untouched stamp from a new one.
    clock->setNowMicros(DateTime::local(2024, 3, 7).microsecondsSinceEpoch());

    runTask(repo.remove(grill->id));
    EXPECT_FALSE(box().containsKey(box::Key(grill->id)));
    EXPECT_FALSE(inCloud("categories/" + grill->id));
    for (const auto &item : mine) {
        const auto kept = DatabaseService::menuItemsBox().get(box::Key(item->id));
        ASSERT_TRUE(kept) << item->name.toStdString();
        EXPECT_FALSE(kept->isActive);
        EXPECT_EQ(kept->categoryId, grill->id);
        EXPECT_EQ(kept->updatedAt, added);
        EXPECT_EQ(inCloud("menu_items/" + item->id)->value("isActive"), false) << item->name.toStdString();
    }
    EXPECT_TRUE(tea->isActive);
    EXPECT_EQ(items.getActive().size(), 1u);

    reopenStore();
    EXPECT_EQ(namesOf(repo.getAll()), QStringList{"Drinks"});
    EXPECT_EQ(items.getAll().size(), 4u);
    // The three items still carry this category id, but they are inactive and so are not counted,
    // while getAll() above still returns them.
    EXPECT_EQ(items.countByCategory(grill->id), 0);
    EXPECT_EQ(items.countByCategory(drinks->id), 1);
}

// An item write the box refuses ends the delete; the items not yet stored stay as the box holds them.
TEST_F(CategoryRepositoryTest, AnItemWriteThatFailsEndsTheDeleteWithTheItemAsStored) {
    const auto grill = add("Grill");
    MenuItem odd;
    odd.id = "i-odd";
    odd.name = "Kebab";
    odd.categoryId = grill->id;
    // Held under a key other than its id: the box refuses to store that instance under its id.
    runTask(DatabaseService::menuItemsBox().put(box::Key("k-odd"), odd));
    EXPECT_ANY_THROW(runTask(repo.remove(grill->id)));
    // The category is already gone when the item write fails, so a failed delete does not bring it
    // back.
    EXPECT_FALSE(box().containsKey(box::Key(grill->id)));
    EXPECT_TRUE(DatabaseService::menuItemsBox().get(box::Key("k-odd"))->isActive);
    EXPECT_EQ(items.countByCategory(grill->id), 1);
}

TEST_F(CategoryRepositoryTest, ReplaceFromCloudMakesTheBoxHoldExactlyTheList) {
    add("Old");
    Category fresh;
    fresh.id = "c1";
    fresh.name = "Fresh";
    // A list from the device cache changes nothing, and neither does an empty list from the
    // server. Only the filled server list further down replaces what is stored, and it drops Old.
    runTask(repo.replaceFromCloud({fresh}, CloudListSource::DeviceCache));
    EXPECT_EQ(namesOf(repo.getAll()), QStringList{"Old"});
    runTask(repo.replaceFromCloud({}, CloudListSource::Server));
    EXPECT_EQ(namesOf(repo.getAll()), QStringList{"Old"});
    runTask(repo.replaceFromCloud({fresh}, CloudListSource::Server));
    EXPECT_EQ(namesOf(repo.getAll()), QStringList{"Fresh"});
}

}  // namespace
