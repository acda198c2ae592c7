/*
 * Shows an amount as formatted text and keeps the number beside it, so the amount can be read back
 * without parsing.
 */
#include "core/widgets/price_text.h"

#include "core/region/current/current_region.h"
#include "core/widgets/text_style.h"

PriceText::PriceText(double amount, const TextStyle &style, QWidget *parent)
    : MeasuredLabel(QString(), parent), amount_(amount) {
    applyTextStyle(this, style);
    setText(format(amount));
}

void PriceText::setAmount(double amount) {
    amount_ = amount;
    setText(format(amount));
}

QString PriceText::format(double amount, bool showSymbol) {
    // The region is read at each call; text already formatted stays as it was until setAmount runs
    // again.
    return region::current().money(amount, showSymbol).trimmed();
}
