/*
 * Lays out the section of cancelled bills and the section of sales per staff member from finished
 * reports. The first one separates late bills, rung before the period but cancelled in it, from
 * those rung in it: late bills get their own card and enter the groups by reason and by staff, but
 * not the two figure cards. Both bill lists go through billEntry(), which takes its detail text
 * from voidedBillLine(). The staff section takes its texts and bar length from staffRowTexts(),
 * which makes no widgets and so can be checked alone.
 */
#include "features/report_screens/void_staff_views.h"

#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_card.h"
#include "core/widgets/text_style.h"
#include "features/report_screens/report_widgets.h"
#include "features/report_screens/reports_screen_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::report_screens {

namespace rp = features::reports;

namespace {

// Red marks bills rung in the period, amber the late ones and the exceptions of a staff row.
// QColor ignores the alpha part of a plain RGB number, so both are opaque.
const QColor kRed(0xFF4444);
const QColor kAmber(0xF59E0B);

QString when(const DateTime &t) {
    return ticket_dates::format(t.toLocal(), QStringLiteral("dd MMM · HH:mm"));
}

// `late` decides two things together: the amber amount, and that the time of the void is written
// even for a bill cancelled on the day it was rung.
QWidget *billEntry(const Bill &bill, bool late, const RegionConfig &region) {
    auto *entry = new QWidget;
    auto *column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(2);
    auto *line = new QHBoxLayout;
    TextStyle bold = AppTypography::bodyMedium();
    bold.weight = 700;
    QLabel *number = reportLabel(bill.billNumber, bold, AppColors::textPrimary());
    // The strike-out goes onto a copy of the font the label already has, so the size and weight
    // set by its style are kept.
    QFont struck = number->font();
    struck.setStrikeOut(true);
    number->setFont(struck);
    line->addWidget(number, 1);
    line->addWidget(reportLabel(region.money(bill.total), bold, late ? kAmber : kRed));
    column->addLayout(line);
    QLabel *detail = wrappedReportLabel(voidedBillLine(bill, late), AppTypography::bodySmall(), AppColors::textSecondary());
    column->addWidget(detail);
    return entry;
}

// The text column is passed as a pointer to member, so one card serves both the reasons and the
// staff. A row type needs a `count` and an `amount` besides that text.
template <typename Row>
QWidget *groupCard(const std::vector<Row> &rows, QString Row::*key, const rp::VoidReportData &d, const RegionConfig &region) {
    auto *card = new AppCard;
    QVBoxLayout *column = cardColumn(card);
    for (const Row &row : rows) {
        auto *line = new QHBoxLayout;
        QLabel *label = wrappedReportLabel(row.*key + QStringLiteral("  (") + QString::number(row.count) + QLatin1Char(')'),
                                    AppTypography::bodyMedium(), AppColors::textPrimary());
        line->addWidget(label, 1);
        line->addWidget(reportLabel(region.money(row.amount), AppTypography::bodyMedium(), AppColors::textPrimary()));
        column->addLayout(line);
    }
    // With late bills the groups cover more than the "Cancelled bills" card says, so this row
    // gives the count and amount for all voids of the period. Without them the two agree and the
    // row would only repeat the card.
    if (d.lateCount >= 1) {
        column->addWidget(dividerLine());
        auto *line = new QHBoxLayout;
        line->addWidget(reportLabel(QStringLiteral("Voided in this period  (%1)").arg(d.allVoidCount()),
                                    AppTypography::bodyMedium(), AppColors::textPrimary()),
                        1);
        line->addWidget(reportLabel(region.money(d.allVoidAmount()), AppTypography::bodyMedium(), AppColors::textPrimary()));
        column->addLayout(line);
    }
    return card;
}

}  // namespace

