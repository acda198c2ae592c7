#pragma once

#include "core/database/repositories/cloud_mirrored_box.h"
#include "models/menu.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The fields of a new menu item; what is not given takes the item's defaults.
struct NewMenuItem {
    QString name{};
    double price = 0;
    QString categoryId{};
    bool isVeg = false;
    std::optional<QString> id{};  // none: a new random id
    std::optional<QString> nameAr{};
    std::optional<QString> shortCode{};
    std::optional<double> parcelPrice{};
    bool isPopular = false;
    bool isAvailable = true;
    std::optional<int64_t> stockCount{};  // none: stock not tracked
    QStringList mealTimes = MenuItem::defaultMealTimes();
    std::optional<QString> imagePath{};
    std::vector<MenuVariation> variations{};
    std::vector<AddOn> addOns{};
    bool isCombo = false;
    QStringList comboItemIds{};
    QStringList suggestedItemIds{};
    bool upsellEnabled = false;
    std::optional<QString> counter{};
    ChannelPrices channelPrice{};
};

// The one way the menu items on this device change: the box "menu_items", each item under its
// id, mirrored to the cloud collection of the same name. A write completes with its box write;
// the cloud push is started after it and never waited for. Holds no state.
class MenuItemRepository {
public:
    using ItemPtr = std::shared_ptr<MenuItem>;

    // Every stored item, active or not, in the box's key order.
    std::vector<ItemPtr> getAll() const;
    // Active items by sortOrder.
    std::vector<ItemPtr> getActive() const;
    // Active items of the category.
    int countByCategory(const QString &categoryId) const;

    // A new active item at sortOrder 0, stamped now; the stored instance.
    QCoro::Task<ItemPtr> add(NewMenuItem fields) const;
    // Stamps `updatedAt` on the given item itself, stores and pushes it.
    QCoro::Task<> update(ItemPtr item) const;
    QCoro::Task<> remove(QString itemId) const;
    // Each item's list position becomes its sortOrder, stored and pushed one after another.
    QCoro::Task<> reorder(std::vector<ItemPtr> items) const;
    QCoro::Task<> replaceFromCloud(std::vector<MenuItem> items, CloudListSource source) const;
};
