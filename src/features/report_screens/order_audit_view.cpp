/*
 * Builds the audit's widgets from the texts of the order audit model. orderAuditRow() makes the
 * card for one edit, given a bill number that has already been worked out. auditSectionBlock()
 * makes a complete block in one go, including its error, loading and empty states, and looks the
 * bill numbers up itself. auditHeaderCard() makes just an empty shell, whose labels its caller
 * fills.
 */
#include "features/report_screens/order_audit_view.h"

#include "core/database/repositories/bill_repository.h"
#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/spinner.h"
#include "features/report_screens/object_names.h"
#include "features/report_screens/order_audit_model.h"
#include "features/report_screens/report_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::report_screens {

QWidget *orderAuditRow(const features::cashier::OrderEdit &edit, const QString &billNumber, const RegionConfig &region) {
    const AuditRowTexts texts = auditRowTexts(edit, billNumber);
    auto *card = new AppCard;
    card->setObjectName(QStringLiteral("orderAudit.row"));
    auto *column = cardColumn(card);
    column->setSpacing(4);
    auto *line = new QHBoxLayout;
    if (texts.cancelled) {
        QLabel *badge = reportLabel(QStringLiteral("CANCELLED"), sized(AppTypography::label(), 8.5, 800), AppColors::error());
        // The tint is a copy of the error colour at 15% opacity, so the badge gets a pale
        // background while its text keeps the full colour.
        QColor tint = AppColors::error();
        tint.setAlphaF(0.15);
        // Appended to the label's present style sheet, because setStyleSheet() replaces the old
        // one and would drop any styling already there.
        badge->setStyleSheet(badge->styleSheet() +
                             QStringLiteral(" background: %1; border-radius: 6px; padding: 1px 6px;").arg(cssColor(tint)));
        line->addWidget(badge, 0, Qt::AlignTop);
    }
    QLabel *what = wrappedReportLabel(texts.text, AppTypography::bodyMedium(), AppColors::textPrimary());
    // The text takes the spare width and wraps, which keeps the amount at the right edge; top
    // alignment holds badge and amount at the first line of a long text.
    line->addWidget(what, 1, Qt::AlignTop);
    line->addWidget(reportLabel(region.money(texts.amount), AppTypography::bodyMedium(), AppColors::textPrimary()), 0,
                    Qt::AlignTop);
    column->addLayout(line);
    QLabel *detail = wrappedReportLabel(texts.detail, sized(AppTypography::bodySmall(), 10.5), AppColors::textSecondary());
    column->addWidget(detail);
    QLabel *reason = wrappedReportLabel(texts.reason, sized(AppTypography::bodySmall(), 11), AppColors::warning());
    column->addWidget(reason);
    return card;
}

QWidget *auditSectionBlock(const state::AsyncValue<std::vector<features::cashier::OrderEdit>> &edits,
                           const BillRepository &bills, const RegionConfig &region) {
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The error is tested first, so it is shown even if a value is there as well. The returned
    // block has no parent, and the caller must place it.
    if (edits.hasError()) {
        QLabel *error = wrappedReportLabel(QStringLiteral("Could not load the audit: ") + edits.errorText(),
                                    AppTypography::bodySmall(), AppColors::error());
        error->setObjectName(names::kAuditMessage);
        column->addWidget(error);
        return block;
    }
    const auto *list = edits.valueOrNull();
    if (!list) {
        column->addWidget(new Spinner(28), 0, Qt::AlignHCenter);
        return block;
    }
    if (list->empty()) {
        QWidget *line = mutedLine(QStringLiteral("Nothing was removed or cancelled after a kitchen ticket went, in this period."));
        line->setObjectName(names::kAuditMessage);
        column->addWidget(line);
        return block;
    }
    // The numbers of all the edits are fetched in one call before the loop, which saves a lookup
    // for each row.
    const QHash<QString, QString> numbers = bills.billNumberByKitchenOrderId(auditedOrderIds(*list));
    for (const auto &edit : *list) column->addWidget(orderAuditRow(edit, auditBillNumber(edit, numbers), region));
    return block;
}

// Both pointers are overwritten with new labels that belong to the card, so the caller may use
// them only while the card exists.
AppCard *auditHeaderCard(QLabel *&counts, QLabel *&value) {
    auto *card = new AppCard;
    card->setObjectName(names::kAuditHeader);
    auto *line = cardRow(card);
    counts = reportLabel(QString(), AppTypography::bodyMedium(), AppColors::textPrimary());
    counts->setObjectName(QStringLiteral("orderAudit.header.counts"));
    line->addWidget(counts, 1);
    value = reportLabel(QString(), sized(AppTypography::bodyMedium(), AppTypography::bodyMedium().pixelSize, 700),
                        AppColors::warning());
    line->addWidget(value);
    return card;
}

}  // namespace features::report_screens
