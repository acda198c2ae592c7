/*
 * Draws a rounded track, the filled share of it and a band of light that sweeps over the fill.
 * Changes of progress or visibility decide whether the pulse runs, and paintEvent works out the
 * band's place from the shared clock, so no position is stored between frames.
 */
#include "features/waiter_tablet/widgets/shimmer_bar.h"

#include "core/theme/app_colors.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace features::waiter_tablet {

ShimmerBar::ShimmerBar(QWidget *parent) : QWidget(parent) { setFixedHeight(8); }

void ShimmerBar::setProgress(double fraction) {
    // Out-of-range input is clamped, so 1.2 counts as full and stops the shimmer.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction == fraction_) return;
    fraction_ = fraction;
    shimmer_.set(wantsShimmer());
    update();
}

void ShimmerBar::showEvent(QShowEvent *) { shimmer_.set(wantsShimmer()); }

void ShimmerBar::hideEvent(QHideEvent *) { shimmer_.set(false); }

void ShimmerBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const double radius = track.height() / 2;
    painter.setBrush(AppColors::surfaceLight());
    painter.drawRoundedRect(track, radius, radius);
    if (fraction_ <= 0) return;
    const QRectF fill(track.left(), track.top(), track.width() * fraction_, track.height());
    QPainterPath clip;
    clip.addRoundedRect(fill, radius, radius);
    // The clip gives the plain rectangles below their round ends and cuts off the band where it
    // lies outside the fill.
    painter.setClipPath(clip);
    painter.fillRect(fill, AppColors::neonGreen());
    if (!shimmer_.on()) return;
    // The band enters at the left of the fill and leaves at its right once per sweep.
    const double band = std::max(24.0, fill.width() * 0.35);
    const double t = double(PulseClock::instance().elapsedMs() % kSweepMs) / kSweepMs;
    // For a fill 100 px wide the band is 35 px; half way through a sweep x is -35 + 0.5 * 135 =
    // 32.5.
    const double x = fill.left() - band + t * (fill.width() + band);
    QLinearGradient light(x, 0, x + band, 0);
    light.setColorAt(0, QColor(255, 255, 255, 0));
    light.setColorAt(0.5, QColor(255, 255, 255, 110));
    light.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(QRectF(x, fill.top(), band, fill.height()), light);
}

}  // namespace features::waiter_tablet
