/*
 * Splits the given purchase bills by shift scope and sums those in scope, overall and by supplier.
 * The bills entered during the shift without a till session are gathered separately and stay out
 * of the totals.
 */
#include "features/reports/purchase_report.h"

#include "core/utils/text_hash.h"

#include <algorithm>

namespace features::reports {

namespace {
void newestFirst(std::vector<PurchaseBill> &bills) {
    std::stable_sort(bills.begin(), bills.end(), [](const PurchaseBill &a, const PurchaseBill &b) { return b.date.isBefore(a.date); });
}
}  // namespace

ReportPurchases reportPurchasesOf(std::vector<PurchaseBill> bills, const std::optional<ReportShiftFilter> &scope,
                                  const std::optional<CashSession> &shift, const DateTime &now) {
    ReportPurchases r;
    if (scope && scope->sessionId && shift) {
        // A shift still open runs until `now`. The start is included and the end is not: with a
        // shift from 9:00 to 17:00, a bill entered at exactly 17:00 is left out.
        const DateTime closed = shift->closedAt.value_or(now);
        for (const auto &b : bills)
            if (b.tillSessionId.isEmpty() && !b.createdAt.isBefore(shift->openedAt) && b.createdAt.isBefore(closed))
                r.notFromDrawer.push_back(b);
        newestFirst(r.notFromDrawer);
    }
    for (const auto &b : bills) {
        // No scope takes every bill, a session id takes that shift's, and a scope without an id
        // takes those with no till session.
        const bool inScope = !scope || (scope->sessionId ? b.tillSessionId == *scope->sessionId : b.tillSessionId.isEmpty());
        if (inScope) r.bills.push_back(b);
    }
    newestFirst(r.bills);
    // Holds the position of each supplier's row, so the rows may be sorted only after the loop.
    utils::TextMap<size_t> index;
    for (const auto &b : r.bills) {
        const QString key = b.supplierName.isEmpty() ? QStringLiteral("(no supplier)") : b.supplierName;
        SupplierPurchaseRow &row =
            utils::rowFor(r.bySupplier, index, key, [&] { return SupplierPurchaseRow{0, key, 0}; });
        row.count += 1;
        row.total += b.grandTotal;
        (b.paymentType == QLatin1String("Credit") ? r.creditTotal : r.paidTotal) += b.grandTotal;
        r.inputVat += b.vatTotal;
        r.totalPurchased += b.grandTotal;
    }
    std::stable_sort(r.bySupplier.begin(), r.bySupplier.end(), [](const auto &a, const auto &b) { return a.total > b.total; });
    return r;
}

}  // namespace features::reports
