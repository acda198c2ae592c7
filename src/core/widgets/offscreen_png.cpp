/*
 * Renders a widget into an image in memory and returns it as PNG bytes. The widget is styled and
 * laid out first, since one never shown may have had neither done, and each failing step logs its
 * reason and returns nothing.
 */
#include "core/widgets/offscreen_png.h"

#include "core/utils/log.h"

#include <QBuffer>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QWidget>

std::optional<QByteArray> renderOffscreenPng(QWidget *widget, double pixelRatio) {
    if (!widget) {
        logLine(QStringLiteral("Capture PNG failed: nothing to capture"));
        return std::nullopt;
    }
    widget->ensurePolished();
    if (QLayout *layout = widget->layout()) layout->activate();
    QSize size = widget->size();
    // A widget without a native window yet, or without an area, is resized to its size hint; this
    // changes the widget itself.
    if (!widget->testAttribute(Qt::WA_WState_Created) || size.isEmpty()) {
        widget->adjustSize();
        size = widget->size();
    }
    // 300 by 200 at a ratio of 2 gives 600 by 400 pixels.
    const QSize pixels(qRound(size.width() * pixelRatio), qRound(size.height() * pixelRatio));
    if (pixels.isEmpty()) {
        logLine(QStringLiteral("Capture PNG failed: the picture has no size"));
        return std::nullopt;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        logLine(QStringLiteral("Capture PNG failed: no memory for %1x%2").arg(pixels.width()).arg(pixels.height()));
        return std::nullopt;
    }
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // Without DrawWindowBackground, areas the widget does not paint stay transparent.
        widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        logLine(QStringLiteral("Capture PNG failed: the picture could not be encoded"));
        return std::nullopt;
    }
    return png;
}
