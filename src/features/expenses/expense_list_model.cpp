/*
 * Supplies a flat list of expenses to a view and paints each as a tile. setExpenses swaps the
 * whole list, data turns a row into ready-made texts and an icon glyph by role, and the delegate's
 * paint reads only those roles and never the Expense itself. sizeHint, deleteArea and paint share
 * one fixed geometry, so a change to the tile's height has to be made in all of them.
 */
#include "features/expenses/expense_list_model.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"
#include "core/widgets/price_text.h"
#include "features/expenses/expense_category_icon.h"
#include "features/expenses/expenses_model.h"

#include <QPainter>

namespace features::expenses {

// The swap sits between the two reset calls, so attached views drop their old rows and read the
// list again.
void ExpenseListModel::setExpenses(ExpensesRepository::Expenses expenses) {
    beginResetModel();
    expenses_ = std::move(expenses);
    endResetModel();
}

int ExpenseListModel::rowCount(const QModelIndex &parent) const {
    // A flat list has rows only under the invalid root index; an item has no children.
    return parent.isValid() ? 0 : int(expenses_.size());
}

QVariant ExpenseListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(expenses_.size())) return {};
    const Expense &e = *expenses_[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return e.title;
        case subtitleRole:
            return expenseSubtitle(e);
        case amountRole:
            return PriceText::format(e.amount);
        case iconRole:
            return Icon::glyph(expenseCategoryIcon(e.category));
        default:
            return {};
    }
}

// For a row at 0, 0 that is 360 wide, right() is 359, so the square covers x 303 to 346 and y 32
// to 75, which ends level with the 76-high tile and stays clear of the gap.
QRect ExpenseTileDelegate::deleteArea(const QRect &row) {
    return QRect(row.right() - 56, row.top() + 32, 44, 44);
}

QSize ExpenseTileDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return QSize(option.rect.width(), kRowHeight);
}

void ExpenseTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the one-pixel border on pixel centres, which keeps it sharp under
    // antialiasing. The bottom also gives up 84 - 76 = 8 pixels for the gap.
    const QRectF tile = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -(kRowHeight - 76) - 0.5);
    painter->setPen(QPen(AppColors::surfaceBorder(), 1));
    painter->setBrush(AppColors::surface());
    painter->drawRoundedRect(tile, 16, 16);

    const QRectF icon(tile.left() + 12, tile.top() + 16, 44, 44);
    painter->setPen(Qt::NoPen);
    QColor tint = AppColors::orange();
    tint.setAlpha(30);
    painter->setBrush(tint);
    painter->drawRoundedRect(icon, 12, 12);
    painter->setPen(AppColors::orange());
    painter->setFont(Icon::font(24));
    painter->drawText(icon, Qt::AlignCenter, index.data(ExpenseListModel::iconRole).toString());

    const QString amount = index.data(ExpenseListModel::amountRole).toString();
    const QFont money = AppTypography::priceSmall().font();
    const double amountWidth = QFontMetricsF(money).horizontalAdvance(amount);
    const double textLeft = icon.right() + 12;
    // The title and subtitle get what the amount leaves. In a 360-wide row with an amount 60 wide:
    // 359.5 - 20 - 60 - 12 - 68.5 = 199. A very long amount would make this negative, hence the
    // floor of 0.
    const double textWidth = std::max(0.0, tile.right() - 20 - amountWidth - 12 - textLeft);
    const QFont titleFont = AppTypography::bodyLarge().font();
    painter->setPen(AppColors::textPrimary());
    painter->setFont(titleFont);
    painter->drawText(QRectF(textLeft, tile.top() + 14, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(titleFont).elidedText(index.data().toString(), Qt::ElideRight, textWidth));
    const QFont small = AppTypography::bodySmall().font();
    painter->setFont(small);
    painter->setPen(AppColors::textSecondary());
    painter->drawText(QRectF(textLeft, tile.top() + 42, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetricsF(small).elidedText(index.data(ExpenseListModel::subtitleRole).toString(),
                                                      Qt::ElideRight, textWidth));

    painter->setFont(money);
    painter->setPen(AppColors::textPrimary());
    painter->drawText(QRectF(tile.right() - 12 - amountWidth, tile.top() + 10, amountWidth, 24),
                      Qt::AlignRight | Qt::AlignVCenter, amount);
    painter->setFont(Icon::font(22));
    painter->setPen(AppColors::textSecondary());
    painter->drawText(deleteArea(option.rect), Qt::AlignCenter, Icon::glyph(Icon::deleteOutline));
    painter->restore();
}

}  // namespace features::expenses
