/*
 * Turns figure rows into labelled lines, either inside a caller's column, as a widget of its own
 * or as a whole card. Both wrappers go through addFigureRows, so a row looks the same wherever it
 * is drawn. The one exception is a lone divider, which needs no box and is returned as the bare
 * line.
 */
#include "features/dayclose/widgets/figure_card.h"

#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/price_text.h"
#include "core/widgets/text_style.h"
#include "features/dayclose/widgets/history_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::dayclose {

void addFigureRows(QVBoxLayout *column, const FigureRows &rows, const QString &name) {
    for (const FigureRow &r : rows) {
        if (r.kind == FigureRow::Kind::divider) {
            column->addWidget(dividerLine());
            continue;
        }
        auto *line = new QHBoxLayout;
        line->setSpacing(12);
        QLabel *label = styledLabel(r.label, AppTypography::bodyMedium());
        if (r.bold) {
            QFont heavy = label->font();
            heavy.setWeight(QFont::DemiBold);
            label->setFont(heavy);
        }
        label->setTextFormat(Qt::PlainText);  // custom method names come from the settings
        label->setWordWrap(true);
        line->addWidget(label, 1);
        // An amount is handed over as a number for PriceText to write; other rows carry finished
        // text.
        QLabel *value =
            r.kind == FigureRow::Kind::amount
                ? new PriceText(r.amount, r.bold ? AppTypography::priceMedium() : AppTypography::bodyMedium())
                : styledLabel(r.text, r.bold ? AppTypography::label() : AppTypography::bodyMedium());
        value->setTextFormat(Qt::PlainText);
        // The label goes in unchanged, leading spaces included, so rewording or indenting a row
        // also changes the name by which its value is found.
        if (!name.isEmpty()) value->setObjectName(name + QLatin1Char('.') + r.label);
        // A toned value turns bold even in a row that is not, while its label keeps the normal
        // weight.
        if (r.bold || r.tone) {
            QFont heavy = value->font();
            heavy.setBold(true);
            value->setFont(heavy);
            if (r.tone) paintVariance(value, *r.tone);
        }
        line->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
        column->addLayout(line);
    }
}

QWidget *figureRowWidget(const FigureRow &row, const QString &name) {
    if (row.kind == FigureRow::Kind::divider) return dividerLine();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    // Without margins, a row placed on its own lines up with rows added straight to a column.
    column->setContentsMargins(0, 0, 0, 0);
    addFigureRows(column, {row}, name);
    return box;
}

AppCard *figureCard(const FigureRows &rows, const QString &name) {
    auto *card = new AppCard;
    card->setObjectName(name);
    // The cast is unchecked and relies on AppCard having a vertical box layout.
    auto *column = static_cast<QVBoxLayout *>(card->layout());
    column->setSpacing(6);
    addFigureRows(column, rows, name);
    return card;
}

QLabel *sectionTitle(const QString &text) {
    QLabel *title = styledLabel(text, AppTypography::headingSmall());
    title->setContentsMargins(2, 8, 0, 0);
    return title;
}

}  // namespace features::dayclose
