/*
 * Presents one purchase report in two forms: a card for the screen and a list of text pairs for a
 * document. purchasesReportView() first settles the loading and failed states, then writes totals,
 * suppliers and history, followed by the purchases that did not come from the drawer.
 * purchaseReportRows() starts from a finished report and follows the same order, with its own
 * limits on how many bills are listed. Both take the totals as the report gives them and add
 * nothing up themselves.
 */
#include "features/report_screens/purchases_view.h"

#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/spinner.h"
#include "core/widgets/text_style.h"
#include "features/report_screens/ledger_card.h"
#include "features/report_screens/report_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::report_screens {

namespace rp = features::reports;

namespace {

QString bills(int64_t n) {
    return QStringLiteral("%1 bill(s)").arg(n);
}

void billRow(QVBoxLayout *column, const PurchaseBill &b, const RegionConfig &region) {
    auto *line = new QHBoxLayout;
    // The text takes the spare width and is cut short when it doesn't fit, so the chip and amount
    // stay in view. A bill without a supplier shows "-".
    QLabel *text = elidedReportLabel(b.number + QStringLiteral(" · ") + (b.supplierName.isEmpty() ? QStringLiteral("-") : b.supplierName) +
                                   QStringLiteral(" · ") + ticket_dates::format(b.date.toLocal(), QStringLiteral("d MMM")),
                               AppTypography::bodyMedium(), AppColors::textSecondary());
    line->addWidget(text, 1);
    // Only the exact text "Credit" counts as credit; any other payment type gets the CASH chip.
    const bool credit = b.paymentType == QLatin1String("Credit");
    line->addWidget(credit ? toneChip(QStringLiteral("CREDIT"), AppColors::warning()) : toneChip(QStringLiteral("CASH"), AppColors::neonGreen()));
    line->addWidget(reportLabel(region.money(b.grandTotal), AppTypography::priceSmall(), AppColors::textPrimary()));
    column->addLayout(line);
}

// Gives a line such as "5/3 17 Name *" for a credit bill number 17 of 5 March. The star stands in
// for the coloured chip and is explained by the last line of the history in purchaseReportRows().
QString historyLine(const PurchaseBill &b) {
    return ticket_dates::format(b.date.toLocal(), QStringLiteral("d/M")) + QLatin1Char(' ') + b.number + QLatin1Char(' ') +
           (b.supplierName.isEmpty() ? QStringLiteral("-") : b.supplierName) +
           (b.paymentType == QLatin1String("Credit") ? QStringLiteral(" *") : QString());
}

}  // namespace

