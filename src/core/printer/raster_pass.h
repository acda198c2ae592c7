#pragma once

#include "core/printer/raster_canvas.h"
#include "core/printer/text_painter.h"

#include <QString>

// One walk over a drawn ticket's rows. The same walk first measures (no canvas), so the
// canvas height comes from the very painters that later draw, then draws on the canvas.
class RasterPass {
public:
    RasterPass(int width, RasterCanvas *canvas) : width_(width), canvas_(canvas) {}

    int width() const { return width_; }
    bool drawing() const { return canvas_ != nullptr; }

    // A laid-out painter (no line limit unless given).
    static TextPainter text(const QString &text, bool bold, double size, double maxWidth,
                            std::optional<int> maxLines = std::nullopt);
    static TextPainter rtl(const QString &text, bool bold, double size, double maxWidth);

    void paint(const TextPainter &tp, double x, double y);
    // Value flush right at its natural width, label from `x` on one line, cut with ".." so that
    // it ends at least 8 dots before the value.
    void twoColumns(const QString &label, const QString &value, bool bold, double size, double x, double width,
                    double y);
    // Text centred on the whole width, wrapping at it; returns its height.
    double centered(const QString &text, bool bold, double y, double size);
    void doubleRule(double y, double inset = 14);
    void dashedRule(double y, double inset = 14);
    // Any other drawing (lines of a brace); skipped while measuring.
    QPainter *painter() { return canvas_ ? &canvas_->painter() : nullptr; }

private:
    int width_;
    RasterCanvas *canvas_;
};
