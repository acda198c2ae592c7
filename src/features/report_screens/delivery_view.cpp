/*
 * Builds the delivery section from figures that are already summed: a card with the orders and the
 * money collected, then a table with one row per delivery boy. A period without orders and without
 * takings gets a single empty-state card in place of both. The amounts are formatted by the
 * region, and the finished section is returned without a parent for the caller to place.
 */
#include "features/report_screens/delivery_view.h"

#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/text_style.h"
#include "features/report_screens/report_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::report_screens {

namespace {

// QColor ignores the alpha bits of a plain RGB number, so the value needs no leading FF to be
// opaque.
const QColor kTeal(0x1E9189);

void figureRow(QVBoxLayout *column, const QString &label, const QString &value) {
    auto *line = new QHBoxLayout;
    line->addWidget(reportLabel(label, AppTypography::bodyMedium(), AppColors::textSecondary()), 1);
    TextStyle bold = AppTypography::bodyMedium();
    bold.weight = 700;
    line->addWidget(reportLabel(value, bold, kTeal));
    column->addLayout(line);
}

}  // namespace

QWidget *deliverySectionView(const features::reports::DeliveryFigures &d, const RegionConfig &region) {
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("reports.delivery"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sectionTitle(QStringLiteral("Delivery")));
    // The orders per boy are summed as well, because they can be present while ordersCount is 0.
    // One boy with 3 orders is enough to show the full section.
    int64_t delivered = 0;
    for (const auto &boy : d.perBoy) delivered += boy.orders;
    // Takings count only when above zero, so a zero or negative amount does not keep the section
    // open by itself.
    if (d.ordersCount == 0 && delivered == 0 && !(d.collected > 0)) {
        column->addWidget(emptyStateCard(QStringLiteral("No deliveries in this period")));
        return section;
    }
    auto *card = new AppCard;
    QVBoxLayout *rows = cardColumn(card);
    figureRow(rows, QStringLiteral("Delivery orders"), QString::number(d.ordersCount));
    figureRow(rows, QStringLiteral("Delivery amount"), region.money(d.ordersValue));
    rows->addWidget(dividerLine());
    figureRow(rows, QStringLiteral("Collected (COD)"), region.money(d.collected));
    figureRow(rows, QStringLiteral("Cash"), region.money(d.cash));
    figureRow(rows, QStringLiteral("Card"), region.money(d.card));
    figureRow(rows, QStringLiteral("Delivery fees"), region.money(d.deliveryCharges));
    column->addWidget(card);
    column->addWidget(reportLabel(QStringLiteral("Per delivery boy"), AppTypography::label(), AppColors::textSecondary()));
    auto *boys = new AppCard;
    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    cardColumn(boys)->addLayout(grid);
    const QStringList heads{QStringLiteral("DELIVERY BOY"), QStringLiteral("ORDERS"), QStringLiteral("AMOUNT")};
    // The headings are aligned left, centre and right like the cells below them, so a change to
    // one has to be made to the other.
    for (int c = 0; c < 3; ++c) {
        QLabel *head = reportLabel(heads[c], sized(AppTypography::label(), 10), AppColors::textMuted());
        head->setAlignment(c == 0 ? Qt::AlignLeft : c == 1 ? Qt::AlignHCenter : Qt::AlignRight);
        grid->addWidget(head, 0, c);
    }
    // The spare width is split 4 : 2 : 3. With 900 px to share and contents that fit, the columns
    // get about 400, 200 and 300.
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    TextStyle bold = AppTypography::bodyMedium();
    bold.weight = 700;
    // Row 0 holds the headings, so the boys start at row 1. With no boys the table keeps just its
    // headings.
    int r = 1;
    for (const auto &boy : d.perBoy) {
        grid->addWidget(reportLabel(boy.name, AppTypography::bodyMedium(), AppColors::textPrimary()), r, 0);
        QLabel *count = reportLabel(QString::number(boy.orders), AppTypography::bodyMedium(), AppColors::textPrimary());
        count->setAlignment(Qt::AlignHCenter);
        grid->addWidget(count, r, 1);
        QLabel *amount = reportLabel(region.money(boy.collected), bold, kTeal);
        amount->setAlignment(Qt::AlignRight);
        grid->addWidget(amount, r, 2);
        ++r;
    }
    column->addWidget(boys);
    return section;
}

}  // namespace features::report_screens
