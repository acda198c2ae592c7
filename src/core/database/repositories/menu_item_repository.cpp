/*
 * Reads menu items from the local box and sends changes through the box to the cloud. add, update
 * and reorder meet in storeAndPush, while remove and replaceFromCloud hand over to helpers of
 * their own. Items travel as shared pointers, so update and reorder change the caller's instance
 * before it is stored. The active list is built anew on each call, and countByCategory counts from
 * it.
 */
#include "core/database/repositories/menu_item_repository.h"

#include "core/database/database_service.h"
#include "core/database/repositories/box_then_cloud.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/ids.h"

#include <algorithm>
#include <stdexcept>

namespace {

box::TypedBox<MenuItem> &itemsBox() {
    return DatabaseService::menuItemsBox();
}

QCoro::Task<> storeAndPush(std::shared_ptr<MenuItem> item) {
    auto stored = box_then_cloud::putThenPush(itemsBox(), std::move(item), &FirebaseService::syncMenuItem,
                                         QStringLiteral("syncMenuItem"));
    co_await stored;
}

}  // namespace

std::vector<MenuItemRepository::ItemPtr> MenuItemRepository::getAll() const {
    return itemsBox().values();
}

std::vector<MenuItemRepository::ItemPtr> MenuItemRepository::getActive() const {
    std::vector<ItemPtr> active;
    for (ItemPtr &item : itemsBox().values()) {
        if (item->isActive) active.push_back(std::move(item));
    }
    // Stable, because add gives new items sortOrder 0 and ties are common: A(2), B(0), C(0) in box
    // order come out as B, C, A.
    std::stable_sort(active.begin(), active.end(),
                     [](const ItemPtr &a, const ItemPtr &b) { return a->sortOrder < b->sortOrder; });
    return active;
}

int MenuItemRepository::countByCategory(const QString &categoryId) const {
    const std::vector<ItemPtr> active = getActive();
    return int(std::count_if(active.begin(), active.end(),
                             [&](const ItemPtr &item) { return item->categoryId == categoryId; }));
}

QCoro::Task<MenuItemRepository::ItemPtr> MenuItemRepository::add(NewMenuItem fields) const {
    auto item = std::make_shared<MenuItem>();
    // Only a missing id draws a new one; an empty string counts as given and is kept.
    item->id = fields.id.value_or(ids::newUuid());
    item->name = std::move(fields.name);
    item->nameAr = std::move(fields.nameAr);
    item->price = fields.price;
    item->parcelPrice = fields.parcelPrice;
    item->categoryId = std::move(fields.categoryId);
    item->isVeg = fields.isVeg;
    item->isPopular = fields.isPopular;
    item->isActive = true;
    item->isAvailable = fields.isAvailable;
    item->stock = fields.stockCount;
    item->createdAt = DateTime::now();
    // Copied rather than read from the clock again, so a new item's two stamps are equal.
    item->updatedAt = item->createdAt;
    item->mealTimes = std::move(fields.mealTimes);
    item->imagePath = std::move(fields.imagePath);
    item->sortOrder = 0;
    item->variations = std::move(fields.variations);
    item->addOns = std::move(fields.addOns);
    item->isCombo = fields.isCombo;
    item->comboItemIds = std::move(fields.comboItemIds);
    item->shortCode = std::move(fields.shortCode);
    item->suggestedItemIds = std::move(fields.suggestedItemIds);
    item->upsellEnabled = fields.upsellEnabled;
    item->counter = std::move(fields.counter);
    item->channelPrice = std::move(fields.channelPrice);
    // The pointer is copied, not moved, since the item is returned after the write.
    auto stored = storeAndPush(item);
    co_await stored;
    co_return item;
}

// A null item throws inside the coroutine, so the caller meets the exception when it awaits the
// task.
QCoro::Task<> MenuItemRepository::update(ItemPtr item) const {
    if (!item) throw std::invalid_argument("There is no menu item to update");
    item->updatedAt = DateTime::now();
    auto stored = storeAndPush(std::move(item));
    co_await stored;
}

QCoro::Task<> MenuItemRepository::remove(QString itemId) const {
    return box_then_cloud::removeThenDelete(itemsBox(), std::move(itemId), &FirebaseService::deleteMenuItem,
                                            QStringLiteral("deleteMenuItem"));
}

// [C, A, B] gives C 0, A 1, B 2; `updatedAt` stays as it was. Items left out of the list keep
// their old numbers and may tie with these. The pointers must not be null. If a write throws, the
// items before it are already renumbered and those after it are not.
QCoro::Task<> MenuItemRepository::reorder(std::vector<ItemPtr> items) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->sortOrder = int64_t(i);
        auto stored = storeAndPush(items[i]);
        co_await stored;
    }
}

QCoro::Task<> MenuItemRepository::replaceFromCloud(std::vector<MenuItem> items, CloudListSource source) const {
    auto replaced = mirrored::replaceFromCloud(itemsBox(), std::move(items), source);
    co_await replaced;
}
