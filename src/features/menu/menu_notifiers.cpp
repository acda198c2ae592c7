#include "features/menu/menu_notifiers.h"

#include <memory>

namespace features::menu {

namespace {

template <typename T>
std::vector<T> valuesOf(const std::vector<std::shared_ptr<T>> &stored) {
    std::vector<T> out;
    out.reserve(stored.size());
    for (const auto &record : stored) out.push_back(*record);
    return out;
}

template <typename T>
std::vector<std::shared_ptr<T>> pointersOf(std::vector<T> records) {
    std::vector<std::shared_ptr<T>> out;
    out.reserve(records.size());
    for (T &record : records) out.push_back(std::make_shared<T>(std::move(record)));
    return out;
}

// The list as stored once `write` is done (a store error skips the reload and reaches the caller).
template <typename Notifier, typename Write>
QCoro::Task<> reloadAfter(Notifier &notifier, Write write) {
    co_await std::move(write);
    notifier.reload();
}

}  // namespace

MenuItemsNotifier::MenuItemsNotifier(MenuItemRepository repository)
    : StateNotifier(valuesOf(repository.getActive())), repository_(repository) {}

QCoro::Task<> MenuItemsNotifier::add(NewMenuItem fields) {
    auto saving = reloadAfter(*this, repository_.add(std::move(fields)));
    co_await saving;
}

QCoro::Task<> MenuItemsNotifier::update(MenuItem item) {
    auto saving = reloadAfter(*this, repository_.update(std::make_shared<MenuItem>(std::move(item))));
    co_await saving;
}

QCoro::Task<> MenuItemsNotifier::remove(QString itemId) {
    auto saving = reloadAfter(*this, repository_.remove(std::move(itemId)));
    co_await saving;
}

QCoro::Task<> MenuItemsNotifier::reorder(MenuItems items) {
    auto saving = reloadAfter(*this, repository_.reorder(pointersOf(std::move(items))));
    co_await saving;
}

const MenuItems &MenuItemsNotifier::reload() {
    setState(valuesOf(repository_.getActive()));
    return state();
}

CategoriesNotifier::CategoriesNotifier(CategoryRepository repository)
    : StateNotifier(valuesOf(repository.getActive())), repository_(repository) {}

QCoro::Task<> CategoriesNotifier::add(QString name, QString emoji, std::optional<QString> counter,
                                      QStringList instructions) {
    auto saving = reloadAfter(
        *this, repository_.add(std::move(name), std::move(emoji), std::move(counter), std::move(instructions)));
    co_await saving;
}

QCoro::Task<> CategoriesNotifier::update(Category category) {
    auto saving = reloadAfter(*this, repository_.update(std::make_shared<Category>(std::move(category))));
    co_await saving;
}

QCoro::Task<> CategoriesNotifier::remove(QString categoryId) {
    auto saving = reloadAfter(*this, repository_.remove(std::move(categoryId)));
    co_await saving;
}

QCoro::Task<> CategoriesNotifier::reorder(Categories categories) {
    auto saving = reloadAfter(*this, repository_.reorder(pointersOf(std::move(categories))));
    co_await saving;
}

const Categories &CategoriesNotifier::reload() {
    setState(valuesOf(repository_.getActive()));
    return state();
}

}  // namespace features::menu
