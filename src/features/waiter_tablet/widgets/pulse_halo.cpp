/*
 * Paints glows and dots that breathe in time with the shared pulse clock. A PulseHalo wraps one
 * control in a layout whose margins leave room for the glow, and its paintEvent fills that room
 * with fading rings. PulsingDots paints three dots itself, each reading the same wave at a shifted
 * time. Both turn their Pulse on when shown and off when hidden, so a period given to a hidden
 * halo is stored and takes effect in showEvent.
 */
#include "features/waiter_tablet/widgets/pulse_halo.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace features::waiter_tablet {

namespace {

constexpr int kDotHalfPeriodMs = 900;

}  // namespace

PulseHalo::PulseHalo(QWidget *control, int margin, double radius, QWidget *parent)
    : QWidget(parent), control_(control), margin_(margin), radius_(radius), color_(Qt::green) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(control);
}

void PulseHalo::setColor(const QColor &color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void PulseHalo::setDotColor(const QColor &color) {
    // The corner radius comes from the control's height at this moment, so the control needs its
    // final size first: a height of 8 gives 4 px.
    control_->setStyleSheet(
        QStringLiteral("background:%1;border-radius:%2px;").arg(color.name()).arg(control_->height() / 2));
    setColor(color);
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
        // The widest ring is painted first and the fills add up towards the control. With a margin
        // of 4 and grow at 1, the spreads are 4, 3, 2, 1 and the alphas 0.055, 0.11, 0.165, 0.22.
        const double spread = margin_ * grow * i / rings;
        QColor c = color_;
        c.setAlphaF(float(0.22 * grow * (rings - i + 1) / rings));
        painter.setBrush(c);
        painter.drawRoundedRect(control.adjusted(-spread, -spread, spread, spread), radius_ + spread, radius_ + spread);
    }
}

PulseHalo *pulsingDot(const QColor &color, int diameter, QWidget *parent) {
    auto *dot = new QWidget;
    dot->setFixedSize(diameter, diameter);
    // The margin never drops below 3 px: a diameter of 8 gives 4, while a diameter of 4 gives 3
    // instead of 2.
    auto *halo = new PulseHalo(dot, std::max(3, diameter / 2), diameter / 2.0, parent);
    halo->setDotColor(color);
    halo->setPulse(kDotHalfPeriodMs);
    return halo;
}

PulsingDots::PulsingDots(const QColor &color, QWidget *parent) : QWidget(parent), color_(color) {
    setFixedSize(26, 10);
}

void PulsingDots::showEvent(QShowEvent *) { pulse_.set(true); }

void PulsingDots::hideEvent(QHideEvent *) { pulse_.set(false); }

void PulsingDots::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qint64 now = PulseClock::instance().elapsedMs();
    for (int i = 0; i < 3; ++i) {
        // Each dot lights up one step after the one before it: a wave of three steps each way.
        QColor c = color_;
        c.setAlphaF(float(0.25 + 0.75 * PulseClock::wave(now - i * kStepMs, 3 * kStepMs)));
        painter.setBrush(c);
        // The dots start at x 1, 10 and 19, so the last one ends at 25, inside the fixed width of
        // 26.
        painter.drawEllipse(QRectF(1 + i * 9, 2, 6, 6));
    }
}

}  // namespace features::waiter_tablet
