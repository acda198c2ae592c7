/*
 * Checks how ticket text is prepared for the printer: wrapped to a width, freed of entities and
 * odd punctuation, and turned into Latin-1 bytes. Wrapping is driven by a table of cases, each run
 * as its own test. The rest pins amounts, paper sizes and date layouts as exact strings or
 * numbers.
 */
#include "core/printer/ticket_text.h"
#include "core/printer/paper.h"

#include <gtest/gtest.h>

using namespace ticket_text;

namespace {

struct WrapCase {
    QString text;
    int width;
    QStringList lines;
};

class WrapToWidth : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapToWidth, GivesLinesNoLongerThanTheWidth) {
    const WrapCase &c = GetParam();
    EXPECT_EQ(wrapToWidth(c.text, c.width), c.lines);
}

const QString k70 = QString(70, QLatin1Char('x'));

// A line may fill the width exactly: "ab cd" fits 5 but breaks at 4. A word longer than the width
// starts on a line of its own and is cut, so abcdefgh at 4 gives abcd and efgh. Blank lines
// vanish, and a no-break space is a place to break like a plain one.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapToWidth,
    ::testing::Values(WrapCase{"", 10, {}}, WrapCase{"anything at all", 0, {}}, WrapCase{"abc", -3, {}},
                      WrapCase{"first\n\nlast", 20, {"first", "last"}}, WrapCase{"one\n   \ntwo", 20, {"one", "two"}},
                      WrapCase{k70, 32, {k70.left(32), k70.mid(32, 32), k70.right(6)}}, WrapCase{"ab cd", 5, {"ab cd"}},
                      WrapCase{"ab cd", 4, {"ab", "cd"}},
                      WrapCase{"  spaced \t  out   words ", 40, {"spaced out words"}},
                      WrapCase{"hi abcdefgh", 4, {"hi", "abcd", "efgh"}},
                      WrapCase{QString::fromUtf8("Paneer\u00a0Tikka\u2003Roll"), 8, {"Paneer", "Tikka", "Roll"}},
                      WrapCase{"*** KITCHEN ORDER ***", 16, {"*** KITCHEN", "ORDER ***"}},
                      WrapCase{"*** KITCHEN ORDER ***", 24, {"*** KITCHEN ORDER ***"}}));

TEST(TicketText, CleanReplacesEntitiesDotsAndDashes) {
    EXPECT_EQ(clean(QString::fromUtf8("Fish &amp; Chips \u00b7 Large")), "Fish & Chips - Large");
    EXPECT_EQ(clean(QString::fromUtf8("A &#38; B \u2013 C")), "A & B - C");
}

TEST(TicketText, AsciiTestLooksAtEveryCodeUnit) {
    EXPECT_TRUE(isAscii(""));
    EXPECT_TRUE(isAscii("Paneer Tikka ~}"));
    EXPECT_FALSE(isAscii(QString::fromUtf8("Caf\u00e9")));
    EXPECT_FALSE(isAscii(QString::fromUtf8("\u20b9 250")));
}

TEST(TicketText, AmountsWithTwoDecimalsOrNone) {
    EXPECT_EQ(fmtAmount(3), "3.00");
    EXPECT_EQ(fmtAmount(12.5), "12.50");
    EXPECT_EQ(fmtAmount(10.605), "10.61");
    EXPECT_EQ(trimMoney(25.0), "25");
    EXPECT_EQ(trimMoney(12.5), "12.50");
    EXPECT_EQ(trimMoney(2.5), "2.50");
}

// Replacement isn't limited to characters Latin-1 lacks: the no-break space and the closing angle
// quote are in it and are still changed, while the accented e passes through as 0xE9.
TEST(TicketText, PrinterBytesAreLatin1AfterReplacements) {
    EXPECT_EQ(toPrinterBytes(QString::fromUtf8("It\u2019s \u00b4x\u00b4 \u00bb a\u00a0b \u2022")),
              QByteArray("It's 'x' \" a b ."));
    EXPECT_EQ(toPrinterBytes(QString::fromUtf8("Caf\u00e9")), QByteArray("Caf\xe9"));
}

// Each control character becomes one space, so 13 characters in give 13 bytes out. The length is
// passed because the text ends in a NUL, which would otherwise be taken for its end.
TEST(TicketText, ControlCharactersNeverReachThePrinterAsCommands) {
    // ESC @ (reset), GS V 0 (cut), a tab and a line feed inside one printed line
    EXPECT_EQ(toPrinterBytes(QString::fromLatin1("Tea\x1b@\x1dV0\tx\ny\0", 13)), QByteArray("Tea @ V0 x y "));
}

TEST(TicketText, CharactersAboveLatin1CannotPrintAsText) {
    EXPECT_THROW(toPrinterBytes(QString::fromUtf8("5 \u20ac")), UnprintableText);
    EXPECT_THROW(toPrinterBytes(QString::fromUtf8("\U0001F600")), UnprintableText);
}

// Both 0 and 112 fall to the wide layout; 58 is the narrow one.
TEST(Paper, ColumnsAndDots) {
    EXPECT_EQ(columnsForPaper(58), 32);
    EXPECT_EQ(columnsForPaper(80), 48);
    EXPECT_EQ(columnsForPaper(0), 48);
    EXPECT_EQ(dotsForPaper(58), 384);
    EXPECT_EQ(dotsForPaper(112), 576);
}

}  // namespace

#include "core/printer/ticket_dates.h"

namespace {

// Midnight's hour 0 prints as 12 AM. The kitchen leaves the hour unpadded, 7:05, where the drawn
// bill pads it, 07:45.
TEST(TicketDates, EnglishMonthsAndTwelveHourClock) {
    EXPECT_EQ(ticket_dates::kitchen(DateTime::local(2026, 3, 5, 19, 5, 42)), "05-Mar-2026  7:05 PM");
    EXPECT_EQ(ticket_dates::kitchen(DateTime::local(2026, 12, 25, 0, 30)), "25-Dec-2026  12:30 AM");
    EXPECT_EQ(ticket_dates::billText(DateTime::local(2025, 3, 5, 19, 45, 10)), "05-03-2025 19:45:10");
    EXPECT_EQ(ticket_dates::billDrawn(DateTime::local(2025, 3, 5, 7, 45, 10)), "05-Mar-2025   07:45 AM");
}

}  // namespace
