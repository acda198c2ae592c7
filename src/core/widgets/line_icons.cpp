/*
 * Paints small stroke icons from code and caches no image files for them. A request goes through
 * lineIcon, which builds a QIcon from two pixmaps, one for normal and one for double-density
 * screens. It hands each pixmap's painter to draw, which knows only a 24 by 24 grid; the scale and
 * the pen set beforehand decide the real size, colour and stroke. iconTitle puts such an icon
 * beside a wrapping heading.
 */
#include "core/widgets/line_icons.h"

#include "core/theme/app_typography.h"
#include "core/theme/drawn_icons.h"
#include "core/widgets/text_style.h"

#include <QHBoxLayout>
#include <QLabel>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <tuple>

namespace {

// Two strokes meeting at `tip`, their open ends `spread` to either side and `back` above it
// (a negative `back`: below, for a head pointing up).
void arrowHead(QPainter &p, QPointF tip, double spread, double back) {
    // The y axis grows downwards, so subtracting `back` goes up. The tip (12, 15.5) with spread 3
    // and back 3 gives strokes from (9, 12.5) and (15, 12.5).
    p.drawLine(QPointF(tip.x() - spread, tip.y() - back), tip);
    p.drawLine(QPointF(tip.x() + spread, tip.y() - back), tip);
}

// Draws on a 24 by 24 grid.
void draw(QPainter &p, LineIcon kind) {
    // The painter comes with a pen and no brush, so closed shapes stay outlines. There is no
    // default branch: a new LineIcon needs its own case here, or its icon comes out blank.
    switch (kind) {
        case LineIcon::shield: {
            QPainterPath shield;
            shield.moveTo(12, 2.5);
            shield.lineTo(20, 5.5);
            shield.cubicTo(20, 13, 17, 18.5, 12, 21.5);
            shield.cubicTo(7, 18.5, 4, 13, 4, 5.5);
            shield.closeSubpath();
            // The outline goes down on its own so that the exclamation mark inside can follow as a
            // plain line and point.
            p.drawPath(shield);
            p.drawLine(QPointF(12, 8), QPointF(12, 13));
            // The point shows as a round dot two grid units wide, because the pen has that width
            // and round caps; a flat cap would make it square.
            p.drawPoint(QPointF(12, 16.5));
            break;
        }
        case LineIcon::systemUpdate:
            p.drawRoundedRect(QRectF(6, 2.5, 12, 19), 2, 2);
            p.drawLine(QPointF(12, 7.5), QPointF(12, 15));
            arrowHead(p, QPointF(12, 15.5), 3, 3);
            break;
        case LineIcon::download:
            p.drawLine(QPointF(12, 3), QPointF(12, 15));
            // The head's tip lies half a unit past the end of the shaft, so the round caps merge
            // into one point.
            arrowHead(p, QPointF(12, 15.5), 5, 5);
            p.drawLine(QPointF(5, 20), QPointF(19, 20));
            break;
        case LineIcon::chat: {
            QPainterPath bubble;
            bubble.addEllipse(QRectF(3, 3, 18, 17));
            p.drawPath(bubble);
            // The two strokes form the tail; they start and end close to the ellipse's edge,
            // within the stroke's width, so no gap shows.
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
        case LineIcon::openInNew:
            // The frame is left open between (11, 4) and (20, 13), the corner through which the
            // arrow leaves.
            p.drawPolyline(QPolygonF({QPointF(11, 4), QPointF(4, 4), QPointF(4, 20), QPointF(20, 20), QPointF(20, 13)}));
            p.drawLine(QPointF(14, 4), QPointF(20, 4));
            p.drawLine(QPointF(20, 4), QPointF(20, 10));
            p.drawLine(QPointF(20, 4), QPointF(11, 13));
            break;
        case LineIcon::supportAgent: {
            p.drawEllipse(QRectF(8, 5, 8, 8));
            QPainterPath shoulders;
            shoulders.moveTo(4, 21);
            shoulders.cubicTo(4, 15.5, 20, 15.5, 20, 21);
            p.drawPath(shoulders);
            // QPainter counts arc angles in sixteenths of a degree, from three o'clock and
            // counter-clockwise. This half turn runs from (18.5, 9) over the top to (5.5, 9), and
            // both ends fall inside the ear pieces drawn next.
            p.drawArc(QRectF(5.5, 2.5, 13, 13), 0, 180 * 16);
            p.drawRoundedRect(QRectF(4.5, 8, 2, 4), 1, 1);
            p.drawRoundedRect(QRectF(17.5, 8, 2, 4), 1, 1);
            p.drawLine(QPointF(18.5, 12), QPointF(14.5, 13.5));
            break;
        }
        case LineIcon::phone: {
            QPainterPath handset;
            handset.moveTo(6, 3.5);
            handset.lineTo(9.5, 3.5);
            handset.lineTo(11, 8);
            handset.lineTo(8.5, 10);
            handset.cubicTo(9.5, 12.5, 11.5, 14.5, 14, 15.5);
            handset.lineTo(16, 13);
            handset.lineTo(20.5, 14.5);
            handset.lineTo(20.5, 18);
            handset.cubicTo(20.5, 19.5, 19.5, 20.5, 18, 20.5);
            handset.cubicTo(10, 20, 4, 14, 3.5, 6);
            // The last curve ends at the starting point (6, 3.5), which closes the outline without
            // closeSubpath.
            handset.cubicTo(3.5, 4.5, 4.5, 3.5, 6, 3.5);
            p.drawPath(handset);
            break;
        }
        case LineIcon::email:
            p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
            p.drawPolyline(QPolygonF({QPointF(3.5, 6), QPointF(12, 13), QPointF(20.5, 6)}));
            break;
        case LineIcon::globe:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawEllipse(QRectF(8, 3, 8, 18));
            p.drawLine(QPointF(3, 12), QPointF(21, 12));
            p.drawLine(QPointF(4.5, 7.5), QPointF(19.5, 7.5));
            p.drawLine(QPointF(4.5, 16.5), QPointF(19.5, 16.5));
            break;
        case LineIcon::helpOutline:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            // Starts at six o'clock (-90 degrees) and sweeps 270 degrees counter-clockwise, over
            // the right side and the top to nine o'clock. The start, (12, 12.5), is where the stem
            // below sets in.
            p.drawArc(QRectF(9, 6.5, 6, 6), -90 * 16, 270 * 16);
            p.drawLine(QPointF(12, 12.5), QPointF(12, 14));
            p.drawPoint(QPointF(12, 17.2));
            break;
        case LineIcon::playCircle:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawPolygon(QPolygonF({QPointF(10, 8), QPointF(16, 12), QPointF(10, 16)}));
            break;
        case LineIcon::close:
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
        case LineIcon::upload:
            p.drawLine(QPointF(12, 16), QPointF(12, 4));
            // With a back of -5 the open ends lie below the tip, at (7, 8.5) and (17, 8.5), so the
            // head points up.
            arrowHead(p, QPointF(12, 3.5), 5, -5);
            p.drawLine(QPointF(5, 20), QPointF(19, 20));
            break;
        case LineIcon::edit:
            p.drawPolygon(QPolygonF({QPointF(4, 20), QPointF(5, 15.5), QPointF(15.5, 5), QPointF(19, 8.5),
                                     QPointF(8.5, 19)}));
            p.drawLine(QPointF(13, 7.5), QPointF(16.5, 11));
            break;
        case LineIcon::deleteOutline:
            p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
            p.drawPolyline(QPolygonF({QPointF(9, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(15, 6.5)}));
            p.drawPolygon(QPolygonF({QPointF(6, 6.5), QPointF(7, 20.5), QPointF(17, 20.5), QPointF(18, 6.5)}));
            p.drawLine(QPointF(10, 10), QPointF(10, 17));
            p.drawLine(QPointF(14, 10), QPointF(14, 17));
            break;
        case LineIcon::sparkle: {
            QPainterPath star;
            star.moveTo(10, 3);
            // Each control point sits one unit right or left of, and above or below, the centre
            // (10, 11), which pulls the sides inwards and leaves four sharp tips.
            star.quadTo(11, 10, 17, 11);
            star.quadTo(11, 12, 10, 19);
            star.quadTo(9, 12, 3, 11);
            star.quadTo(9, 10, 10, 3);
            p.drawPath(star);
            p.drawLine(QPointF(18, 2.5), QPointF(18, 7.5));
            p.drawLine(QPointF(15.5, 5), QPointF(20.5, 5));
            break;
        }
        case LineIcon::checkCircle:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawPolyline(QPolygonF({QPointF(8, 12.5), QPointF(11, 15.5), QPointF(16.5, 9)}));
            break;
        case LineIcon::videocamOff:
            p.drawRoundedRect(QRectF(3, 7, 12, 10), 2, 2);
            p.drawPolygon(QPolygonF({QPointF(15, 10.5), QPointF(21, 7.5), QPointF(21, 16.5), QPointF(15, 13.5)}));
            // Drawn last, so the stroke crosses both the body and the lens.
            p.drawLine(QPointF(3, 3), QPointF(21, 21));
            break;
    }
}

}  // namespace

QIcon lineIcon(LineIcon kind, const QColor &colour, int size) {
    // The tuple holds all that the drawing depends on, with the colour at 16 bits a channel, alpha
    // included. Whatever else comes to change the picture must join it, or different icons would
    // share a key.
    return drawnOnce(std::tuple{int(kind), quint64(colour.rgba64()), size}, [&] {
        QIcon icon;
        // A size of 24 gives pixmaps of 24 and 48 pixels.
        for (const int scale : {1, 2}) {
            QPixmap pixmap(size * scale, size * scale);
            // A new pixmap's content is undefined until it is filled.
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            // Maps the grid to the pixmap: size 36 at scale 2 is 72 pixels, a factor of 3, and the
            // pen of width 2 becomes 6 pixels wide.
            p.scale(size * scale / 24.0, size * scale / 24.0);
            p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            draw(p, kind);
            // The painter must let go of the pixmap before it is changed and copied into the icon.
            p.end();
            // Set after painting. A painter opened on a pixmap of ratio 2 would already work in
            // logical units, and the scale above would then enlarge the drawing twice.
            pixmap.setDevicePixelRatio(scale);
            icon.addPixmap(pixmap);
        }
        return icon;
    });
}

QWidget *iconTitle(LineIcon kind, const QColor &colour, const QString &title, const QString &objectName) {
    // The row has no parent, so the caller owns it until it is given one; both labels belong to
    // the row.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *icon = new QLabel(row);
    icon->setPixmap(lineIcon(kind, colour, 24).pixmap(24, 24));
    // Keeps the icon beside the first line when the title wraps over several.
    layout->addWidget(icon, 0, Qt::AlignTop);
    QLabel *text = styledLabel(title, AppTypography::headingSmall(), row);
    text->setObjectName(objectName);
    text->setWordWrap(true);
    // The stretch of 1 gives the title the width the icon leaves.
    layout->addWidget(text, 1);
    return row;
}
