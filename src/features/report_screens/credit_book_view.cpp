/*
 * Gives one credit book report two forms: the card on the screen and the label and value pairs of
 * its document. Both take the direction of an entry from gave() and put the entries that did not
 * touch the drawer in a block of their own after the history. They differ in what they leave out:
 * the card hides credit totals that are not above zero and shows fewer history entries, while the
 * document lists all four totals.
 */
#include "features/report_screens/credit_book_view.h"

#include "core/printer/ticket_dates.h"
#include "core/region/region_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"
#include "features/report_screens/ledger_card.h"
#include "features/report_screens/report_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace features::report_screens {

namespace rp = features::reports;

namespace {

// Just the exact text "gave" counts as money or goods given. Any other type, an empty one
// included, is shown as received: "GOT" in green on the card and "+" in the document.
bool gave(const rp::CreditReportEntry &e) {
    return e.type == QLatin1String("gave");
}

void entryRow(QVBoxLayout *column, const rp::CreditReportEntry &e, const RegionConfig &region) {
    auto *line = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    QLabel *name = elidedReportLabel(e.partyName, AppTypography::bodyMedium(), AppColors::textPrimary());
    texts->addWidget(name);
    // The parts are joined in a fixed order and absent ones are skipped. An entry of 5 March
    // without a method, not in money and with the note "rice" reads "5 Mar · credit/goods · rice".
    // The time is made local first, so the day shown is the local one.
    QString detail = ticket_dates::format(e.at.toLocal(), QStringLiteral("d MMM"));
    if (!e.method.isEmpty()) detail += QStringLiteral(" · ") + e.method;
    if (!e.isMoney) detail += QStringLiteral(" · credit/goods");
    if (!e.note.isEmpty()) detail += QStringLiteral(" · ") + e.note;
    QLabel *small = elidedReportLabel(detail, AppTypography::bodySmall(), AppColors::textMuted());
    texts->addWidget(small);
    line->addLayout(texts, 1);
    const QColor tone = gave(e) ? AppColors::error() : AppColors::neonGreen();
    line->addWidget(toneChip(gave(e) ? QStringLiteral("GAVE") : QStringLiteral("GOT"), tone));
    line->addWidget(reportLabel(region.money(e.amount), AppTypography::priceSmall(), tone));
    column->addLayout(line);
}

void entryRows(QVBoxLayout *column, const std::vector<rp::CreditReportEntry> &entries, const RegionConfig &region) {
    // The limit applies to each call, so the history and the block without drawer cash can each
    // show up to 40 rows. The cast keeps the comparison with size() unsigned on both sides.
    for (size_t i = 0; i < entries.size() && i < size_t(kCreditEntriesShown); ++i) entryRow(column, entries[i], region);
}

QPair<QString, QString> documentLine(const rp::CreditReportEntry &e, const RegionConfig &region) {
    QString label = ticket_dates::format(e.at.toLocal(), QStringLiteral("d/M")) + QLatin1Char(' ') + e.partyName;
    // The method wins over the star: "*" marks an entry that moved no money only when it has no
    // method to print. Such an entry of 5 March that was given reads "5/3", the party and "*",
    // with "-" before its amount.
    if (!e.method.isEmpty()) label += QLatin1Char(' ') + e.method;
    else if (!e.isMoney) label += QStringLiteral(" *");
    return {label, (gave(e) ? QStringLiteral("-") : QStringLiteral("+")) + region.money(e.amount)};
}

}  // namespace

