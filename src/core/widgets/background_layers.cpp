/*
 * Paints two backdrops, one of blurred circles and one of dots. Both work out their shapes from
 * the widget's current size at each paint and keep no state, so a resize needs no handling of its
 * own.
 */
#include "core/widgets/background_layers.h"

#include "core/theme/app_colors.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace {

void makeDecorative(QWidget *w) {
    // Clicks pass through to whatever lies beneath, and Qt fills no background that would cover
    // the page.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setAttribute(Qt::WA_NoSystemBackground);
    w->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

BgOrbs::BgOrbs(QWidget *parent) : QWidget(parent) {
    makeDecorative(this);
}

void BgOrbs::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    struct Orb {
        double x, y, radius;
        QColor colour;
    };
    // Centres are shares of the width and height, radii shares of the longer side: at 1000 by 600
    // the first circle is centred at (120, 108) with radius 350.
    const Orb orbs[] = {{0.12, 0.18, 0.35, AppColors::neonGreen()},
                        {0.88, 0.30, 0.30, AppColors::cardBlue()},
                        {0.55, 0.95, 0.40, AppColors::kitchenOrange()}};
    const double side = std::max(width(), height());
    for (const Orb &orb : orbs) {
        const QPointF centre(orb.x * width(), orb.y * height());
        QRadialGradient glow(centre, orb.radius * side);
        QColor inner = orb.colour;
        inner.setAlphaF(0.10f);
        QColor outer = orb.colour;
        outer.setAlphaF(0.0f);
        glow.setColorAt(0, inner);
        // The gradient reaches zero alpha exactly at the ellipse's radius, so no edge shows.
        glow.setColorAt(1, outer);
        p.setBrush(glow);
        p.drawEllipse(centre, orb.radius * side, orb.radius * side);
    }
}

GridPattern::GridPattern(QWidget *parent) : QWidget(parent) {
    makeDecorative(this);
}

void GridPattern::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(Qt::NoPen);
    p.setBrush(tinted(AppColors::background(), 5));  // 2 %
    // Dots start in the top left corner; a width of 100 gives columns at 0, 28, 56 and 84.
    for (int y = 0; y < height(); y += 28)
        for (int x = 0; x < width(); x += 28) p.drawEllipse(QPointF(x, y), 1.0, 1.0);
}
