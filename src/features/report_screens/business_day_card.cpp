/*
 * Builds the card for the running business day: a title row with an optional badge, the opening
 * time line, the total with its bill count, a row of payment chips and a closing note. The wording
 * and the badge decisions come from businessDayCardText, while the amounts are read straight from
 * the sales figures. The figures are read once during the build, so changed figures need a newly
 * built card.
 */
#include "features/report_screens/business_day_card.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/polished_style_sheet.h"
#include "core/widgets/price_text.h"
#include "features/report_screens/object_names.h"
#include "features/report_screens/report_widgets.h"
#include "features/report_screens/reports_screen_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::report_screens {

namespace {

QWidget *amountChip(const QString &label, double amount) {
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("bdChip"));
    // The #bdChip selector limits the background and the rounding to the chip itself. A plain
    // QFrame rule would also match the labels inside it, because QLabel derives from QFrame.
    setStyleSheetWhenPolished(chip, QStringLiteral("QFrame#bdChip { background: %1; border-radius: 10px; }")
                            .arg(cssColor(AppColors::surfaceLight())));
    auto *column = new QVBoxLayout(chip);
    column->setContentsMargins(10, 6, 10, 6);
    column->setSpacing(2);
    column->addWidget(reportLabel(label, AppTypography::label(), AppColors::textSecondary()));
    column->addWidget(new PriceText(amount, AppTypography::priceSmall()));
    return chip;
}

}  // namespace

QWidget *businessDayCard(const features::reports::BusinessDaySales &sales) {
    const BusinessDayCardText text = businessDayCardText(sales);
    auto *card = new AppCard;
    card->setObjectName(names::kBusinessDay);
    auto *column = cardColumn(card);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    TextStyle title = AppTypography::bodyMedium();
    title.weight = 700;
    // Stretch 1 gives the title the spare width, which pushes the badge to the right edge.
    top->addWidget(reportLabel(QStringLiteral("Current business day"), title, AppColors::textPrimary()), 1);
    // An empty text means there is no badge at all, so a lookup by names::kBusinessDayBadge can
    // come back with nothing.
    if (!text.badge.isEmpty()) {
        const QColor tone = text.amberBadge ? AppColors::amber() : AppColors::neonGreen();
        // The tint is a copy, so the text keeps the full tone over a 15 % wash of the same colour.
        QColor tint = tone;
        tint.setAlphaF(0.15);
        QLabel *badge = reportLabel(text.badge, AppTypography::label(), tone);
        badge->setObjectName(names::kBusinessDayBadge);
        setStyleSheetWhenPolished(badge, QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;").arg(cssColor(tint)));
        top->addWidget(badge);
    }
    column->addLayout(top);
    column->addWidget(reportLabel(text.since, AppTypography::bodySmall(), AppColors::textSecondary()));
    auto *figure = new QHBoxLayout;
    auto *total = new PriceText(sales.totalSales, AppTypography::priceLarge());
    total->setObjectName(QStringLiteral("reports.businessDay.total"));
    figure->addWidget(total);
    // Aligned to the bottom so the smaller bill count sits at the foot of the large total and not
    // at its middle.
    figure->addWidget(reportLabel(text.bills, AppTypography::bodyMedium(), AppColors::textSecondary()), 0, Qt::AlignBottom);
    figure->addStretch(1);
    column->addLayout(figure);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addWidget(amountChip(QStringLiteral("Cash"), sales.cash), 1);
    chips->addWidget(amountChip(QStringLiteral("Card"), sales.card), 1);
    // All chips carry stretch 1, so the row is shared evenly by two chips, or by three when the
    // other takings are shown.
    if (text.showOther) chips->addWidget(amountChip(QStringLiteral("Other"), sales.other), 1);
    column->addLayout(chips);
    QLabel *note = wrappedReportLabel(QStringLiteral("The figures below are CALENDAR periods — that is the basis a tax return is "
                                              "filed on, and they are unchanged."),
                               AppTypography::bodySmall(), AppColors::textMuted());
    column->addWidget(note);
    return card;
}

}  // namespace features::report_screens
