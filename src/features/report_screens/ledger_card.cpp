/*
 * Supplies the parts from which ledger sections are put together. ledgerCard comes first and hands
 * back the column that ledgerRow and ledgerCaption then append to, in the order of the calls.
 * toneChip stands apart and returns a label that the caller places in a row of its own.
 */
#include "features/report_screens/ledger_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/text_style.h"
#include "features/report_screens/report_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::report_screens {

QWidget *ledgerCard(const QString &objectName, const QString &title, QVBoxLayout *&column) {
    auto *card = new AppCard;
    card->setObjectName(objectName);
    // Whatever the caller's pointer held is overwritten. The title goes in next, so the caller's
    // rows land below it.
    column = cardColumn(card);
    column->addWidget(reportLabel(title, AppTypography::headingSmall(), AppColors::cardBlue()));
    return card;
}

void ledgerRow(QVBoxLayout *column, const QString &label, const QString &value) {
    auto *line = new QHBoxLayout;
    QLabel *l = elidedReportLabel(label, AppTypography::bodyMedium(), AppColors::textSecondary());
    line->addWidget(l, 1);
    line->addWidget(reportLabel(value, AppTypography::priceSmall(), AppColors::textPrimary()));
    column->addLayout(line);
}

void ledgerCaption(QVBoxLayout *column, const QString &text) {
    column->addWidget(reportLabel(text, AppTypography::label(), AppColors::textMuted()));
}

QLabel *toneChip(const QString &text, const QColor &tone) {
    QColor tint = tone;
    tint.setAlphaF(0.14);
    QLabel *chip = reportLabel(text, sized(AppTypography::label(), 9, 800), tone);
    // setStyleSheet replaces the whole sheet, so the chip's rules are appended to the ones the
    // label already carries. Setting them alone would drop those.
    chip->setStyleSheet(chip->styleSheet() +
                        QStringLiteral(" background: %1; border-radius: 6px; padding: 1px 6px;").arg(cssColor(tint)));
    return chip;
}

}  // namespace features::report_screens
