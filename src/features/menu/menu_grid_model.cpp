/*
 * Turns menu items into finished card data at each reset, so that painting only has to read it.
 * The items and cards are filled together and share the row number, which the lookups by row
 * depend on.
 */
#include "features/menu/menu_grid_model.h"

namespace features::menu {

MenuGridModel::MenuGridModel(QObject *parent) : QAbstractListModel(parent) {}

void MenuGridModel::setItems(const std::vector<MenuItem> &items, const std::vector<Category> &categories,
                             const std::function<QString(double)> &priceText,
                             const std::function<bool(const QString &)> &exists) {
    beginResetModel();
    items_ = items;
    cards_.clear();
    cards_.reserve(items_.size());
    for (const MenuItem &item : items_)
        cards_.push_back(menuCardModel(item, categoryOf(item, categories), priceText(item.price), exists));
    endResetModel();
}

int MenuGridModel::rowCount(const QModelIndex &parent) const {
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(cards_.size());
}

QVariant MenuGridModel::data(const QModelIndex &index, int role) const {
    // The vector access below is unchecked, so this test has to come first.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const MenuCardModel &c = cards_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return c.name;
    case Qt::ToolTipRole: return c.name;
    case ItemIdRole: return items_[std::size_t(index.row())].id;
    default: return {};
    }
}

}  // namespace features::menu
