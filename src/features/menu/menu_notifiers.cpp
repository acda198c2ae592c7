/*
 * Holds the active items and categories in memory and keeps them in step with their repositories.
 * Each write hands the repository's task to reloadAfter, which awaits it and then reads the whole
 * active list again, so a write that throws leaves the state untouched. The state holds plain
 * values while the repositories deal in shared pointers, and two helpers convert between them.
 */
#include "features/menu/menu_notifiers.h"

#include <memory>

namespace features::menu {

namespace {

// Copies each record, so later changes to the stored objects do not reach the state. Null entries
// are not allowed.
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

}  // namespace

// The base is built before the member repository_, so the first list has to be read from the
// parameter.
template <typename Record, typename Repository>
ActiveRecordsNotifier<Record, Repository>::ActiveRecordsNotifier(Repository repository)
    : state::StateNotifier<std::vector<Record>>(valuesOf(repository.getActive())), repository_(repository) {}

template <typename Record, typename Repository>
QCoro::Task<> ActiveRecordsNotifier<Record, Repository>::update(Record record) {
    auto saving = reloadAfter(repository_.update(std::make_shared<Record>(std::move(record))));
    co_await saving;
}

template <typename Record, typename Repository>
QCoro::Task<> ActiveRecordsNotifier<Record, Repository>::remove(QString id) {
    auto saving = reloadAfter(repository_.remove(std::move(id)));
    co_await saving;
}

template <typename Record, typename Repository>
QCoro::Task<> ActiveRecordsNotifier<Record, Repository>::reorder(std::vector<Record> records) {
    auto saving = reloadAfter(repository_.reorder(pointersOf(std::move(records))));
    co_await saving;
}

// The reference points at the notifier's own state, which the next reload replaces.
template <typename Record, typename Repository>
const std::vector<Record> &ActiveRecordsNotifier<Record, Repository>::reload() {
    this->setState(valuesOf(repository_.getActive()));
    return this->state();
}

// The template's methods are defined in this source file, so other files can link only against the
// pairs instantiated here; a new record type needs its own line.
template class ActiveRecordsNotifier<MenuItem, MenuItemRepository>;
template class ActiveRecordsNotifier<Category, CategoryRepository>;

QCoro::Task<> MenuItemsNotifier::add(NewMenuItem fields) {
    auto saving = reloadAfter(repository_.add(std::move(fields)));
    co_await saving;
}

QCoro::Task<> CategoriesNotifier::add(QString name, QString emoji, std::optional<QString> counter,
                                      QStringList instructions) {
    auto saving =
        reloadAfter(repository_.add(std::move(name), std::move(emoji), std::move(counter), std::move(instructions)));
    co_await saving;
}

}  // namespace features::menu
