/*
 * Paints a status dot and, while online, a halo whose size and opacity haloAt() works out from the
 * shared clock at each repaint.
 */
#include "features/rider/widgets/online_dot.h"

#include "core/theme/app_colors.h"

#include <QPainter>

namespace features::rider {

namespace {

constexpr double kDot = 12;  // the dot's diameter; the halo's full size is twice that

}  // namespace

Halo haloAt(int64_t elapsedMs) {
    // The second modulo keeps a negative time in range: -100 gives (-100 + 1100) % 1100 = 1000, a
    // phase of about 0.91.
    const double phase = double(((elapsedMs % kHaloCycleMs) + kHaloCycleMs) % kHaloCycleMs) / double(kHaloCycleMs);
    return Halo{0.5 + 1.1 * phase, 0.8 * (1 - phase)};
}

OnlineDot::OnlineDot(QWidget *parent) : QWidget(parent) {
    setFixedSize(sizeHint());
}

void OnlineDot::setOnline(bool online) {
    if (pulse_.set(online)) update();
}

void OnlineDot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center() + QPointF(0.5, 0.5);
    p.setPen(Qt::NoPen);
    if (pulse_.on()) {
        const Halo halo = haloAt(PulseClock::instance().elapsedMs());
        QColor glow = AppColors::neonGreen();
        glow.setAlphaF(halo.opacity);
        p.setBrush(glow);
        // At scale 0.5 the radius is 6, the same as the dot's, so the halo starts hidden behind
        // it.
        const double r = kDot * halo.scale;
        p.drawEllipse(centre, r, r);
    }
    p.setBrush(pulse_.on() ? AppColors::neonGreen() : AppColors::textSecondary());
    p.drawEllipse(centre, kDot / 2, kDot / 2);
}

}  // namespace features::rider