QWidget *creditBookReportView(const rp::ReportCreditBook &r, bool shiftScoped, const RegionConfig &region) {
    // ledgerCard sets this pointer through its reference parameter, so it has to run before any
    // row is added.
    QVBoxLayout *column = nullptr;
    QWidget *card = ledgerCard(QStringLiteral("reports.credit"), QStringLiteral("CREDIT BOOK"), column);
    const QString noneInShift = QStringLiteral("No till-cash credit entries in this shift.");
    // Three cases: nothing at all gives one muted line, an empty history with entries outside the
    // drawer gives the shift line without totals, and otherwise the totals and the history follow.
    if (r.entries.empty() && r.notFromDrawer.empty()) {
        column->addWidget(mutedLine(shiftScoped ? noneInShift : QStringLiteral("No credit book activity in this period.")));
    } else if (r.entries.empty()) {
        column->addWidget(mutedLine(noneInShift));
    } else {
        ledgerRow(column, QStringLiteral("Paid out (money)"), region.money(r.moneyPaidOut));
        ledgerRow(column, QStringLiteral("Received (money)"), region.money(r.moneyReceived));
        if (r.creditGiven > 0) ledgerRow(column, QStringLiteral("Credit given (bills)"), region.money(r.creditGiven));
        if (r.creditTaken > 0) ledgerRow(column, QStringLiteral("Credit taken (purchases)"), region.money(r.creditTaken));
        column->addWidget(dividerLine());
        ledgerCaption(column, QStringLiteral("HISTORY"));
        entryRows(column, r.entries, region);
        // With 43 entries the card shows 40 and then "+3 more". The subtraction is unsigned, so it
        // needs this check to keep it from wrapping round on a shorter list.
        if (r.entries.size() > size_t(kCreditEntriesShown))
            column->addWidget(mutedLine(
                QStringLiteral("+%1 more — print or share for the full list").arg(r.entries.size() - kCreditEntriesShown)));
    }
    // Tested apart from the chain above, because this block can follow the full history as well as
    // the line for an empty one.
    if (!r.notFromDrawer.empty()) {
        column->addWidget(dividerLine());
        ledgerCaption(column, QStringLiteral("ENTERED THIS SHIFT · NO DRAWER CASH"));
        entryRows(column, r.notFromDrawer, region);
        column->addWidget(mutedLine(QStringLiteral("Not counted in the money totals above.")));
    }
    QLabel *legend = wrappedReportLabel(QStringLiteral("GAVE = paid/given to the party · GOT = received from the party · "
                                                "\"credit/goods\" rows moved no money (pay-later bill or credit purchase)."),
                                 AppTypography::bodySmall(), AppColors::textMuted());
    column->addWidget(legend);
    if (shiftScoped) {
        QLabel *shift = wrappedReportLabel(QStringLiteral("Shift totals count only cash through this till drawer — matches the Z-report."),
                                    AppTypography::bodySmall(), AppColors::textMuted());
        column->addWidget(shift);
    }
    return card;
}

QList<QPair<QString, QString>> creditReportRows(const rp::ReportCreditBook &r, const RegionConfig &region) {
    // An empty pair serves as a spacer row, and a caption is a pair with an empty value.
    const QPair<QString, QString> blank{QString(), QString()};
    QList<QPair<QString, QString>> rows{{QStringLiteral("Paid out (money)"), region.money(r.moneyPaidOut)},
                                        {QStringLiteral("Received (money)"), region.money(r.moneyReceived)},
                                        {QStringLiteral("Credit given (bills)"), region.money(r.creditGiven)},
                                        {QStringLiteral("Credit taken (purchases)"), region.money(r.creditTaken)}};
    if (!r.entries.empty()) {
        rows.append(blank);
        rows.append({QStringLiteral("HISTORY"), QString()});
        // The document has its own limit, separate from kCreditEntriesShown: 130 entries give 100
        // lines and then "+30 more…".
        for (size_t i = 0; i < r.entries.size() && i < 100; ++i) rows.append(documentLine(r.entries[i], region));
        if (r.entries.size() > 100) rows.append({QStringLiteral("+%1 more…").arg(r.entries.size() - 100), QString()});
        rows.append({QStringLiteral("- gave · + got · * credit/goods"), QString()});
    }
    if (!r.notFromDrawer.empty()) {
        rows.append(blank);
        rows.append({QStringLiteral("THIS SHIFT, NO DRAWER CASH"), QString()});
        for (size_t i = 0; i < r.notFromDrawer.size() && i < 40; ++i) rows.append(documentLine(r.notFromDrawer[i], region));
        rows.append({QStringLiteral("(not in till totals)"), QString()});
    }
    return rows;
}

}  // namespace features::report_screens
