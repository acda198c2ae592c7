#pragma once

#include "features/dayclose/figure_rows.h"

class AppCard;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace features::dayclose {

// Rows of figures into `column`: the label at the left, the amount (region's money text) or the
// text at the right, dividers as lines; bold rows heavier, variance texts in their colour.
void addFigureRows(QVBoxLayout *column, const FigureRows &rows);
// A card holding only these rows.
AppCard *figureCard(const FigureRows &rows);
// A section title over a card.
QLabel *sectionTitle(const QString &text);

}  // namespace features::dayclose
