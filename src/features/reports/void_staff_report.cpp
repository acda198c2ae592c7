/*
 * Condenses bill lists into the void report and the cashier report. Void rows are grouped by
 * reason and by staff through one shared helper, then sorted by amount; cashier rows come from
 * StaffTally and are sorted by sales.
 */
#include "features/reports/void_staff_report.h"

#include "core/utils/text_hash.h"

#include <algorithm>

namespace features::reports {

namespace {

// Trims first, so a text of blanks alone gets the fallback and " Spill " shares a row with
// "Spill".
QString keyOr(const std::optional<QString> &text, const QString &fallback) {
    const QString trimmed = text ? text->trimmed() : QString();
    return trimmed.isEmpty() ? fallback : trimmed;
}

template <typename Row>
void addTo(std::vector<Row> &rows, utils::TextMap<size_t> &index, const QString &key, double amount) {
    // The index holds row positions, not pointers, so it stays valid when the vector grows.
    Row &row = utils::rowFor(rows, index, key, [&] { return Row{key, 0, 0}; });
    row.count += 1;
    row.amount += amount;
}

}  // namespace

bool voidedSameDay(const Bill &bill) {
    if (!bill.cancelledAt) return true;
    // Compared as local dates, since two times on one UTC date can fall on different local days.
    const DateTime a = bill.cancelledAt->toLocal();
    const DateTime b = bill.dateTime.toLocal();
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

VoidReportData voidReportOf(const BillRepository::Bills &cancelled, const BillRepository::Bills &late, double totalSales) {
    VoidReportData d;
    if (cancelled.empty() && late.empty()) return d;
    for (const auto &b : cancelled) {
        d.voidCount += 1;
        d.voidAmount += b->total;
    }
    for (const auto &b : late) {
        d.lateCount += 1;
        d.lateAmount += b->total;
    }
    // Copies only the head of the list, while the counts above cover all of it: 75 voids show 60
    // and leave hiddenCount() at 15.
    d.shownBills.assign(cancelled.begin(), cancelled.begin() + std::min(cancelled.size(), kVoidBillsShown));
    d.shownLateBills.assign(late.begin(), late.begin() + std::min(late.size(), kVoidBillsShown));
    const double rung = totalSales + d.voidAmount;
    // Live sales of 900 and voids of 100 give 100 / 1000, so 10%. Late voids are in neither part.
    d.voidPercent = rung > 0 ? d.voidAmount / rung * 100 : 0;
    utils::TextMap<size_t> reasons, staff;
    for (const auto *list : {&cancelled, &late})
        for (const auto &b : *list) {
            addTo(d.byReason, reasons, keyOr(b->cancelReason, QStringLiteral("No reason given")), b->total);
            addTo(d.byStaff, staff, keyOr(b->cancelledBy, QStringLiteral("Unknown")), b->total);
        }
    const auto byAmount = [](const auto &a, const auto &b) { return a.amount > b.amount; };
    // Stable, so equal amounts stay in the order first met, the period's own voids before the late
    // ones.
    std::stable_sort(d.byReason.begin(), d.byReason.end(), byAmount);
    std::stable_sort(d.byStaff.begin(), d.byStaff.end(), byAmount);
    return d;
}

CashierReportData cashierReportOf(const BillRepository::Bills &live, const BillRepository::Bills &cancelled) {
    StaffTally tally;
    for (const auto &b : live) tally.addLive(*b);
    for (const auto &b : cancelled) tally.addVoided(*b);
    return cashierReportOf(tally.rows());
}

CashierReportData cashierReportOf(std::vector<StaffTakings> rows) {
    CashierReportData report;
    report.rows = std::move(rows);
    std::stable_sort(report.rows.begin(), report.rows.end(), [](const auto &a, const auto &b) { return a.sales > b.sales; });
    for (const auto &row : report.rows) report.totalSales += row.sales;
    return report;
}

}  // namespace features::reports
