#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Text rules shared by every printed ticket: wrapping to the paper's columns, cleaning
// user-entered names, amounts, and turning text into the printer's bytes.
namespace ticket_text {

// A text that holds a character the printer's text mode cannot show (above U+00FF).
class UnprintableText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lines of at most `width` characters: words are kept whole unless longer than a line,
// runs of white space become one space, blank paragraphs give nothing.
QStringList wrapToWidth(const QString &text, int width);

// "&amp;" and "&#38;" become "&", the middle dot and the en dash become "-".
QString clean(const QString &text);

// Every UTF-16 code unit below 128 (an empty text is ASCII).
bool isAscii(const QString &text);

// Exactly two decimals, no currency, no grouping: 12.50.
QString fmtAmount(double amount);

// No decimals for a whole amount (25), two otherwise (12.50).
QString trimMoney(double amount);

// The printer bytes of a text: typographic quotes and bullets made plain, then one byte
// per character, control characters as blanks. Throws UnprintableText for a character
// above U+00FF.
QByteArray toPrinterBytes(const QString &text);

// `text` filled with spaces on the right (or on the left) to `width` characters.
QString padRight(const QString &text, int width);
QString padLeft(const QString &text, int width);

}  // namespace ticket_text
