#pragma once

#include <QByteArray>
#include <QImage>

// Turning RGBA pixels (4 bytes a pixel, rows top to bottom, no row padding) into printer dots.
namespace escstar {

constexpr int kDefaultThreshold = 160;

// (299 R + 587 G + 114 B) / 1000, integer division; alpha is ignored.
inline int luminance(const uchar *px) {
    return (299 * px[0] + 587 * px[1] + 114 * px[2]) / 1000;
}

// ESC 3 16, then one ESC * 33 band (24 dot rows, 3 bytes a column, top row in the high bit,
// LF) per 24 rows: height / 24 + 1 bands, the last padded white; then ESC 2.
// A dot prints where the luminance is below `lumThreshold`.
QByteArray packBands(const uchar *rgba, int width, int height, int lumThreshold = kDefaultThreshold);
QByteArray packBands(const QByteArray &rgba, int width, int height, int lumThreshold = kDefaultThreshold);

// Black and white: opaque white where the luminance is at least 160, opaque black otherwise.
QImage threshold(const uchar *rgba, int width, int height);

// The pixels of `image` as tightly packed RGBA bytes.
QByteArray rgbaBytes(const QImage &image);

}  // namespace escstar
