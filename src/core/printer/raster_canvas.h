#pragma once

#include <QImage>
#include <QPainter>
#include <QString>

#include <memory>

class QPaintDevice;

// A white picture exactly as wide as the paper's dot line, drawn on the user-interface
// thread and then handed whole to the raster queue (raster_output.h).
class RasterCanvas {
public:
    // The tallest picture a ticket may draw (about 2.5 m of paper at 8 dots a millimetre).
    static constexpr int kMaxHeight = 20000;

    // `height` is rounded up to a whole dot. Throws std::invalid_argument for a size that is
    // empty or taller than kMaxHeight.
    RasterCanvas(int width, double height);
    RasterCanvas(RasterCanvas &&) noexcept;
    RasterCanvas &operator=(RasterCanvas &&) noexcept;
    ~RasterCanvas();

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    QPainter &painter() { return *painter_; }

    // Ends the drawing; the canvas must not be drawn on afterwards.
    QImage finish();

    // The 72-dpi device that lays out text, so a font size in points is a size in dots.
    static QPaintDevice *measuringDevice();

    // Text centred on [0, width), wrapping at `width`; returns the height drawn.
    double drawCentered(const QString &text, bool bold, double width, double y, double size);
    // Two black lines 2 dots thick from `inset` to width - inset, at y + 1 and y + 5.
    void drawDoubleRule(double y, double width, double inset);
    // 6-dot strokes 1.5 thick at y + 4, starting at `inset` and every 10 dots below width - inset.
    void drawDashedRule(double y, double width, double inset);

private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};
