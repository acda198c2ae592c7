#pragma once

#include "core/printer/esc_pos_builder.h"

#include <QString>

// The row shapes of the text bill: columns made of spaces inside one printed line.
class BillTextRows {
public:
    explicit BillTextRows(EscPosBuilder &builder);

    int cols() const { return cols_; }
    int itemWidth() const { return cols_ - rateWidth_ - amountWidth_ - 4; }
    int rateWidth() const { return rateWidth_; }
    int amountWidth() const { return amountWidth_; }

    // Label left, value right; a long label is cut with ".. ", a long value keeps its end.
    QString two(const QString &label, const QString &value) const;
    // ITEM, QTY (4), RATE, AMOUNT columns; a long item is cut with "..".
    QString four(const QString &item, const QString &qty, const QString &rate, const QString &amount) const;

    // Wrapped at the columns (half of them when wide) less the indent; each piece one line.
    void emitLines(const QString &text, const PrintStyle &style = {}, bool wide = false, const QString &indent = {});
    // `two` when label, a space and value fit; else the label, then the value indented by 2.
    void emitRow(const QString &label, const QString &value);
    // "Name    : value" in bold, continuation pieces under the value.
    void field(const QString &label, const QString &value);

private:
    EscPosBuilder &b_;
    int cols_;
    int rateWidth_;
    int amountWidth_;
};
