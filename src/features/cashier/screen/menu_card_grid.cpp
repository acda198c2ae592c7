/*
 * Turns mouse input on the card grid into taps and reorders, and sizes the cells. A left press
 * starts the lift timer; a release before it fires is a tap, while the timer firing starts a drag
 * that carries the row as text. The drop handlers accept drags from this same grid and hand both
 * rows out as a signal, leaving the model untouched. The lifted and target rows go to the
 * delegate, which draws them.
 */
#include "features/cashier/screen/menu_card_grid.h"

#include "core/sound/haptics.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/cashier/screen/menu_card_delegate.h"
#include "features/cashier/screen/menu_card_list_model.h"
#include "features/cashier/screen/menu_grid_model.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

namespace features::cashier {

namespace {
const QString kMime = QStringLiteral("application/x-zerbano-cashier-card");

// Gives -1 for another format or a text that is no number; row 0 is a real card, so callers test
// for below 0.
int rowOfDrag(const QMimeData *data) {
    if (!data || !data->hasFormat(kMime)) return -1;
    bool ok = false;
    const int row = data->data(kMime).toInt(&ok);
    return ok ? row : -1;
}
}  // namespace

MenuCardGrid::MenuCardGrid(MenuCardDelegate *delegate, bool tablet, QWidget *parent)
    : QListView(parent), delegate_(delegate), liftTimer_(new QTimer(this)), tablet_(tablet) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(60);
    setSpacing(0);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(delegate_);
    setAcceptDrops(true);
    // setMovement(Static) above turns drops off on the viewport, so this has to come after it.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    liftTimer_->setSingleShot(true);
    liftTimer_->setInterval(kLiftMs);
    connect(liftTimer_, &QTimer::timeout, this, &MenuCardGrid::lift);
}

void MenuCardGrid::resizeEvent(QResizeEvent *event) {
    QListView::resizeEvent(event);
    layoutCards();
}

void MenuCardGrid::layoutCards() {
    // The view lays its items out as if a vertical scroll bar could appear: keep that room free
    // while the bar is hidden, or the last column wraps.
    int available = viewport()->width();
    if (!verticalScrollBar()->isVisible())
        available -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    if (available <= 0) return;
    const int columns = gridColumns(available, tablet_);
    // Each card owns one cell of a fixed grid, so the columns fill the width exactly; the delegate
    // draws the card inset by half the gap on every side.
    const int cell = std::max(60, available / columns);
    // On a phone, 500 pixels give 4 columns, a cell of 125 and a card 117 wide; 117 / 0.72 is cut
    // to 162, and the gap makes the cell 170 high.
    const int cardWidth = cell - kGap;
    const QSize size(cell, int(cardWidth / kAspect) + kGap);
    // A resize that keeps the cell skips the relayout. The first call cannot match the delegate's
    // starting 120 by 166, since a cell 120 wide comes out 163 high.
    if (size == delegate_->cardSize()) return;
    delegate_->setCardSize(size);
    setGridSize(size);
    doItemsLayout();
}

// The base class is not called, so the view starts no selection or drag of its own. A press on
// empty space stores -1, which the later handlers take as nothing pressed.
void MenuCardGrid::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    pressedRow_ = index.isValid() ? index.row() : -1;
    pressAt_ = event->position().toPoint();
    if (pressedRow_ >= 0) liftTimer_->start();
}

// Twice the drag distance leaves room for a shaky finger: with a distance of 10, moving 12 across
// and 9 down makes 21 and cancels both the tap and the lift.
void MenuCardGrid::mouseMoveEvent(QMouseEvent *event) {
    // Moving before the card lifts scrolls nothing and cancels the tap.
    if (pressedRow_ >= 0 &&
        (event->position().toPoint() - pressAt_).manhattanLength() > QApplication::startDragDistance() * 2) {
        liftTimer_->stop();
        pressedRow_ = -1;
    }
}

// An active timer means the hold was shorter than kLiftMs, so it is read before the stop. Letting
// go over another card gives no tap.
void MenuCardGrid::mouseReleaseEvent(QMouseEvent *event) {
    const bool wasPressed = liftTimer_->isActive();
    liftTimer_->stop();
    const int row = pressedRow_;
    pressedRow_ = -1;
    if (!wasPressed || row < 0 || event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() == row) emit cardTapped(row);
}

void MenuCardGrid::lift() {
    const auto *cards = qobject_cast<const MenuCardListModel *>(model());
    const int row = pressedRow_;
    // Cleared now because the drag takes over the mouse and the release may not arrive here. The
    // model may have changed during the hold, hence the range check below.
    pressedRow_ = -1;
    if (!cards || row < 0 || row >= cards->count()) return;
    const MenuCard &card = cards->card(row);

    // The floating copy: the emoji and the name, 120 by 150, slightly transparent.
    QPixmap pixmap(120, 150);
    pixmap.fill(Qt::transparent);
    {
        // The painter has to end before the pixmap is handed to the drag, hence the inner block.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(0.9);
        p.setPen(QPen(AppColors::neonGreen(), 2));
        p.setBrush(AppColors::background());
        p.drawRoundedRect(QRectF(1, 1, 118, 148), 14, 14);
        const QImage &emoji = delegate_->emojiImage(card.emoji, 30);
        p.drawImage(QPoint(60 - emoji.width() / 2, 50 - emoji.height() / 2), emoji);
        QFont font = AppTypography::bodySmall().font();
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(AppColors::textPrimary());
        p.drawText(QRect(8, 96, 104, 48), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, card.item.name);
    }
    auto *data = new QMimeData;
    data->setData(kMime, QByteArray::number(row));
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(pixmap);
    drag->setHotSpot(QPoint(60, 75));
    liftedRow_ = row;
    delegate_->setLiftedRow(row);
    viewport()->update();
    // Returns only once the drag has ended, so the placeholder is requested before it, and
    // dropEvent with its signal runs inside it. The card reference must not be used after this, as
    // the model may have been reset.
    drag->exec(Qt::MoveAction);
    liftedRow_ = -1;
    delegate_->setLiftedRow(-1);
    setDropRow(-1);
    viewport()->update();
}

void MenuCardGrid::setDropRow(int row) {
    delegate_->setDropRow(row);
    viewport()->update();
}

void MenuCardGrid::dragEnterEvent(QDragEnterEvent *event) {
    if (event->source() == this && rowOfDrag(event->mimeData()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void MenuCardGrid::dragMoveEvent(QDragMoveEvent *event) {
    const int from = rowOfDrag(event->mimeData());
    const QModelIndex target = indexAt(event->position().toPoint());
    if (event->source() != this || from < 0 || !target.isValid() || target.row() == from) {
        setDropRow(-1);
        event->ignore();
        return;
    }
    setDropRow(target.row());
    event->acceptProposedAction();
}

void MenuCardGrid::dragLeaveEvent(QDragLeaveEvent *event) {
    setDropRow(-1);
    QListView::dragLeaveEvent(event);
}

// The outline is cleared before the signal, whose receiver may reorder the items and make both
// rows stale.
void MenuCardGrid::dropEvent(QDropEvent *event) {
    const int from = rowOfDrag(event->mimeData());
    const QModelIndex target = indexAt(event->position().toPoint());
    setDropRow(-1);
    if (event->source() != this || from < 0 || !target.isValid() || target.row() == from) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    haptics::mediumImpact();
    emit reorderRequested(from, target.row());
}

}  // namespace features::cashier
