#pragma once

#include "features/menu/menu_screen_model.h"

#include <QAbstractListModel>

#include <functional>
#include <vector>

namespace features::menu {

// The cards of the menu grid, one row per shown item, in the menu's order.
class MenuGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ItemIdRole = Qt::UserRole + 1 };

    explicit MenuGridModel(QObject *parent = nullptr);

    // Replaces every card: the shown items, the active categories, the price text of an
    // amount and whether a local file exists.
    void setItems(const std::vector<MenuItem> &items, const std::vector<Category> &categories,
                  const std::function<QString(double)> &priceText,
                  const std::function<bool(const QString &)> &exists);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const MenuCardModel &card(int row) const { return cards_.at(std::size_t(row)); }
    const MenuItem &item(int row) const { return items_.at(std::size_t(row)); }

private:
    std::vector<MenuItem> items_;
    std::vector<MenuCardModel> cards_;
};

}  // namespace features::menu
