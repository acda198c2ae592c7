/*
 * Checks how escstar::packBands turns RGBA pixels into ESC * bands, and that escstar::threshold
 * picks the same dots for its black and white image. The pixels helper builds a flat picture as
 * input, and bandColumns cuts one band's data out of the result, so tests can compare columns
 * without the headers.
 */
#include "core/printer/escstar_bands.h"

#include <gtest/gtest.h>

namespace {

QByteArray pixels(int width, int height, QColor fill, int alpha = 255) {
    QByteArray rgba(width * height * 4, '\0');
    for (int i = 0; i < width * height; ++i) {
        rgba[4 * i] = char(fill.red());
        rgba[4 * i + 1] = char(fill.green());
        rgba[4 * i + 2] = char(fill.blue());
        rgba[4 * i + 3] = char(alpha);
    }
    return rgba;
}

// The column bytes of band `b` (3 bytes a column).
QByteArray bandColumns(const QByteArray &bands, int width, int b) {
    // Each band has 5 header bytes and a newline around its columns; the 3 skipped at the front
    // are the opener of the run.
    const int bandSize = 6 + 3 * width;
    return bands.mid(3 + b * bandSize + 5, 3 * width);
}

// The division rounds down, so 48 rows give 3 bands with the last one blank, and 50 rows also give
// 3, with two rows of dots in the last.
TEST(EscStarBands, BandCountIsHeightOver24PlusOne) {
    const QByteArray black48 = escstar::packBands(pixels(576, 48, Qt::black), 576, 48);
    ASSERT_EQ(black48.size(), 3 + 3 * 1734 + 2);
    EXPECT_EQ(black48.left(3), QByteArray::fromHex("1b3310"));
    EXPECT_EQ(black48.right(2), QByteArray::fromHex("1b32"));
    EXPECT_EQ(black48.mid(3, 5), QByteArray::fromHex("1b2a214002"));
    EXPECT_EQ(bandColumns(black48, 576, 0), QByteArray(3 * 576, char(0xff)));
    EXPECT_EQ(bandColumns(black48, 576, 1), QByteArray(3 * 576, char(0xff)));
    EXPECT_EQ(bandColumns(black48, 576, 2), QByteArray(3 * 576, '\0'));

    const QByteArray black50 = escstar::packBands(pixels(576, 50, Qt::black), 576, 50);
    const QByteArray third = bandColumns(black50, 576, 2);
    EXPECT_EQ(third.left(3), QByteArray::fromHex("c00000"));  // two rows, then 22 white ones
    EXPECT_EQ(third.count(char(0xc0)), 576);
}

TEST(EscStarBands, NarrowPaperHeader) {
    const QByteArray b = escstar::packBands(pixels(384, 10, Qt::white), 384, 10);
    EXPECT_EQ(b.size(), 3 + 1158 + 2);
    // 80 01 is 0x0180 = 384, low byte first.
    EXPECT_EQ(b.mid(3, 5), QByteArray::fromHex("1b2a218001"));
    EXPECT_EQ(b.at(3 + 1157), '\n');
}

struct LumCase {
    QColor colour;
    int alpha;
    int threshold;
    bool dot;
};

class EscStarLuminance : public ::testing::TestWithParam<LumCase> {};

TEST_P(EscStarLuminance, DotWhereLuminanceIsBelowTheThreshold) {
    const LumCase &c = GetParam();
    const QByteArray px = pixels(1, 1, c.colour, c.alpha);
    const QByteArray bands = escstar::packBands(px, 1, 1, c.threshold);
    // Byte 8 is the first column byte, after the 3-byte opener and 5-byte header; a single pixel
    // can only set its top bit.
    EXPECT_EQ(bands.at(8) == char(0x80), c.dot);
    // threshold() is called without a limit of its own, so it is compared only in the cases that
    // use the default.
    if (c.threshold == escstar::kDefaultThreshold) {
        const QImage bw = escstar::threshold(reinterpret_cast<const uchar *>(px.constData()), 1, 1);
        EXPECT_EQ(bw.pixelColor(0, 0), c.dot ? QColor(Qt::black) : QColor(Qt::white));
    }
}

// The limit itself is paper: grey 160 against 160 leaves no dot, 159 does. Black with alpha 0
// still counts as a dot.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscStarLuminance,
    ::testing::Values(LumCase{QColor(160, 160, 160), 255, 160, false}, LumCase{QColor(159, 159, 159), 255, 160, true},
                      LumCase{QColor(255, 0, 0), 255, 160, true}, LumCase{QColor(0, 255, 0), 255, 160, true},
                      LumCase{QColor(0, 0, 255), 255, 160, true}, LumCase{QColor(255, 255, 0), 255, 160, false},
                      LumCase{QColor(0, 0, 0), 0, 160, true},  // never painted
                      LumCase{QColor(140, 140, 140), 255, 128, false}, LumCase{QColor(127, 127, 127), 255, 128, true}));

TEST(EscStarBands, TopRowIsTheHighBitOfEachThirdOfTheBand) {
    QByteArray px = pixels(2, 24, Qt::white);
    auto darken = [&](int x, int y) { px[4 * (y * 2 + x)] = px[4 * (y * 2 + x) + 1] = px[4 * (y * 2 + x) + 2] = 0; };
    darken(0, 0);
    darken(0, 9);
    darken(1, 23);
    const QByteArray cols = bandColumns(escstar::packBands(px, 2, 24), 2, 0);
    // Row 9 is the second bit of the second byte, 0x40; row 23 is the lowest bit of the third,
    // 0x01.
    EXPECT_EQ(cols, QByteArray::fromHex("804000 000001"));
}

TEST(EscStarBands, ShortPixelDataIsRefused) {
    // A 4 x 4 picture needs 64 bytes, so 10 must throw instead of being read past their end.
    EXPECT_THROW(escstar::packBands(QByteArray(10, '\0'), 4, 4), std::invalid_argument);
}

}  // namespace
