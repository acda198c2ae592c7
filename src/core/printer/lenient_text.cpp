/*
 * Copies a text character by character, trying each one against the ticket conversion and putting
 * "?" where it is refused. Only the first replacement in an object's life is logged.
 */
#include "core/printer/lenient_text.h"

#include "core/printer/ticket_text.h"
#include "core/utils/log.h"

QString LenientText::operator()(const QString &text) {
    QString out;
    out.reserve(text.size());
    bool replaced = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is taken as one character, so an emoji becomes one "?" and not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;  // one character outside the printer's range
            out += QLatin1Char('?');
            replaced = true;
            continue;
        }
        try {
            ticket_text::toPrinterBytes(QString(c));
            out += c;
        } catch (const ticket_text::UnprintableText &) {
            out += QLatin1Char('?');
            replaced = true;
        }
    }
    if (replaced && !logged_) {
        logged_ = true;
        logLine(QStringLiteral("[Printer] %1: unprintable characters printed as ?").arg(ticket_));
    }
    return out;
}
