#include "features/waiter_tablet/widgets/pulse_halo.h"

#include <QHBoxLayout>
#include <QPainter>

namespace features::waiter_tablet {

PulseHalo::PulseHalo(QWidget *control, int margin, double radius, QWidget *parent)
    : QWidget(parent), margin_(margin), radius_(radius), color_(Qt::green) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(control);
}

void PulseHalo::setColor(const QColor &color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void PulseHalo::setPulse(int halfPeriodMs) {
    halfPeriodMs_ = halfPeriodMs;
    pulse_.set(halfPeriodMs > 0 && isVisible());
}

// A hidden halo leaves the clock, so a hidden cart bar keeps nothing ticking.
void PulseHalo::showEvent(QShowEvent *) { pulse_.set(halfPeriodMs_ > 0); }

void PulseHalo::hideEvent(QHideEvent *) { pulse_.set(false); }

void PulseHalo::paintEvent(QPaintEvent *) {
    const double grow = pulse_.growth(1.0, halfPeriodMs_);
    if (grow <= 0.01) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Rings from the control's edge outwards, fading, as far as the pulse has grown.
    const QRectF control = QRectF(rect()).adjusted(margin_, margin_, -margin_, -margin_);
    const int rings = 4;
    for (int i = rings; i >= 1; --i) {
        const double spread = margin_ * grow * i / rings;
        QColor c = color_;
        c.setAlphaF(float(0.22 * grow * (rings - i + 1) / rings));
        painter.setBrush(c);
        painter.drawRoundedRect(control.adjusted(-spread, -spread, spread, spread), radius_ + spread, radius_ + spread);
    }
}

}  // namespace features::waiter_tablet
