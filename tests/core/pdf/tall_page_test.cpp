/*
 * Draws on single pages of free height and reads the finished PDF back to check its size, text
 * positions and structure. Coordinates are layout units, and kA4WidthPoints divided by the layout
 * width scales them to points, so the page is A4 wide whatever layout width was chosen. finish()
 * yields the bytes that each of these checks works on, including one that follows the
 * cross-reference table by hand.
 */
#include "core/pdf/tall_page.h"

#include "support/pdf_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using testing_support::readPdf;

namespace {

TEST(TallPage, PageIsExactlyA4WideAndAsTallAsTheDrawing) {
    struct Case {
        double layoutWidth;
        double layoutHeight;
    };
    // Heights below, at and far above a whole A4 page, in both layout widths.
    for (const Case c : {Case{1240, 300}, Case{1240, 1754}, Case{1000, 766}, Case{1240, 40000}, Case{1000, 286.5}}) {
        SCOPED_TRACE(c.layoutHeight);
        pdf::TallPage page(c.layoutWidth, c.layoutHeight);
        page.fill(Qt::white);
        page.text(QStringLiteral("TOP LINE"), {.x = 40, .y = 0, .size = 24});
        // Drawn 40 units above the lower edge, so it would be missing from a page cut too short.
        page.text(QStringLiteral("LAST LINE"), {.x = 40, .y = c.layoutHeight - 40, .size = 24});
        const auto read = readPdf(page.finish());
        EXPECT_EQ(read.pages, 1);
        EXPECT_NEAR(read.widthPoints, 595.276, 0.001);
        // pdfinfo prints six significant digits.
        const double expected = c.layoutHeight * pdf::kA4WidthPoints / c.layoutWidth;
        // The tolerance grows with the height because of those six digits: 40000 units at width
        // 1240 are about 19'202 points, which allows 0.19.
        EXPECT_NEAR(read.heightPoints, expected, std::max(0.001, expected * 1e-5));
        // Both ends of the drawing are on the page, as text.
        EXPECT_TRUE(read.text.contains(QStringLiteral("TOP LINE"))) << read.text.toStdString();
        EXPECT_TRUE(read.text.contains(QStringLiteral("LAST LINE"))) << read.text.toStdString();
    }
}

TEST(TallPage, RightAlignedTextEndsAtItsX) {
    pdf::TallPage page(1240, 200);
    page.text(QStringLiteral("LEFT"), {.x = 40, .y = 40, .size = 30});
    page.text(QStringLiteral("RIGHT"), {.x = 1200, .y = 40, .size = 30, .weight = 800, .right = true});
    page.text(QStringLiteral("WRAPPED RIGHT"), {.x = 1200, .y = 120, .size = 30, .width = 600, .right = true});
    const auto read = readPdf(page.finish());
    const double scale = pdf::kA4WidthPoints / 1240;
    const auto *left = read.word(QStringLiteral("LEFT"));
    const auto *right = read.word(QStringLiteral("RIGHT"));
    // A word that was not found gives a null pointer, so this must stop the test before the
    // positions are read.
    ASSERT_TRUE(left && right) << read.text.toStdString();
    EXPECT_NEAR(left->xMin, 40 * scale, 2);
    EXPECT_NEAR(right->xMax, 1200 * scale, 2);
    EXPECT_NEAR(right->yMin, left->yMin, 0.5);
    // Tops at the given y: a 30-pixel font's box starts at or just below it.
    EXPECT_GE(left->yMin, 40 * scale - 0.5);
    EXPECT_LT(left->yMin, (40 + 30) * scale);
    EXPECT_TRUE(read.text.contains(QStringLiteral("WRAPPED RIGHT")));
}

TEST(TallPage, KeepsTextsOutsideLatinAndTheShapesAsVectors) {
    pdf::TallPage page(1000, 300);
    page.fill(Qt::white);
    page.bar(48, 952, 100, 2, QColor(0x0E, 0x8F, 0x4E));
    page.text(QStringLiteral("Café ₹ 1,250.50 · مطعم"), {.x = 48, .y = 150, .size = 20});
    const QByteArray bytes = page.finish();
    EXPECT_FALSE(bytes.contains("/Subtype /Image"));
    const auto read = readPdf(bytes);
    EXPECT_TRUE(read.text.contains(QStringLiteral("Café ₹ 1,250.50"))) << read.text.toStdString();
}

TEST(TallPage, PageBoxRewriteKeepsTheCrossReferencesValid) {
    pdf::TallPage page(1240, 5000);
    // The last row starts at 40 + 99 * 48 = 4792, still inside the 5000 units.
    for (int i = 0; i < 100; ++i) page.text(QStringLiteral("Row %1").arg(i), {.x = 40, .y = 40.0 + i * 48, .size = 22});
    const QByteArray bytes = page.finish();
    // Every object the table lists starts where the table says it does.
    const qsizetype xref = bytes.lastIndexOf("\nxref\n");
    ASSERT_GT(xref, 0);
    // Skips the six characters of "\nxref\n". The first line left is the section header, a first
    // object number and a count; the entry on line k then belongs to object k - 1.
    const QList<QByteArray> lines = bytes.mid(xref + 6).split('\n');
    const int count = lines[0].split(' ')[1].toInt();
    int checked = 0;
    for (int k = 1; k <= count; ++k) {
        const QByteArray entry = lines[k];
        // Free entries end in "f" and point to no object; object 0 is always one of them.
        if (!entry.contains(" n")) continue;
        const qsizetype offset = entry.left(10).toLongLong();
        EXPECT_TRUE(bytes.mid(offset, 20).startsWith(QByteArray::number(k - 1) + " 0 obj")) << k - 1;
        ++checked;
    }
    // Keeps the loop from passing without having compared any entries.
    EXPECT_GT(checked, 3);
    const qsizetype start = bytes.lastIndexOf("startxref");
    // The number follows "startxref" and a line break, ten characters in all. The table begins one
    // byte after the match, which started at the line break before the word.
    EXPECT_EQ(bytes.mid(start + 10).split('\n')[0].toLongLong(), xref + 1);
    EXPECT_TRUE(readPdf(bytes).info.contains(QStringLiteral("Pages:")));
}

// The scale divides by the layout width, so a width of zero has no valid scale and the constructor
// throws.
TEST(TallPage, RefusesAPageWithoutWidth) {
    EXPECT_THROW(pdf::TallPage(0, 100), std::runtime_error);
}

}  // namespace