// A bill rung at 12:00 and voided at 13:00 the same day shows only the rung time, unless
// `alwaysVoidedPart` is set. Without a cancellation time the voided part is left out even then.
QString voidedBillLine(const Bill &bill, bool alwaysVoidedPart) {
    QString text = QStringLiteral("rung ") + when(bill.dateTime);
    if (bill.cancelledAt && (alwaysVoidedPart || !rp::voidedSameDay(bill)))
        text += QStringLiteral(" · voided ") + when(*bill.cancelledAt);
    // Name and reason are trimmed before the test, so one made of spaces counts as missing and
    // leaves no separator with nothing after it.
    const QString by = bill.cancelledBy ? bill.cancelledBy->trimmed() : QString();
    if (!by.isEmpty()) text += QStringLiteral(" · by ") + by;
    const QString reason = bill.cancelReason ? bill.cancelReason->trimmed() : QString();
    if (!reason.isEmpty()) text += QStringLiteral(" · ") + reason;
    return text;
}

// Sales of 250 over 5 bills, out of a total of 1000, give a share of 25, a fill of 0.25 and an
// average of 50. No bills, or a total of zero or less, give 0 for the average or the fill instead
// of a division by zero.
StaffRowTexts staffRowTexts(const rp::CashierRow &row, double totalSales, const RegionConfig &region) {
    StaffRowTexts t;
    const double share = totalSales > 0 ? row.sales / totalSales * 100 : 0;
    // The clamp keeps the bar within its track when a row's sales are negative or exceed the
    // total.
    t.fill = std::clamp(share / 100, 0.0, 1.0);
    t.summary = countOf(row.bills, QStringLiteral("bill")) + QStringLiteral("  ·  avg ") +
                region.money(row.bills > 0 ? row.sales / double(row.bills) : 0) + QStringLiteral("  ·  ") +
                QString::number(sharePercent(row.sales, totalSales)) + QStringLiteral("% of sales");
    QStringList payments{QStringLiteral("Cash ") + region.money(row.cash), QStringLiteral("Card ") + region.money(row.card)};
    // UPI money already taken is shown even where the region has UPI switched off, so the payments
    // don't hide part of the sales. Cash and card are listed even at zero, credit only when there
    // is some.
    if (region.upiEnabled || row.upi > 0) payments << QStringLiteral("UPI ") + region.money(row.upi);
    if (row.credit > 0) payments << QStringLiteral("Credit ") + region.money(row.credit);
    t.payments = payments.join(QStringLiteral("   "));
    QStringList exceptions;
    if (row.discounts > 0) exceptions << QStringLiteral("discounts ") + region.money(row.discounts);
    // Tested by the number of voids and not their amount, so a voided bill of zero value still
    // shows.
    if (row.voids > 0) exceptions << QStringLiteral("voided %1 (%2)").arg(row.voids).arg(region.money(row.voidAmount));
    t.exceptions = exceptions.join(QStringLiteral("   ·   "));
    return t;
}

