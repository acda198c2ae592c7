/*
 * Holds a white image with a painter open on it, draws text and rules in dot coordinates, and
 * gives the picture up once. The constructor checks the size before creating the image. The
 * drawing methods need the painter, which finish() ends and releases before the image leaves.
 */
#include "core/printer/raster_canvas.h"

#include "core/printer/text_painter.h"

#include <QPen>

#include <cmath>
#include <stdexcept>

namespace {

// 2835 x 0.0254 m is about 72 dots an inch.
constexpr int kDotsPerMeter72Dpi = 2835;  // 72 dots per inch

QImage blankImage(int width, int height) {
    QImage img(width, height, QImage::Format_RGBA8888);
    img.setDotsPerMeterX(kDotsPerMeter72Dpi);
    img.setDotsPerMeterY(kDotsPerMeter72Dpi);
    return img;
}

}  // namespace

RasterCanvas::RasterCanvas(int width, double height) {
    const double h = std::ceil(height);
    // The rounded height is tested: 0.2 becomes 1 and passes, 20000.5 becomes 20001 and is
    // refused, and NaN fails h >= 1.
    if (width < 1 || !(h >= 1) || h > kMaxHeight)
        throw std::invalid_argument(
            QStringLiteral("Ticket picture of %1x%2 dots cannot be drawn").arg(width).arg(height).toStdString());
    image_ = blankImage(width, int(h));
    // A new QImage starts with uninitialised pixels, so the paper has to be filled first.
    image_.fill(Qt::white);
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, true);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
}

RasterCanvas::RasterCanvas(RasterCanvas &&) noexcept = default;
RasterCanvas &RasterCanvas::operator=(RasterCanvas &&) noexcept = default;

RasterCanvas::~RasterCanvas() {
    if (painter_) painter_->end();
}

QImage RasterCanvas::finish() {
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
    // Leaves a null image behind, so width() and height() must be read before this call.
    return std::exchange(image_, QImage());
}

QPaintDevice *RasterCanvas::measuringDevice() {
    static QImage device = blankImage(1, 1);
    return &device;
}

double RasterCanvas::drawCentered(const QString &text, bool bold, double width, double y, double size) {
    TextPainter tp(text, bold, size);
    tp.layout(width);
    // Needs the laid-out width: text 200 wide on 576 dots starts at x = 188.
    tp.paint(*painter_, QPointF((width - tp.width()) / 2, y));
    return tp.height();
}

void RasterCanvas::drawDoubleRule(double y, double width, double inset) {
    QPen pen(Qt::black, 2);
    pen.setCapStyle(Qt::FlatCap);
    painter_->setPen(pen);
    // The pen straddles its line, so this covers y to y + 2 and the next y + 4 to y + 6.
    painter_->drawLine(QPointF(inset, y + 1), QPointF(width - inset, y + 1));
    painter_->drawLine(QPointF(inset, y + 5), QPointF(width - inset, y + 5));
}

void RasterCanvas::drawDashedRule(double y, double width, double inset) {
    QPen pen(Qt::black, 1.5);
    pen.setCapStyle(Qt::FlatCap);
    painter_->setPen(pen);
    // Width 100 and inset 10 give strokes starting at 10, 20 and so on to 80, with 4-dot gaps.
    for (double x = inset; x < width - inset; x += 10) painter_->drawLine(QPointF(x, y + 4), QPointF(x + 6, y + 4));
}
