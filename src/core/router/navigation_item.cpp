/*
 * Paints one navigation button by hand and holds its selected state, which changes the colours,
 * the label's weight and the indicator. The base button keeps the label text and handles clicks,
 * and paintGlyph() maps a glyph name to the icon font.
 */
#include "core/router/navigation_item.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/icon.h"

#include <QPainter>

#include <algorithm>

NavigationItem::NavigationItem(const QString &label, const QString &glyph, QWidget *parent)
    : QAbstractButton(parent), glyph_(glyph) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void NavigationItem::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void NavigationItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = selected_ ? AppColors::neonGreen() : AppColors::textMuted();
    // Indicator and glyph share a centre at height 21 (6 + 15 and 10 + 11), and the label starts
    // below them at 40. The indicator is painted first so that the glyph lies over it.
    const QRectF indicator(width() / 2.0 - 28, 6, 56, 30);
    if (selected_) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::railIndicator());
        p.drawRoundedRect(indicator, 15, 15);
    }
    paintGlyph(p, QRectF(width() / 2.0 - 11, 10, 22, 22), glyph_, selected_, colour);
    TextStyle style = AppTypography::label();
    style.weight = selected_ ? 600 : 500;
    style.letterSpacing = 0;
    p.setFont(style.font());
    p.setPen(colour);
    p.drawText(QRectF(0, 40, width(), 18), Qt::AlignHCenter | Qt::AlignTop, text());
}

// A name not listed below, "settings" included, draws the settings icon.
void paintGlyph(QPainter &p, const QRectF &box, const QString &name, bool /*filled*/, const QColor &color) {
    // The shell's glyphs come from the application's one icon set; the selected one shows by colour.
    Icon::Name glyph = Icon::settings;
    if (name == QLatin1String("dashboard"))
        glyph = Icon::dashboard;
    else if (name == QLatin1String("pointOfSale"))
        glyph = Icon::pointOfSale;
    else if (name == QLatin1String("restaurantMenu"))
        glyph = Icon::restaurantMenu;
    else if (name == QLatin1String("barChart"))
        glyph = Icon::barChart;
    p.save();
    // The font is 2 larger than the box, 24 for a box of 22, so the text area grows by 2 on each
    // side to make room.
    p.setFont(Icon::font(int(std::min(box.width(), box.height())) + 2));
    p.setPen(color);
    p.drawText(box.adjusted(-2, -2, 2, 2), Qt::AlignCenter, Icon::glyph(glyph));
    p.restore();
}
