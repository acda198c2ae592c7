/*
 * Places a sheet along the window's bottom edge and lets its handle drag it down. placeSurface()
 * derives the position from the window size and dragOffset_; the event filter on the handle area
 * changes that offset and places the sheet again. The functions at the end push the sheet onto the
 * overlay host and pass on the route's result.
 */
#include "core/widgets/bottom_sheet.h"

#include "core/widgets/overlay_host.h"

#include <QFrame>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
constexpr int kCloseDrag = 80;  // a drag down this far closes a dismissible sheet
}

BottomSheet::BottomSheet(QWidget *content, SheetOptions options, QWidget *parent)
    : ModalRoute(options.dismissible, parent), content_(content), handle_(new QFrame), options_(options) {
    surface_->setObjectName(QStringLiteral("sheetSurface"));
    auto *column = new QVBoxLayout(surface_);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(8);
    handle_->setObjectName(QStringLiteral("sheetHandle"));
    auto *handleArea = new QWidget(surface_);
    handleArea->setObjectName(QStringLiteral("sheet.handle"));
    handleArea->setCursor(Qt::OpenHandCursor);
    auto *handleRow = new QHBoxLayout(handleArea);
    handleRow->setContentsMargins(0, 0, 0, 6);
    handleRow->addWidget(handle_, 0, Qt::AlignHCenter);
    handleArea->installEventFilter(this);
    column->addWidget(handleArea);
    if (content_) column->addWidget(content_, 1);
}

void BottomSheet::placeSurface() {
    // The clamp keeps the sheet within the window for a share below 0 or above 1. In a window 800
    // high a share of 0.5 puts the top at 400, and a drag of 30 moves it to 430.
    const int height = std::clamp(int(this->height() * options_.heightShare), 0, this->height());
    const int width = options_.maxWidth > 0 ? std::min(this->width(), options_.maxWidth) : this->width();
    surface_->setGeometry((this->width() - width) / 2, this->height() - height + dragOffset_, width, height);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event) {
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Measured on the screen, because the handle moves with the sheet and a position relative
        // to it would shift during the drag.
        dragStartY_ = int(mouse->globalPosition().y());
        return true;
    case QEvent::MouseMove:
        if (dragStartY_ >= 0 && isDismissible()) {
            // An upward drag counts as 0, so the sheet never rises off the bottom edge.
            dragOffset_ = std::max(0, int(mouse->globalPosition().y()) - dragStartY_);
            placeSurface();
        }
        return true;
    case QEvent::MouseButtonRelease: {
        // Decided before the offset is reset. A drag of 79 springs back, one of 80 closes.
        const bool closeIt = isDismissible() && dragOffset_ >= kCloseDrag;
        dragStartY_ = -1;
        dragOffset_ = 0;
        placeSurface();
        if (closeIt) close();
        return true;
    }
    default:
        return ModalRoute::eventFilter(watched, event);
    }
}

BottomSheet *openBottomSheet(QWidget *from, QWidget *content, SheetOptions options) {
    auto *sheet = new BottomSheet(content, options);
    sheet->setObjectName(QStringLiteral("bottomSheet"));
    OverlayHost::of(from)->push(sheet);
    return sheet;
}

QCoro::Task<QVariant> answerOf(Route *route) {
    co_return co_await route->result();
}

QCoro::Task<QVariant> showBottomSheet(QWidget *from, QWidget *content, SheetOptions options) {
    // The sheet is already open when answerOf() starts waiting for it.
    return answerOf(openBottomSheet(from, content, options));
}
