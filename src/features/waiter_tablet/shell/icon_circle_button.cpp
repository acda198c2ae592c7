/*
 * Draws a round header button by hand, with an icon, an optional red badge and a slow pulse. The
 * setters only store state and ask for a repaint or switch the pulse; paintEvent() derives all
 * geometry from the pulse's current growth, so the circle, the icon and the badge position move
 * together.
 */
#include "features/waiter_tablet/shell/icon_circle_button.h"

#include "core/theme/app_colors.h"

#include <QFontMetrics>
#include <QPainter>

namespace features::waiter_tablet {

namespace {

constexpr int kTouch = 44;
constexpr double kCircle = 40;

}  // namespace

IconCircleButton::IconCircleButton(Icon::Name icon, bool highlighted, QWidget *parent)
    : QAbstractButton(parent), icon_(icon), highlighted_(highlighted) {
    // The six extra pixels on the right are room for the badge: at rest the circle ends at x = 42,
    // and an 18-pixel pill spans x = 31 to 49.
    setFixedSize(kTouch + 6, kTouch);
    setCursor(Qt::PointingHandCursor);
}

void IconCircleButton::setBadge(const QString &badge) {
    if (badge == badge_) return;
    badge_ = badge;
    setText(badge_);  // never drawn as a label: what a screen reader and the automation read
    // Both setters compute the pulse from flag and badge together, so they may be called in either
    // order.
    pulse_.set(pulseFlag_ && !badge_.isEmpty());
    update();
}

void IconCircleButton::setPulseFlag(bool pulse) {
    if (pulse == pulseFlag_) return;
    pulseFlag_ = pulse;
    pulse_.set(pulseFlag_ && !badge_.isEmpty());
}

void IconCircleButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double grow = pulse_.growth(kPulseGrowth, kPulseHalfPeriodMs);
    // At full growth of 0.08 the diameter is 43.2, still inside the 44-pixel height.
    const double d = kCircle * (1 + grow);
    const QPointF centre(kTouch / 2.0, height() / 2.0);
    const QRectF circle(centre - QPointF(d / 2, d / 2), QSizeF(d, d));
    QColor tint = AppColors::neonGreen();
    tint.setAlphaF(0.13f);
    painter.setBrush(highlighted_ ? tint : QColor(Qt::white));
    painter.setPen(QPen(AppColors::surfaceBorder(), 1));
    painter.drawEllipse(circle);
    painter.setPen(highlighted_ ? AppColors::neonGreen() : AppColors::textPrimary());
    painter.setFont(Icon::font(int(d * 0.5)));
    painter.drawText(circle, Qt::AlignCenter, Icon::glyph(icon_));
    if (badge_.isEmpty()) return;
    QFont font;
    font.setPixelSize(10);
    font.setWeight(QFont::ExtraBold);
    const double w = std::max(18, QFontMetrics(font).horizontalAdvance(badge_) + 8);
    const QRectF pill(circle.right() - w / 2 - 2, circle.top() - 2, w, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::error());
    painter.drawRoundedRect(pill, 9, 9);
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(pill, Qt::AlignCenter, badge_);
}

}  // namespace features::waiter_tablet
