#pragma once

#include "core/database/repositories/category_repository.h"
#include "core/database/repositories/menu_item_repository.h"
#include "core/state/state_notifier.h"
#include "models/menu.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace features::menu {

using MenuItems = std::vector<MenuItem>;
using Categories = std::vector<Category>;

// The active records of `Repository` by sortOrder, replaced whole on every change. Every write
// completes after the reload that follows it; a store error reaches the caller and skips the reload.
template <typename Record, typename Repository>
class ActiveRecordsNotifier : public state::StateNotifier<std::vector<Record>> {
public:
    explicit ActiveRecordsNotifier(Repository repository);

    // Stores the complete record (stamped now) in place of the stored one.
    QCoro::Task<> update(Record record);
    QCoro::Task<> remove(QString id);
    // The whole active list in the wanted order; positions become sortOrders.
    QCoro::Task<> reorder(std::vector<Record> records);
    const std::vector<Record> &reload();

protected:
    // `write` done, the list as stored.
    template <typename Write>
    QCoro::Task<> reloadAfter(Write write) {
        co_await std::move(write);
        reload();
    }

    Repository repository_;
};

// The active menu items.
class MenuItemsNotifier final : public ActiveRecordsNotifier<MenuItem, MenuItemRepository> {
public:
    using ActiveRecordsNotifier::ActiveRecordsNotifier;

    QCoro::Task<> add(NewMenuItem fields);
};

// The active categories; removing one deactivates its items as well, which the caller reloads
// afterwards.
class CategoriesNotifier final : public ActiveRecordsNotifier<Category, CategoryRepository> {
public:
    using ActiveRecordsNotifier::ActiveRecordsNotifier;

    QCoro::Task<> add(QString name, QString emoji, std::optional<QString> counter = std::nullopt,
                      QStringList instructions = {});
};

}  // namespace features::menu
