/*
 * Turns user-entered text into lines that fit the paper and into single-byte printer data. The
 * functions keep no state and work on copies, so callers chain them as needed. Widths count UTF-16
 * code units, which match the bytes because toPrinterBytes writes one byte per unit.
 */
#include "core/printer/ticket_text.h"

#include "core/utils/number_format.h"

#include <QRegularExpression>

namespace ticket_text {

// Fills each line greedily and cuts only words longer than a line. At width 5, "ab cdefghi" gives
// "ab", "cdefg" and "hi"; the remainder "hi" stays open for the next word.
QStringList wrapToWidth(const QString &text, int width) {
    QStringList out;
    // At width 0 the cutting loop below would never shorten the word and so never end.
    if (width < 1) return out;
    // Any white space splits words, the no-break space and the other Unicode blanks included.
    const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        QString line;
        const QStringList words = paragraph.trimmed().split(blanks, Qt::SkipEmptyParts);
        for (QString word : words) {
            while (word.size() > width) {
                if (!line.isEmpty()) {
                    out << line;
                    line.clear();
                }
                out << word.left(width);
                word = word.mid(width);
            }
            if (word.isEmpty()) continue;
            if (!line.isEmpty()) {
                if (line.size() + 1 + word.size() <= width) {
                    line += QLatin1Char(' ') + word;
                    continue;
                }
                out << line;
            }
            line = word;
        }
        if (!line.isEmpty()) out << line;
    }
    return out;
}

QString clean(const QString &text) {
    QString s = text;
    // The order matters for doubly escaped text: "&amp;#38;" first becomes "&#38;", then "&".
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    s.replace(QStringLiteral("&#38;"), QStringLiteral("&"));
    s.replace(QChar(0x00B7), QLatin1Char('-'));
    s.replace(QChar(0x2013), QLatin1Char('-'));
    return s;
}

bool isAscii(const QString &text) {
    for (const QChar c : text)
        if (c.unicode() >= 128) return false;
    return true;
}

QString fmtAmount(double amount) {
    return fmt::fixed(amount, 2);
}

QString trimMoney(double amount) {
    return fmt::compactAmount(amount);
}

QByteArray toPrinterBytes(const QString &text) {
    QString s = text;
    // These replacements must precede the range check, since U+2019 and U+2022 lie above 0xFF and
    // would throw.
    s.replace(QChar(0x2019), QLatin1Char('\''));
    s.replace(QChar(0x00B4), QLatin1Char('\''));
    s.replace(QChar(0x00BB), QLatin1Char('"'));
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    s.replace(QChar(0x2022), QLatin1Char('.'));
    QByteArray out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c.unicode() > 0xFF)
            throw UnprintableText(
                QStringLiteral("Cannot print the character U+%1 as text")
                    .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                    .toStdString());
        // A control character from a name or note would be a printer command: it prints as a blank,
        // which also keeps the columns of the line in place.
        out.append(c.unicode() < 0x20 ? ' ' : static_cast<char>(c.unicode()));
    }
    return out;
}

QString padRight(const QString &text, int width) {
    return text.leftJustified(width, QLatin1Char(' '));
}

QString padLeft(const QString &text, int width) {
    return text.rightJustified(width, QLatin1Char(' '));
}

}  // namespace ticket_text
