#pragma once

// The shown day's expenses as a list model, and the tile that paints each: the category's icon,
// the title, "<category> · <paid by> · <time>", the amount and the delete mark.

#include "core/database/repositories/expenses_repository.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace features::expenses {

class ExpenseListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { subtitleRole = Qt::UserRole + 1, amountRole, iconRole };

    using QAbstractListModel::QAbstractListModel;
    void setExpenses(ExpensesRepository::Expenses expenses);
    const ExpensesRepository::Expenses &expenses() const { return expenses_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    ExpensesRepository::Expenses expenses_;
};

class ExpenseTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 84;  // a 76-high tile and the gap under it
    using QStyledItemDelegate::QStyledItemDelegate;
    // Where the delete mark of the tile in `row` is drawn.
    static QRect deleteArea(const QRect &row);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

}  // namespace features::expenses
