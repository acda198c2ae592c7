/*
 * Lays out bill rows by counting characters, so that columns line up in a fixed-width font. The
 * column widths follow from the builder's line length, and each row goes out as lines of that
 * builder, which must outlive this object.
 */
#include "core/printer/bill_text_rows.h"

#include "core/printer/ticket_text.h"

#include <algorithm>

using ticket_text::padLeft;
using ticket_text::padRight;
using ticket_text::wrapToWidth;

// At 32 columns the item gets 32 - 7 - 9 - 4 = 12 characters; at 48 it gets 22.
BillTextRows::BillTextRows(EscPosBuilder &builder)
    : b_(builder), cols_(builder.columns()), rateWidth_(cols_ == 32 ? 7 : 10), amountWidth_(cols_ == 32 ? 9 : 12) {}

QString BillTextRows::two(const QString &label, const QString &value) const {
    const QString v = value.size() > cols_ ? value.right(cols_) : value;
    const int w = std::max(0, cols_ - int(v.size()));
    QString l = label;
    // With 32 columns and a value of 8, the label has 24: a longer one keeps 21 and ".. ". Below 3
    // there is no room for the dots.
    if (l.size() > w) l = w < 3 ? l.left(w) : l.left(w - 3) + QStringLiteral(".. ");
    return padRight(l, w) + v;
}

QString BillTextRows::four(const QString &item, const QString &qty, const QString &rate, const QString &amount) const {
    const int w = itemWidth();
    const QString it = item.size() > w ? item.left(w - 2) + QStringLiteral("..") : item;
    return padRight(it, w) + padLeft(qty, 4) + padLeft(rate, rateWidth_) + padLeft(amount, amountWidth_);
}

void BillTextRows::emitLines(const QString &text, const PrintStyle &style, bool wide, const QString &indent) {
    const int width = (wide ? cols_ / 2 : cols_) - int(indent.size());
    for (const QString &piece : wrapToWidth(text, width)) b_.line(indent + piece, style);
}

void BillTextRows::emitRow(const QString &label, const QString &value) {
    if (label.size() + 1 + value.size() > cols_) {
        b_.line(label);
        for (const QString &piece : wrapToWidth(value, cols_ - 2)) b_.line(QStringLiteral("  ") + piece);
        return;
    }
    b_.line(two(label, value));
}

void BillTextRows::field(const QString &label, const QString &value) {
    const QString prefix = padRight(label, 8) + QStringLiteral(": ");
    // The prefix takes 8 + 2 characters, which leaves 22 of 32 for each piece.
    const QStringList pieces = wrapToWidth(ticket_text::clean(value), cols_ - 10);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        b_.line((i == 0 ? prefix : QString(10, QLatin1Char(' '))) + pieces[i], PrintStyle{}.boldened());
}