QWidget *purchasesReportView(const state::AsyncValue<std::shared_ptr<const rp::ReportPurchases>> &value, bool shiftScoped,
                             const RegionConfig &region) {
    // ledgerCard() sets this pointer to the layout that everything below is added to.
    QVBoxLayout *column = nullptr;
    QWidget *card = ledgerCard(QStringLiteral("reports.purchases"), QStringLiteral("PURCHASES"), column);
    if (value.isLoading()) {
        column->addWidget(new Spinner(20), 0, Qt::AlignHCenter);
        return card;
    }
    // Neither loading nor holding a value is treated as a failure; the card gives a fixed line and
    // not the cause.
    if (!value.hasValue()) {
        QLabel *failed = reportLabel(QStringLiteral("Could not load purchases"), AppTypography::bodySmall(), AppColors::textMuted());
        failed->setObjectName(QStringLiteral("reports.purchases.failed"));
        column->addWidget(failed);
        return card;
    }
    const rp::ReportPurchases &r = *value.value();
    const QString noneInShift = QStringLiteral("No till-cash purchases in this shift.");
    // The plain "nothing" line needs both lists empty. When just the bills are missing, the next
    // branch leaves out the totals, and the drawer section further down still appears under its
    // note.
    if (r.bills.empty() && r.notFromDrawer.empty()) {
        column->addWidget(mutedLine(shiftScoped ? noneInShift : QStringLiteral("No purchases in this period.")));
    } else if (r.bills.empty()) {
        column->addWidget(mutedLine(noneInShift));
    } else {
        ledgerRow(column, QStringLiteral("Purchases"), bills(int64_t(r.bills.size())));
        ledgerRow(column, QStringLiteral("Total purchased"), region.money(r.totalPurchased));
        ledgerRow(column, QStringLiteral("Input ") + region.taxName, region.money(r.inputVat));
        ledgerRow(column, QStringLiteral("Paid cash"), region.money(r.paidTotal));
        ledgerRow(column, QStringLiteral("On credit"), region.money(r.creditTotal));
        column->addWidget(dividerLine());
        ledgerCaption(column, QStringLiteral("BY SUPPLIER"));
        for (const auto &s : r.bySupplier)
            ledgerRow(column, s.supplier + QStringLiteral(" · ") + bills(s.count), region.money(s.total));
        column->addWidget(dividerLine());
        ledgerCaption(column, QStringLiteral("HISTORY"));
        // The list stops at kPurchasesShown, but the count and totals above cover the whole
        // report. With 45 bills, 40 are listed and the line below says "+5 more".
        for (size_t i = 0; i < r.bills.size() && i < size_t(kPurchasesShown); ++i) billRow(column, r.bills[i], region);
        // This check also guards the subtraction, which is unsigned and would wrap round to a huge
        // number with fewer bills than the limit.
        if (r.bills.size() > size_t(kPurchasesShown))
            column->addWidget(mutedLine(QStringLiteral("+%1 more — print or share for the full list").arg(r.bills.size() - kPurchasesShown)));
    }
    // Stands outside the branches above, so these purchases are listed whether or not the report
    // has bills of its own.
    if (!r.notFromDrawer.empty()) {
        column->addWidget(dividerLine());
        ledgerCaption(column, QStringLiteral("ENTERED THIS SHIFT · NOT FROM DRAWER"));
        for (size_t i = 0; i < r.notFromDrawer.size() && i < size_t(kPurchasesShown); ++i) billRow(column, r.notFromDrawer[i], region);
        column->addWidget(mutedLine(QStringLiteral("Not counted in the till totals above.")));
    }
    if (shiftScoped)
        column->addWidget(mutedLine(QStringLiteral("Shift totals count only purchases paid from this till drawer — matches the Z-report.")));
    return card;
}

QList<QPair<QString, QString>> purchaseReportRows(const rp::ReportPurchases &r, const RegionConfig &region) {
    // A pair of empty strings serves as a spacer, and a heading is a pair with an empty second
    // half. Whatever prints the rows gets no other mark to tell them from amounts.
    const QPair<QString, QString> blank{QString(), QString()};
    // These five rows are there for an empty report too, starting with "0 bill(s)"; the sections
    // after them appear only when they have content.
    QList<QPair<QString, QString>> rows{{QStringLiteral("Purchases"), bills(int64_t(r.bills.size()))},
                                        {QStringLiteral("Total purchased"), region.money(r.totalPurchased)},
                                        {QStringLiteral("Input ") + region.taxName, region.money(r.inputVat)},
                                        {QStringLiteral("Paid cash"), region.money(r.paidTotal)},
                                        {QStringLiteral("On credit"), region.money(r.creditTotal)}};
    if (!r.bySupplier.empty()) {
        rows.append(blank);
        rows.append({QStringLiteral("BY SUPPLIER"), QString()});
        for (const auto &s : r.bySupplier) rows.append({s.supplier + QStringLiteral(" · ") + QString::number(s.count), region.money(s.total)});
    }
    if (!r.bills.empty()) {
        rows.append(blank);
        rows.append({QStringLiteral("HISTORY"), QString()});
        // The document has its own limit of 100 bills, separate from kPurchasesShown: 130 bills
        // give 100 lines and then "+30 more…".
        for (size_t i = 0; i < r.bills.size() && i < 100; ++i) rows.append({historyLine(r.bills[i]), region.money(r.bills[i].grandTotal)});
        if (r.bills.size() > 100) rows.append({QStringLiteral("+%1 more…").arg(r.bills.size() - 100), QString()});
        rows.append({QStringLiteral("* = on credit"), QString()});
    }
    if (!r.notFromDrawer.empty()) {
        rows.append(blank);
        rows.append({QStringLiteral("THIS SHIFT, NOT FROM DRAWER"), QString()});
        // At most 40 of these are written, and the closing row tells the reader that they are not
        // part of the totals at the top.
        for (size_t i = 0; i < r.notFromDrawer.size() && i < 40; ++i)
            rows.append({historyLine(r.notFromDrawer[i]), region.money(r.notFromDrawer[i].grandTotal)});
        rows.append({QStringLiteral("(not in till totals)"), QString()});
    }
    return rows;
}

}  // namespace features::report_screens
