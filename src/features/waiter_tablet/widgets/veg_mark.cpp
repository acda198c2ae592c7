/*
 * Draws an outlined square around a filled dot, either with a caller's painter or as a small
 * widget that ignores the mouse.
 */
#include "features/waiter_tablet/widgets/veg_mark.h"

#include "core/theme/app_colors.h"

#include <QPainter>

namespace features::waiter_tablet {

void paintVegMark(QPainter &painter, const QRectF &box, bool veg) {
    const QColor mark = veg ? AppColors::veg() : AppColors::error();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(mark, 1.5));
    painter.drawRoundedRect(box, 3, 3);
    painter.setBrush(mark);
    painter.setPen(Qt::NoPen);
    // These are radii, so a 12 px box gets a dot 6 px across.
    painter.drawEllipse(box.center(), box.width() / 4, box.height() / 4);
    painter.restore();
}

VegMark::VegMark(QWidget *parent) : QWidget(parent) {
    setFixedSize(14, 14);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VegMark::setVeg(bool veg) {
    if (veg == veg_) return;
    veg_ = veg;
    update();
}

void VegMark::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Half of the 1.5 px outline falls outside the box; the 1 px inset keeps that 0.75 px from
    // being cut off.
    paintVegMark(painter, QRectF(rect()).adjusted(1, 1, -1, -1), veg_);
}

}  // namespace features::waiter_tablet
