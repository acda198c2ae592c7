/*
 * Lays out and places ticket text for a walk that may have no canvas: without one, painting and
 * rules do nothing, while layout still yields the sizes that the caller adds up.
 */
#include "core/printer/raster_pass.h"

TextPainter RasterPass::text(const QString &text, bool bold, double size, double maxWidth,
                             std::optional<int> maxLines) {
    TextPainter tp(text, bold, size, maxLines);
    tp.layout(maxWidth);
    return tp;
}

TextPainter RasterPass::rtl(const QString &text, bool bold, double size, double maxWidth) {
    TextPainter tp = TextPainter::rtl(text, bold, size);
    tp.layout(maxWidth);
    return tp;
}

void RasterPass::paint(const TextPainter &tp, double x, double y) {
    if (canvas_) tp.paint(canvas_->painter(), QPointF(x, y));
}

void RasterPass::twoColumns(const QString &label, const QString &value, bool bold, double size, double x,
                            double width, double y) {
    // The value is laid out first because its natural width decides what is left for the label.
    // With width 552 and a value 100 wide, the value starts at x + 452 and the label gets 444.
    const TextPainter v = text(value, bold, size, width, 1);
    paint(v, x + width - v.width(), y);
    paint(text(label, bold, size, std::max(0.0, width - v.width() - 8), 1), x, y);
}

double RasterPass::centered(const QString &text, bool bold, double y, double size) {
    if (canvas_) return canvas_->drawCentered(text, bold, width_, y, size);
    TextPainter tp(text, bold, size);
    tp.layout(width_);
    return tp.height();
}

void RasterPass::doubleRule(double y, double inset) {
    if (canvas_) canvas_->drawDoubleRule(y, width_, inset);
}

void RasterPass::dashedRule(double y, double inset) {
    if (canvas_) canvas_->drawDashedRule(y, width_, inset);
}
