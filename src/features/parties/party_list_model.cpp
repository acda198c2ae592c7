/*
 * Turns the parties of a segment into painted tiles, without a widget for each row. The view asks
 * the delegate to paint a row, the delegate asks the model for that row's tile, and the model
 * works it out from the party and the current region. The row rectangle and list setup are free
 * functions that other painted lists can share, as the ledger's history does with the setup.
 */
#include "features/parties/party_list_model.h"

#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace features::parties {

PartyTileView PartyListModel::tile(int row) const {
    return partyTile(*this->row(row), region());
}

QString PartyListModel::partyId(int row) const {
    return this->row(row)->id;
}

QVariant PartyListModel::data(const QModelIndex &index, int role) const {
    // An index past the last row gives an empty value, so `tile` and `partyId` are called only
    // with rows that exist.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        const PartyTileView t = tile(index.row());
        return t.name + QStringLiteral(" · ") + t.amount + QStringLiteral(" · ") + t.label;
    }
    if (role == partyIdRole) return partyId(index.row());
    return {};
}

QRect rowRect(const QStyleOptionViewItem &option) {
    QRect rect = option.rect;
    // The width runs from the row's left edge to the viewport's right edge: with a viewport of 360
    // and a left of 0 it is 360. An option without an item view keeps its own rectangle.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        rect.setWidth(view->viewport()->width() - rect.left());
    return rect;
}

void setUpRowList(QAbstractItemView *list) {
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMouseTracking(true);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    list->viewport()->setAutoFillBackground(false);
}

void PartyTileDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto *model = qobject_cast<const PartyListModel *>(index.model());
    // The tile comes from PartyListModel itself, so behind a proxy model the cast fails and
    // nothing is drawn.
    if (!model) return;
    const PartyTileView t = model->tile(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Takes 4 off the top and bottom: a row of 76 gives a card of 68, and neighbouring cards stand
    // 8 apart.
    const QRectF card = QRectF(rowRect(option)).adjusted(0, 4, -2, -4);
    QPainterPath path;
    path.addRoundedRect(card, 14, 14);
    p->fillPath(path, option.state & QStyle::State_MouseOver ? AppColors::surfaceLight() : AppColors::surface());
    p->setPen(QPen(AppColors::surfaceBorder(), 1));
    p->drawPath(path);

    const QRectF badge(card.left() + 14, card.center().y() - 21, 42, 42);
    QColor tint = t.color;
    tint.setAlphaF(0.12);
    p->setPen(Qt::NoPen);
    p->setBrush(tint);
    p->drawEllipse(badge);
    p->setPen(t.color);
    p->setFont(AppTypography::headingSmall().font());
    p->drawText(badge, Qt::AlignCenter, t.badge);

    // The balance column first, so the name takes what is left.
    const QFont amountFont = AppTypography::priceSmall().font();
    const QFont labelFont = AppTypography::bodySmall().font();
    const int rightWidth = std::max(QFontMetrics(amountFont).horizontalAdvance(t.amount),
                                    QFontMetrics(labelFont).horizontalAdvance(t.label));
    const QRectF right(card.right() - 14 - rightWidth, card.top() + 10, rightWidth, card.height() - 20);
    // The pen still has the tile's colour from the badge letter, so the amount and its label are
    // drawn in it too.
    p->setFont(amountFont);
    p->drawText(right, Qt::AlignRight | Qt::AlignTop, t.amount);
    p->setFont(labelFont);
    p->drawText(right, Qt::AlignRight | Qt::AlignBottom, t.label);

    // Leaves 12 on both sides of the text. With a card from 0 to 358 and a balance 80 wide, the
    // balance starts at 264 and the badge ends at 56, so the text runs from 68 to 252, which is
    // 184 wide.
    const QRectF text(badge.right() + 12, card.top() + 10, right.left() - badge.right() - 24, card.height() - 20);
    const QFont nameFont = AppTypography::bodyLarge().font();
    p->setFont(nameFont);
    p->setPen(AppColors::textPrimary());
    const QString name = QFontMetrics(nameFont).elidedText(t.name, Qt::ElideRight, int(text.width()));
    p->drawText(text, Qt::AlignLeft | (t.phone.isEmpty() ? Qt::AlignVCenter : Qt::AlignTop), name);
    if (!t.phone.isEmpty()) {
        p->setFont(labelFont);
        p->setPen(AppColors::textSecondary());
        p->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                    QFontMetrics(labelFont).elidedText(t.phone, Qt::ElideRight, int(text.width())));
    }
    p->restore();
}

QSize PartyTileDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
    // A width of 1 never asks for sideways room; `paint` takes the real width from `rowRect`.
    return QSize(1, 76);
}

}  // namespace features::parties
