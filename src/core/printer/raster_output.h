#pragma once

#include "core/printer/raster_canvas.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>

#include <stdexcept>

// The one way out of a drawn ticket. Jobs run one at a time in the order they were asked
// for; a failed job lets the next one start, and each caller gets its own result or error.
namespace raster {

constexpr int kReadbackTimeoutSeconds = 15;

// A render or pixel read that did not answer in time.
class RasterTimeout : public std::runtime_error {
public:
    RasterTimeout(const char *what, int seconds) : std::runtime_error(what), seconds_(seconds) {}
    int seconds() const { return seconds_; }

private:
    int seconds_;
};

// Turns a finished drawing into an image and reads its pixels back. Painting on a QImage
// is already done by then, so the default answers at once; another renderer may take time.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual QCoro::Task<QImage> render(QImage picture) = 0;
    // RGBA, 4 bytes a pixel, rows top to bottom, no row padding; empty when nothing came back.
    virtual QCoro::Task<QByteArray> readPixels(QImage image) = 0;
};

// Installs the renderer for the whole process (tests); nullptr restores the default.
void setRenderer(Renderer *renderer);

// ESC 3 16, the canvas as ESC * 33 bands (dots where the luminance is below 160), ESC 2.
QCoro::Task<QByteArray> canvasToEscStar(RasterCanvas canvas);

// The canvas as a black-and-white picture, for the builder's bit image.
QCoro::Task<QImage> canvasToImage(RasterCanvas canvas);

}  // namespace raster
