/*
 * Centres a column of limited width between two stretches, either inside a scroll area or in a
 * plain strip. The margins belong to the outer row and the width limit to the column's widget, so
 * each can be changed without touching the other.
 */
#include "core/widgets/scroll_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ScrollPage::ScrollPage(QWidget *parent, int maxWidth)
    : QScrollArea(parent), holder_(new PlainBox), column_(new QVBoxLayout(holder_)) {
    // Lets the content follow the viewport's width; at a fixed size it could be cut off, with no
    // horizontal bar to reach the rest.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new PlainBox;
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(16, 12, 16, 16);
    centre->setSpacing(0);
    holder_->setMaximumWidth(maxWidth);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    // The stretches share what the capped column leaves, so it stands in the middle.
    centre->addStretch(0);
    // The column's factor of 1 against 0 lets it grow first, up to its limit: in 1000 pixels, 968
    // remain inside the margins, a limit of 760 leaves 208, and each side gets 104.
    centre->addWidget(holder_, 1);
    centre->addStretch(0);
    setWidget(content);
}

void ScrollPage::setPageMargins(const QMargins &margins) {
    // Relies on widget() still being the content box made in the constructor; its layout is the
    // outer row, not column().
    widget()->layout()->setContentsMargins(margins);
}

void ScrollPage::setColumnWidth(int maxWidth) {
    holder_->setMaximumWidth(maxWidth);
}

// The strip is returned without a parent, so the caller has to place it. It becomes the parent of
// inner, whose own maximum width is overwritten.
QWidget *inPageColumn(QWidget *inner, const QMargins &margins, int maxWidth) {
    auto *strip = new PlainBox;
    auto *centre = new QHBoxLayout(strip);
    centre->setContentsMargins(margins);
    centre->setSpacing(0);
    inner->setMaximumWidth(maxWidth);
    centre->addStretch(0);
    centre->addWidget(inner, 1);
    centre->addStretch(0);
    return strip;
}
