#include "core/widgets/line_icons.h"

#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Draws on a 24 by 24 grid.
void draw(QPainter &p, LineIcon kind) {
    switch (kind) {
        case LineIcon::shield: {
            QPainterPath shield;
            shield.moveTo(12, 2.5);
            shield.lineTo(20, 5.5);
            shield.cubicTo(20, 13, 17, 18.5, 12, 21.5);
            shield.cubicTo(7, 18.5, 4, 13, 4, 5.5);
            shield.closeSubpath();
            p.drawPath(shield);
            p.drawLine(QPointF(12, 8), QPointF(12, 13));
            p.drawPoint(QPointF(12, 16.5));
            break;
        }
        case LineIcon::systemUpdate:
            p.drawRoundedRect(QRectF(6, 2.5, 12, 19), 2, 2);
            p.drawLine(QPointF(12, 7.5), QPointF(12, 15));
            p.drawLine(QPointF(9, 12.5), QPointF(12, 15.5));
            p.drawLine(QPointF(15, 12.5), QPointF(12, 15.5));
            break;
        case LineIcon::download:
            p.drawLine(QPointF(12, 3), QPointF(12, 15));
            p.drawLine(QPointF(7, 10.5), QPointF(12, 15.5));
            p.drawLine(QPointF(17, 10.5), QPointF(12, 15.5));
            p.drawLine(QPointF(5, 20), QPointF(19, 20));
            break;
        case LineIcon::chat: {
            QPainterPath bubble;
            bubble.addEllipse(QRectF(3, 3, 18, 17));
            p.drawPath(bubble);
            p.drawLine(QPointF(6, 17.5), QPointF(3.5, 21.5));
            p.drawLine(QPointF(3.5, 21.5), QPointF(8.5, 19.5));
            break;
        }
        case LineIcon::send: {
            QPainterPath plane;
            plane.moveTo(3, 4);
            plane.lineTo(21, 12);
            plane.lineTo(3, 20);
            plane.lineTo(6, 12);
            plane.closeSubpath();
            p.drawPath(plane);
            p.drawLine(QPointF(6, 12), QPointF(13, 12));
            break;
        }
    }
}

}  // namespace

QIcon lineIcon(LineIcon kind, const QColor &colour, int size) {
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size * scale / 24.0, size * scale / 24.0);
        p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        draw(p, kind);
        p.end();
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QWidget *iconTitle(LineIcon kind, const QColor &colour, const QString &title, const QString &objectName) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *icon = new QLabel(row);
    icon->setPixmap(lineIcon(kind, colour, 24).pixmap(24, 24));
    layout->addWidget(icon, 0, Qt::AlignTop);
    QLabel *text = styledLabel(title, AppTypography::headingSmall(), row);
    text->setObjectName(objectName);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    return row;
}
