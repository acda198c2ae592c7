/*
 * Draws a three-quarter arc whose start angle is driven by an endless animation. The animation
 * runs only between a show and a hide event, and each of its values is stored in angle_ and
 * followed by a repaint. One flag shared by all spinners decides at show time whether the
 * animation starts.
 */
#include "core/widgets/spinner.h"

#include "core/theme/app_colors.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

bool g_turning = true;

}  // namespace

void Spinner::setTurning(bool on) {
    // Read only in showEvent, so it takes effect for spinners shown afterwards.
    g_turning = on;
}

Spinner::Spinner(int side, QWidget *parent)
    : QWidget(parent), turn_(new QVariantAnimation(this)), color_(AppColors::neonGreen()) {
    setFixedSize(side, side);
    turn_->setStartValue(0);
    // 360 looks the same as 0, so the loop has no visible seam.
    turn_->setEndValue(360);
    turn_->setDuration(900);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        angle_ = v.toInt();
        update();
    });
}

void Spinner::setColor(const QColor &color) {
    color_ = color;
    update();
}

void Spinner::setStroke(double stroke) {
    stroke_ = stroke;
    update();
}

void Spinner::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, stroke_);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Half the pen lies outside the arc's path; a stroke of 2 gives a margin of 1.5, which keeps
    // it within the widget.
    const double m = stroke_ / 2 + 0.5;
    // Angles are in sixteenths of a degree, counted counterclockwise from three o'clock. The minus
    // sign makes the arc turn clockwise: at 90 it starts at six o'clock.
    p.drawArc(QRectF(rect()).adjusted(m, m, -m, -m), -angle_ * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (g_turning) turn_->start();
}

void Spinner::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    turn_->stop();
}
