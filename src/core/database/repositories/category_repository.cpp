/*
 * Reads the menu categories from their box and writes each change to the box before starting its
 * cloud push. Adding, updating and reordering all end in one shared store-and-push step, so they
 * fail and complete alike. Removing a category also goes through the menu items, switching off
 * those filed under it one at a time. Lists from the cloud take another path, which pushes nothing
 * back.
 */
#include "core/database/repositories/category_repository.h"

#include "core/database/database_service.h"
#include "core/database/repositories/box_then_cloud.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/ids.h"

#include <algorithm>
#include <stdexcept>

namespace {

box::TypedBox<Category> &categoriesBox() {
    return DatabaseService::categoriesBox();
}

QCoro::Task<> storeAndPush(std::shared_ptr<Category> category) {
    auto stored = box_then_cloud::putThenPush(categoriesBox(), std::move(category), &FirebaseService::syncCategory,
                                         QStringLiteral("syncCategory"));
    co_await stored;
}

}  // namespace

std::vector<CategoryRepository::CategoryPtr> CategoryRepository::getAll() const {
    std::vector<CategoryPtr> all = categoriesBox().values();
    // The stable sort leaves categories of equal sortOrder in the order the box gives them.
    std::stable_sort(all.begin(), all.end(),
                     [](const CategoryPtr &a, const CategoryPtr &b) { return a->sortOrder < b->sortOrder; });
    return all;
}

std::vector<CategoryRepository::CategoryPtr> CategoryRepository::getActive() const {
    std::vector<CategoryPtr> active = getAll();
    std::erase_if(active, [](const CategoryPtr &c) { return !c->isActive; });
    return active;
}

QCoro::Task<CategoryRepository::CategoryPtr> CategoryRepository::add(QString name, QString emoji,
                                                                     std::optional<QString> counter,
                                                                     QStringList instructions) const {
    auto category = std::make_shared<Category>();
    category->id = ids::newUuid();
    category->name = std::move(name);
    category->emoji = std::move(emoji);
    // Counted before the new category is stored: with three stored at 0, 1 and 2, the new one gets
    // 3.
    category->sortOrder = categoriesBox().count();
    category->isActive = true;
    category->counter = std::move(counter);
    category->instructions = std::move(instructions);
    auto stored = storeAndPush(category);
    co_await stored;
    co_return category;
}

QCoro::Task<> CategoryRepository::update(CategoryPtr category) const {
    // Checked before storing, because the store step reads the record's id. The caller meets the
    // exception when it awaits the task.
    if (!category) throw std::invalid_argument("There is no category to update");
    auto stored = storeAndPush(std::move(category));
    co_await stored;
}

QCoro::Task<> CategoryRepository::remove(QString categoryId) const {
    // The id is passed as a copy, not moved, because the loop below still compares each item with
    // it. If the box removal throws, no item is touched.
    auto removed = box_then_cloud::removeThenDelete(categoriesBox(), categoryId, &FirebaseService::deleteCategory,
                                                    QStringLiteral("deleteCategory"));
    co_await removed;
    box::TypedBox<MenuItem> &items = DatabaseService::menuItemsBox();
    for (std::shared_ptr<MenuItem> &item : items.values()) {
        if (item->categoryId != categoryId) continue;
        // The item drops out of every active list; its own edit time stays.
        const bool wasActive = item->isActive;
        item->isActive = false;
        try {
            auto stored = box_then_cloud::putThenPush(items, item, &FirebaseService::syncMenuItem,
                                                      QStringLiteral("syncMenuItem"));
            co_await stored;
        } catch (...) {
            // Every reader holds this instance: it shows what the box holds.
            item->isActive = wasActive;
            throw;
        }
    }
}

QCoro::Task<> CategoryRepository::reorder(std::vector<CategoryPtr> categories) const {
    for (std::size_t i = 0; i < categories.size(); ++i) {
        // The place in the given list becomes the sortOrder: C, A, B gives C 0, A 1 and B 2. Each
        // write is awaited before the next category changes.
        categories[i]->sortOrder = int64_t(i);
        auto stored = storeAndPush(categories[i]);
        co_await stored;
    }
}

QCoro::Task<> CategoryRepository::replaceFromCloud(std::vector<Category> categories, CloudListSource source) const {
    auto replaced = mirrored::replaceFromCloud(categoriesBox(), std::move(categories), source);
    co_await replaced;
}
