/*
 * Lays cards out in equal columns, as many as the width allows. New cards and a resize that
 * changes the column count both lead to place(), which fills the grid again from the stored list.
 */
#include "features/delivery/widgets/order_columns.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

namespace features::delivery {

namespace {

constexpr int kSpacing = 10;

}  // namespace

OrderColumns::OrderColumns(QWidget *parent) : QWidget(parent), grid_(new QGridLayout(this)) {
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(kSpacing);
}

// n cards need n - 1 gaps, hence the spacing added to the width. With a minimum of 300 and gaps of
// 10, 610 gives 620 / 310 = 2 columns, 609 gives 1.
int OrderColumns::columnsFor(int width, int spacing) {
    return std::max(1, (width + spacing) / (kMinCardWidth + spacing));
}

// Returns the cards no longer listed; they leave the grid but are not deleted or hidden here.
QList<QWidget *> OrderColumns::setCards(const QList<QWidget *> &cards) {
    QList<QWidget *> out;
    for (QWidget *card : std::as_const(cards_))
        if (!cards.contains(card)) out.append(card);
    for (QWidget *card : std::as_const(out)) grid_->removeWidget(card);
    cards_ = cards;
    place();
    return out;
}

void OrderColumns::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (columnsFor(event->size().width(), kSpacing) != columns_) place();
}

void OrderColumns::place() {
    columns_ = columnsFor(width(), kSpacing);
    for (QWidget *card : std::as_const(cards_)) grid_->removeWidget(card);
    // A grid keeps its old rows and columns, so stretches from a wider layout must be cleared.
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
    for (int r = 0; r < grid_->rowCount(); ++r) grid_->setRowStretch(r, 0);
    for (int i = 0; i < cards_.size(); ++i) {
        grid_->addWidget(cards_[i], i / columns_, i % columns_, Qt::AlignTop);
        cards_[i]->show();
    }
    for (int c = 0; c < columns_; ++c) grid_->setColumnStretch(c, 1);
    // What is left below the last row stays empty rather than stretching the cards.
    grid_->setRowStretch((int(cards_.size()) + columns_ - 1) / columns_, 1);
}

}  // namespace features::delivery
