/*
 * Converts images to packed RGBA bytes and those to the column-wise dot bytes of the ESC *
 * command. An image goes through rgbaBytes, which drops any row padding, then through packBands,
 * which emits it in bands of 24 rows. threshold instead gives a black-and-white image, using the
 * same luminance formula.
 */
#include "core/printer/escstar_bands.h"

#include <cstring>
#include <stdexcept>

namespace escstar {

QByteArray packBands(const uchar *rgba, int width, int height, int lumThreshold) {
    // Height 50 gives 3 bands, the last with 2 real rows; height 48 also gives 3, the last one
    // wholly blank.
    const int bands = height / 24 + 1;
    QByteArray out;
    out.reserve(5 + bands * (6 + 3 * width));
    out.append("\x1b\x33\x10", 3);
    for (int b = 0; b < bands; ++b) {
        // The width goes low byte first: 576 dots become 64 and 2.
        const char header[5] = {0x1b, 0x2a, 0x21, char(width % 256), char(width / 256)};
        out.append(header, 5);
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k) {
                uchar byte = 0;
                for (int m = 0; m < 8; ++m) {
                    const int r = 24 * b + 8 * k + m;
                    // Past the last row the remaining bits stay 0, but the byte is still appended,
                    // since the printer expects 3 bytes for each column of the band.
                    if (r >= height) break;
                    const uchar *px = rgba + 4 * (qsizetype(r) * width + x);
                    if (luminance(px) < lumThreshold) byte |= uchar(0x80 >> m);
                }
                out.append(char(byte));
            }
        }
        out.append('\n');
    }
    out.append("\x1b\x32", 2);
    return out;
}

QByteArray packBands(const QByteArray &rgba, int width, int height, int lumThreshold) {
    if (rgba.size() < qsizetype(width) * height * 4) throw std::invalid_argument("pixel data shorter than the image");
    return packBands(reinterpret_cast<const uchar *>(rgba.constData()), width, height, lumThreshold);
}

QImage threshold(const uchar *rgba, int width, int height) {
    QImage img(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar *dst = img.scanLine(y);
        const uchar *src = rgba + 4 * qsizetype(y) * width;
        for (int x = 0; x < width; ++x) {
            // The complement of the test in packBands: at the default threshold, 160 itself is
            // white in both.
            const uchar v = luminance(src + 4 * x) >= kDefaultThreshold ? 255 : 0;
            dst[4 * x] = dst[4 * x + 1] = dst[4 * x + 2] = v;
            dst[4 * x + 3] = 255;
        }
    }
    return img;
}

QByteArray rgbaBytes(const QImage &image) {
    const QImage img =
        image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray out(qsizetype(img.width()) * img.height() * 4, Qt::Uninitialized);
    const qsizetype row = qsizetype(img.width()) * 4;
    // Copied row by row because the scan lines of a QImage may be padded.
    for (int y = 0; y < img.height(); ++y) std::memcpy(out.data() + y * row, img.constScanLine(y), row);
    return out;
}

}  // namespace escstar
