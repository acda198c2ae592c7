/*
 * Builds a ticket as one growing string of ESC/POS bytes, in the order of the calls. Text goes
 * through line(), which converts it, returns to the left edge, sends the style difference and ends
 * with LF; rules and banners are made of such lines. The remembered style has to mirror the
 * printer's, so a ticket starts with initialise(), and take() hands the bytes over at the end.
 */
#include "core/printer/esc_pos_builder.h"

#include "core/printer/escstar_bands.h"
#include "core/printer/paper.h"
#include "core/printer/ticket_text.h"

#include <algorithm>

EscPosBuilder::EscPosBuilder(int paperWidthMm) : paperMm_(paperWidthMm) {}

int EscPosBuilder::columns() const {
    return columnsForPaper(paperMm_);
}

int EscPosBuilder::dots() const {
    return dotsForPaper(paperMm_);
}

void EscPosBuilder::initialise() {
    bytes_.append("\x1b\x40", 2);
    current_ = PrintStyle{};
}

void EscPosBuilder::codeTable0() {
    // The length is explicit because the zero byte would end a C string early.
    bytes_.append("\x1b\x74\x00", 3);
}

// Leaves the remembered style alone, so bytes that alter alignment or size here would make later
// style differences wrong.
void EscPosBuilder::raw(const QByteArray &bytes) {
    bytes_.append(bytes);
}

void EscPosBuilder::styleChange(const PrintStyle &style) {
    if (style.align != current_.align) {
        const char code = style.align == PrintAlign::Left ? '0' : style.align == PrintAlign::Center ? '1' : '2';
        bytes_.append("\x1b\x61", 2);
        bytes_.append(code);
    }
    if (style.bold != current_.bold) bytes_.append(style.bold ? "\x1b\x45\x01" : "\x1b\x45\x00", 3);
    if (style.reverse != current_.reverse) bytes_.append(style.reverse ? "\x1d\x42\x01" : "\x1d\x42\x00", 3);
    if (style.width != current_.width || style.height != current_.height) {
        bytes_.append("\x1d\x21", 2);
        // Width factor in the high four bits, height factor in the low four, each less one: width
        // 2 and height 1 give 16, 2 by 2 gives 17.
        bytes_.append(char(16 * (style.width - 1) + (style.height - 1)));
    }
    bytes_.append("\x1c\x2e", 2);
    current_ = style;
}

void EscPosBuilder::line(const QString &text, const PrintStyle &style) {
    // Convert first: a line that cannot print leaves no half-written bytes behind.
    const QByteArray converted = ticket_text::toPrinterBytes(text);
    bytes_.append("\x1b\x24\x00\x00", 4);
    styleChange(style);
    bytes_.append(converted);
    bytes_.append('\n');
}

void EscPosBuilder::rule() {
    line(QString(columns(), QLatin1Char('-')));
}

void EscPosBuilder::blankLines(int n) {
    if (n >= 1) bytes_.append(QByteArray(n, '\n'));
}

void EscPosBuilder::feed(int n) {
    if (n < 0 || n > 255) return;
    bytes_.append("\x1b\x64", 2);
    bytes_.append(char(n));
}

void EscPosBuilder::cut() {
    bytes_.append("\n\n\n\n\n\x1d\x56\x30", 8);
}

void EscPosBuilder::bitImage(const QImage &image, PrintAlign align) {
    styleChange(PrintStyle{}.with(align));
    // Passes 128 in place of the default 160, so greys of luminance 128 to 159 stay white here.
    bytes_.append(escstar::packBands(escstar::rgbaBytes(image), image.width(), image.height(), 128));
}

void EscPosBuilder::wideBanner(const QString &text, const PrintStyle &style) {
    // At 48 columns the limit is 24, at 32 it is 16, so "*** KITCHEN ORDER ***" with its 21
    // characters fits on one line only on the wider paper.
    const int width = columns() / 2;
    // Wrapping is only there to fit half the columns: a banner that already fits on one line
    // keeps the spacing it was written with ("TABLE 4  SEAT 2").
    const QString oneLine = text.trimmed();
    const bool plainSpaces =
        std::none_of(oneLine.begin(), oneLine.end(), [](QChar c) { return c.isSpace() && c != QLatin1Char(' '); });
    if (!oneLine.isEmpty() && oneLine.size() <= width && plainSpaces) {
        line(oneLine, style);
        return;
    }
    for (const QString &piece : ticket_text::wrapToWidth(text, width)) line(piece, style);
}
