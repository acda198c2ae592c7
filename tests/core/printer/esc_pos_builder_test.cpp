/*
 * Pins the exact bytes EscPosBuilder emits for styles, lines, rules, feeds, images and banners.
 * The builder remembers the last style and sends only what differs, so the order of calls within a
 * test decides the result. take() returns the bytes so far and empties the buffer, but the
 * remembered style stays.
 */
#include "core/printer/esc_pos_builder.h"
#include "core/printer/ticket_text.h"
#include "ticket_fixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(EscPosBuilder, StyleChangeSendsOnlyDifferencesThenKanjiOff) {
    EscPosBuilder b(80);
    b.styleChange(PrintStyle{});
    EXPECT_EQ(b.take(), hex("1c2e"));
    b.styleChange(PrintStyle{}.centered().boldened().doubleWidth());
    EXPECT_EQ(b.take(), hex("1b6131 1b4501 1d2110 1c2e"));
    b.styleChange(PrintStyle{});
    EXPECT_EQ(b.take(), hex("1b6130 1b4500 1d2100 1c2e"));
    b.styleChange(PrintStyle{}.right().reversed().doubleHeight());
    EXPECT_EQ(b.take(), hex("1b6132 1d4201 1d2101 1c2e"));
    // Differences go out in a fixed order: alignment, bold, reverse, size. Reverse is switched off
    // here because the previous style had it on.
    b.styleChange(PrintStyle::banner());
    EXPECT_EQ(b.take(), hex("1b6131 1b4501 1d4200 1d2111 1c2e"));
}

TEST(EscPosBuilder, InitialiseForgetsTheStyleWithoutSendingIt) {
    EscPosBuilder b(58);
    b.styleChange(PrintStyle{}.boldened());
    b.take();
    // The initialise command resets the printer's style, so the builder returns to the default too
    // and sends no bold-off before "Hi".
    b.initialise();
    b.line("Hi");
    EXPECT_EQ(b.take(), hex("1b40 1b240000 1c2e 4869 0a"));
}

TEST(EscPosBuilder, RuleFeedCutAndBlankLines) {
    EscPosBuilder narrow(58), wide(80);
    narrow.rule();
    wide.rule();
    EXPECT_EQ(narrow.take(), hex("1b240000 1c2e") + QByteArray(32, '-') + "\n");
    EXPECT_EQ(wide.take(), hex("1b240000 1c2e") + QByteArray(48, '-') + "\n");
    wide.feed(3);
    // Counts of 300, -1 and 0 add no bytes; the expected stream holds just feed(3), two blank
    // lines and the cut.
    wide.feed(300);
    wide.feed(-1);
    wide.blankLines(0);
    wide.blankLines(2);
    wide.cut();
    EXPECT_EQ(wide.take(), hex("1b6403 0a0a 0a0a0a0a0a 1d5630"));
}

TEST(EscPosBuilder, UnprintableLineLeavesNoBytesAndKeepsTheStyle) {
    EscPosBuilder b(80);
    EXPECT_THROW(b.line(QString::fromUtf8("\u20ac 5"), PrintStyle{}.boldened()), ticket_text::UnprintableText);
    EXPECT_TRUE(b.bytes().isEmpty());
    // No bold-off appears here, which shows the failed line did not leave its bold style behind.
    b.line("x");
    EXPECT_EQ(b.take(), hex("1b240000 1c2e 78 0a"));
}

// A height of 24 gives 24 / 24 + 1 = 2 bands, the second blank. Column 7 starts at byte 21, so its
// bottom dot is the low bit of byte 23.
TEST(EscPosBuilder, BitImageOfEightByTwentyFourSendsTwoBands) {
    QImage img(8, 24, QImage::Format_RGBA8888);
    img.fill(Qt::white);
    img.setPixelColor(0, 0, QColor(127, 127, 127));   // below 128: a dot
    img.setPixelColor(1, 23, QColor(128, 128, 128));  // not below 128: paper
    img.setPixelColor(7, 23, Qt::black);
    EscPosBuilder b(80);
    b.bitImage(img, PrintAlign::Right);
    QByteArray band1 = hex("1b2a21 0800");
    QByteArray cols(24, '\0');
    cols[0] = char(0x80);
    cols[7 * 3 + 2] = char(0x01);
    band1 += cols + "\n";
    const QByteArray band2 = hex("1b2a21 0800") + QByteArray(24, '\0') + "\n";
    EXPECT_EQ(b.take(), hex("1b6132 1c2e 1b3310") + band1 + band2 + hex("1b32"));
}

// Double width halves the columns to 16 and 24. The text is 21 long, so it wraps on narrow paper
// only; the second line repeats no style.
TEST(EscPosBuilder, WideBannerWrapsAtHalfTheColumns) {
    EscPosBuilder narrow(58), wide(80);
    narrow.wideBanner("*** KITCHEN ORDER ***", PrintStyle::banner());
    wide.wideBanner("*** KITCHEN ORDER ***", PrintStyle::banner());
    EXPECT_EQ(narrow.take(),
              hex("1b240000 1b6131 1b4501 1d2111 1c2e") + "*** KITCHEN\n" + hex("1b240000 1c2e") + "ORDER ***\n");
    EXPECT_EQ(wide.take(), hex("1b240000 1b6131 1b4501 1d2111 1c2e") + "*** KITCHEN ORDER ***\n");
}

TEST(EscPosBuilder, WideBannerThatFitsKeepsItsSpacing) {
    const QByteArray start = hex("1b240000 1b6131 1b4501 1d2111 1c2e");
    const QByteArray next = hex("1b240000 1c2e");
    struct Case {
        int paper;
        QString text;
        QByteArray bytes;
    };
    // Trimmed text that fits keeps its double space (15 of 16). At 17 it is wrapped by words with
    // single spaces, which brings "TABLE 12 SEAT 10" down to 16 and onto one line. Blank text
    // sends nothing, not even a style.
    for (const Case &c : {Case{58, " TABLE 4  SEAT 2 ", start + "TABLE 4  SEAT 2\n"},
                          Case{58, "TABLE 12  SEAT 10", start + "TABLE 12 SEAT 10\n"},
                          Case{58, "TABLE 120  SEAT 10", start + "TABLE 120 SEAT\n" + next + "10\n"},
                          Case{80, "# A1\tB2", start + "# A1 B2\n"},
                          Case{80, "ONE\nTWO", start + "ONE\n" + next + "TWO\n"}, Case{80, "   ", QByteArray()}}) {
        EscPosBuilder b(c.paper);
        b.wideBanner(c.text, PrintStyle::banner());
        EXPECT_EQ(b.take(), c.bytes) << c.text.toStdString();
    }
}

}  // namespace
