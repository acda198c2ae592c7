/*
 * Paints a countdown ring around a centred label: setRemaining() stores a share and asks for a
 * repaint, and paintEvent() turns that share into an arc.
 */
#include "features/rider/widgets/countdown_ring.h"

#include "core/theme/app_colors.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace features::rider {

namespace {
constexpr int kSide = 132;
constexpr double kStroke = 8;
}  // namespace

CountdownRing::CountdownRing(QWidget *parent) : QWidget(parent), seconds_(new QLabel(this)) {
    setFixedSize(kSide, kSide);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(seconds_, 0, Qt::AlignCenter);
}

void CountdownRing::setRemaining(double share) {
    share = std::clamp(share, 0.0, 1.0);
    if (share == remaining_) return;
    remaining_ = share;
    update();
}

void CountdownRing::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the circle's line, so 4 of its 8 px lie outside it; the inset of 6
    // keeps that half within the widget.
    const double radius = width() / 2.0 - 6;
    const QRectF circle(width() / 2.0 - radius, height() / 2.0 - radius, radius * 2, radius * 2);
    QPen faint(QColor(255, 255, 255, int(255 * 0.08)), kStroke);
    painter.setPen(faint);
    painter.drawEllipse(circle);
    if (remaining_ <= 0) return;
    // A share of 0.25 spans 0.25 * 360 * 16 = 1440 units, a quarter turn ending at three o'clock.
    QPen arc(AppColors::neonGreen(), kStroke);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts angles anticlockwise from three o'clock in 1/16 degree: start at the top, go clockwise.
    painter.drawArc(circle, 90 * 16, -int(std::lround(remaining_ * 360 * 16)));
}

}  // namespace features::rider
