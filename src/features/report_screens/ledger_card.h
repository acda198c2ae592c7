#pragma once

// The titled cards of the purchases and credit-book sections and the rows they share: a label
// with its amount, a small caption, and a tinted chip ("CASH", "CREDIT", "GAVE", "GOT").

#include "core/widgets/widgets_fwd.h"

#include <QColor>
#include <QString>

namespace features::report_screens {

// A card with the title in blue above its rows; `column` receives the card's column.
QWidget *ledgerCard(const QString &objectName, const QString &title, QVBoxLayout *&column);
// The label on the left, muted and cut, and the value on the right.
void ledgerRow(QVBoxLayout *column, const QString &label, const QString &value);
void ledgerCaption(QVBoxLayout *column, const QString &text);
// A small chip in `tone`, filled with it at 14 %.
QLabel *toneChip(const QString &text, const QColor &tone);

}  // namespace features::report_screens
