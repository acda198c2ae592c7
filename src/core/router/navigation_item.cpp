#include "core/router/navigation_item.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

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

void paintGlyph(QPainter &p, const QRectF &box, const QString &name, bool filled, const QColor &color) {
    p.save();
    QPen pen(color, 1.8);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(filled ? QBrush(color) : Qt::NoBrush);
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    if (name == QLatin1String("dashboard")) {
        p.drawRoundedRect(QRectF(x + 1, y + 1, w * 0.42, h * 0.55), 2, 2);
        p.drawRoundedRect(QRectF(x + w * 0.56, y + 1, w * 0.42, h * 0.32), 2, 2);
        p.drawRoundedRect(QRectF(x + 1, y + h * 0.65, w * 0.42, h * 0.33), 2, 2);
        p.drawRoundedRect(QRectF(x + w * 0.56, y + h * 0.42, w * 0.42, h * 0.56), 2, 2);
    } else if (name == QLatin1String("pointOfSale")) {
        p.drawRoundedRect(QRectF(x + w * 0.2, y + 1, w * 0.6, h * 0.3), 2, 2);  // the display
        p.drawRoundedRect(QRectF(x + 1, y + h * 0.42, w - 2, h * 0.56), 3, 3);  // the till
        p.setPen(QPen(filled ? AppColors::surface() : color, 1.6));
        for (int i = 0; i < 3; ++i) p.drawPoint(QPointF(x + w * (0.28 + i * 0.22), y + h * 0.62));
        p.drawLine(QPointF(x + w * 0.25, y + h * 0.82), QPointF(x + w * 0.75, y + h * 0.82));
    } else if (name == QLatin1String("restaurantMenu")) {
        p.setBrush(Qt::NoBrush);
        // A fork: three tines over a handle; a knife with a filled or open blade.
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(x + w * (0.12 + i * 0.13), y + 1), QPointF(x + w * (0.12 + i * 0.13), y + h * 0.3));
        p.drawArc(QRectF(x + w * 0.12, y + h * 0.12, w * 0.26, h * 0.3), 180 * 16, 180 * 16);
        p.drawLine(QPointF(x + w * 0.25, y + h * 0.42), QPointF(x + w * 0.25, y + h - 1));
        QPainterPath blade;
        blade.moveTo(x + w * 0.72, y + h - 1);
        blade.lineTo(x + w * 0.72, y + 1);
        blade.cubicTo(x + w * 0.95, y + h * 0.15, x + w * 0.95, y + h * 0.45, x + w * 0.72, y + h * 0.55);
        p.setBrush(filled ? QBrush(color) : Qt::NoBrush);
        p.drawPath(blade);
    } else if (name == QLatin1String("barChart")) {
        const double bw = w * 0.22;
        p.drawRoundedRect(QRectF(x + 1, y + h * 0.45, bw, h * 0.53), 1.5, 1.5);
        p.drawRoundedRect(QRectF(x + w / 2 - bw / 2, y + 1, bw, h - 2), 1.5, 1.5);
        p.drawRoundedRect(QRectF(x + w - 1 - bw, y + h * 0.25, bw, h * 0.73), 1.5, 1.5);
    } else {  // settings: a gear
        const QPointF c = box.center();
        QPainterPath gear;
        const int teeth = 8;
        for (int i = 0; i < teeth * 2; ++i) {
            const double a = i * M_PI / teeth;
            const double r = (i % 2 == 0) ? w * 0.5 : w * 0.38;
            const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
            i == 0 ? gear.moveTo(pt) : gear.lineTo(pt);
        }
        gear.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(c, w * 0.15, w * 0.15);
        p.drawPath(filled ? gear.subtracted(hole) : gear);
        if (!filled) p.drawEllipse(c, w * 0.15, w * 0.15);
    }
    p.restore();
}