QWidget *voidReportSection(const rp::VoidReportData &d, const RegionConfig &region) {
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("reports.voids"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sectionTitle(QStringLiteral("Cancelled / Void")));
    // Both counts must be zero: a period whose only cancellations are late ones still needs the
    // cards below.
    if (d.voidCount == 0 && d.lateCount == 0) {
        column->addWidget(emptyStateCard(QStringLiteral("No bills were cancelled in this period.")));
        return section;
    }
    if (d.lateCount >= 1) {
        auto *card = new AppCard;
        QVBoxLayout *rows = cardColumn(card);
        auto *head = new QHBoxLayout;
        TextStyle bold = AppTypography::bodyMedium();
        bold.weight = 700;
        head->addWidget(reportLabel(QStringLiteral("Rung earlier, cancelled in this period"), bold, AppColors::textPrimary()), 1);
        head->addWidget(reportLabel(region.money(d.lateAmount), AppTypography::priceSmall(), kAmber));
        rows->addLayout(head);
        QString note = countOf(d.lateCount, QStringLiteral("bill")) +
                       QStringLiteral(" — NOT in the Cancelled bills / Value below, which cover what was RUNG in this "
                                      "period. They ARE counted in Why and Who.");
        // The list may hold fewer bills than `lateCount`, while the count and amount above it
        // still cover them all.
        if (d.lateHiddenCount() >= 1) note += QStringLiteral(" Showing the %1 most recent.").arg(d.shownLateBills.size());
        QLabel *noteLabel = wrappedReportLabel(note, AppTypography::bodySmall(), AppColors::textSecondary());
        rows->addWidget(noteLabel);
        for (const auto &bill : d.shownLateBills) rows->addWidget(billEntry(*bill, true, region));
        column->addWidget(card);
    }
    column->addWidget(pairRow(metricCard(QStringLiteral("Cancelled bills"), QString::number(d.voidCount), kRed),
                              metricCard(QStringLiteral("Value"), region.money(d.voidAmount), kRed)));
    // One decimal is kept, so 4.26 reads 4.3%.
    column->addWidget(mutedLine(QString::number(d.voidPercent, 'f', 1) +
                                QStringLiteral("% of everything rung in this period was cancelled. These bills are in NO "
                                               "sales figure.")));
    // The titles change along with the content: once late bills exist, the groups include them and
    // no longer match the figure cards above.
    const bool late = d.lateCount >= 1;
    if (!d.byReason.empty()) {
        column->addWidget(sectionTitle(late ? QStringLiteral("Why (incl. rung earlier)") : QStringLiteral("Why")));
        column->addWidget(groupCard(d.byReason, &rp::VoidReasonRow::reason, d, region));
    }
    if (!d.byStaff.empty()) {
        column->addWidget(sectionTitle(late ? QStringLiteral("Who (incl. rung earlier)") : QStringLiteral("Who")));
        column->addWidget(groupCard(d.byStaff, &rp::VoidStaffRow::staff, d, region));
    }
    // The title promises every bill only when none is hidden; with 50 listed of 60 it reads
    // "Latest 50 of 60".
    column->addWidget(sectionTitle(d.hiddenCount() < 1
                                       ? QStringLiteral("Every cancelled bill")
                                       : QStringLiteral("Latest %1 of %2").arg(d.shownBills.size()).arg(d.voidCount)));
    auto *card = new AppCard;
    QVBoxLayout *rows = cardColumn(card);
    for (const auto &bill : d.shownBills) rows->addWidget(billEntry(*bill, false, region));
    if (d.hiddenCount() > 0) {
        QLabel *more = wrappedReportLabel(countOf(d.hiddenCount(), QStringLiteral("older cancelled bill")) +
                                       QStringLiteral(" not listed — the totals above still include them. Narrow the "
                                                      "dates to see them."),
                                   AppTypography::bodySmall(), AppColors::textMuted());
        rows->addWidget(more);
    }
    column->addWidget(card);
    return section;
}

QWidget *staffSalesSection(const rp::CashierReportData &report, const RegionConfig &region) {
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (report.rows.empty()) {
        column->addWidget(mutedLine(QStringLiteral("Nobody has rung a bill in this period.")));
        return section;
    }
    TextStyle bold = AppTypography::bodyMedium();
    bold.weight = 700;
    for (const auto &row : report.rows) {
        // The share is taken of the whole report's sales, not of the best seller's, so a bar shows
        // a part of the total and the top row is seldom full.
        const StaffRowTexts t = staffRowTexts(row, report.totalSales, region);
        auto *card = new AppCard;
        QVBoxLayout *rows = cardColumn(card);
        auto *line = new QHBoxLayout;
        QLabel *name = reportLabel(row.name, bold, AppColors::textPrimary());
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(name, 1);
        line->addWidget(reportLabel(region.money(row.sales), bold, AppColors::textPrimary()));
        rows->addLayout(line);
        rows->addWidget(new FillBar(t.fill, AppColors::neonGreen(), 5));
        rows->addWidget(reportLabel(t.summary, sized(AppTypography::bodySmall(), 11), AppColors::textSecondary()));
        QLabel *payments = wrappedReportLabel(t.payments, sized(AppTypography::bodySmall(), 10.5), AppColors::textMuted());
        rows->addWidget(payments);
        if (!t.exceptions.isEmpty())
            rows->addWidget(reportLabel(t.exceptions, sized(AppTypography::bodySmall(), 10.5), kAmber));
        column->addWidget(card);
    }
    return section;
}

}  // namespace features::report_screens
