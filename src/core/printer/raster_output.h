#pragma once

#include "core/printer/raster_canvas.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>

// The one way out of a drawn ticket. Jobs run one at a time in the order they were asked
// for; a failed job lets the next one start, and each caller gets its own result or error.
namespace raster {

// ESC 3 16, the canvas as ESC * 33 bands (dots where the luminance is below 160), ESC 2.
QCoro::Task<QByteArray> canvasToEscStar(RasterCanvas canvas);

// The canvas as a black-and-white picture, for the builder's bit image.
QCoro::Task<QImage> canvasToImage(RasterCanvas canvas);

// Ends the drawing and gives the RGBA bytes (logs "[Raster] toImage <w>x<h>..." lines).
QByteArray readbackRgba(RasterCanvas &canvas, int &width, int &height);

}  // namespace raster
