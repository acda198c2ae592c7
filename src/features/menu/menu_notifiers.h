#pragma once

#include "core/database/repositories/category_repository.h"
#include "core/database/repositories/menu_item_repository.h"
#include "core/state/state_notifier.h"
#include "models/menu.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace features::menu {

using MenuItems = std::vector<MenuItem>;
using Categories = std::vector<Category>;

// The active menu items by sortOrder, replaced whole on every change. Every write completes
// after the reload that follows it; a store error reaches the caller and skips the reload.
class MenuItemsNotifier final : public state::StateNotifier<MenuItems> {
public:
    explicit MenuItemsNotifier(MenuItemRepository repository);

    QCoro::Task<> add(NewMenuItem fields);
    // Stores the complete record (stamped now) in place of the stored one.
    QCoro::Task<> update(MenuItem item);
    QCoro::Task<> remove(QString itemId);
    // The whole active list in the wanted order; positions become sortOrders.
    QCoro::Task<> reorder(MenuItems items);
    const MenuItems &reload();

private:
    MenuItemRepository repository_;
};

// The active categories by sortOrder, with the same rules as the items.
class CategoriesNotifier final : public state::StateNotifier<Categories> {
public:
    explicit CategoriesNotifier(CategoryRepository repository);

    QCoro::Task<> add(QString name, QString emoji, std::optional<QString> counter = std::nullopt,
                      QStringList instructions = {});
    QCoro::Task<> update(Category category);
    // Deactivates the category's items as well; the caller reloads the items afterwards.
    QCoro::Task<> remove(QString categoryId);
    QCoro::Task<> reorder(Categories categories);
    const Categories &reload();

private:
    CategoryRepository repository_;
};

}  // namespace features::menu
