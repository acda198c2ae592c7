/*
 * Draws a line of right-to-left text into a small image and keeps it in a process-wide table, so a
 * repeated name skips both drawing and readback.
 */
#include "core/printer/rtl_strip.h"

#include "core/printer/raster_output.h"
#include "core/printer/text_painter.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace rtl_strip {

namespace {

QHash<QString, QImage> &memo() {
    static QHash<QString, QImage> m;
    return m;
}

}  // namespace

QCoro::Task<QImage> strip(const QString &text, int width, double size, bool bold) {
    const QString trimmed = text.trimmed();
    // The last three fields never contain the separator, so a text with "|" in it still gives a
    // distinct key.
    const QString key = QStringList{trimmed, QString::number(size), QString::number(width),
                                    bold ? QStringLiteral("true") : QStringLiteral("false")}
                            .join(QLatin1Char('|'));
    if (const auto it = memo().constFind(key); it != memo().constEnd()) co_return *it;

    TextPainter tp = TextPainter::rtl(trimmed, bold, size);
    tp.layout(width - 24);
    const double h = std::ceil(tp.height() + 6);
    // A text 101.3 wide gives 118, rounded up to 120.
    int w = int(std::ceil(tp.width() + 16));
    w = std::min((w + 7) / 8 * 8, width);
    RasterCanvas canvas(w, h);
    tp.paint(canvas.painter(), QPointF((w - tp.width()) / 2, 2));
    QImage image = co_await raster::canvasToImage(std::move(canvas));

    if (memo().size() >= kMemoLimit) memo().clear();
    // Equal requests may overlap during the await above; the later one simply replaces the entry.
    memo().insert(key, image);
    co_return image;
}

void emitStrip(EscPosBuilder &builder, const QImage &image, bool alignRight) {
    builder.bitImage(image, alignRight ? PrintAlign::Right : PrintAlign::Center);
}

int memoSize() {
    return int(memo().size());
}

void clearMemo() {
    memo().clear();
}

}  // namespace rtl_strip
