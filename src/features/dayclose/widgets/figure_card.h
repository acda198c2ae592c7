#pragma once

#include "core/widgets/widgets_fwd.h"
#include "features/dayclose/figure_rows.h"

namespace features::dayclose {

// Rows of figures into `column`: the label at the left, the amount (region's money text) or the
// text at the right, dividers as lines; bold rows heavier, variance texts in their colour.
// With a `name`, each row's value is named "<name>.<label>" (for driving and tests).
void addFigureRows(QVBoxLayout *column, const FigureRows &rows, const QString &name = {});
// One row as a widget of its own (kept per row by lists that update in place).
QWidget *figureRowWidget(const FigureRow &row, const QString &name = {});
// A card holding only these rows.
AppCard *figureCard(const FigureRows &rows, const QString &name = {});
// A section title over a card.
QLabel *sectionTitle(const QString &text);

}  // namespace features::dayclose
