/*
 * Loads a fired parcel or a pay-later bill into the current order, or voids a pending bill. The
 * two loads check first and change the cart only when the check passes, answering with a message
 * and whether the sheet closes. The void waits for the repository and only then invalidates the
 * providers that show bills.
 */
#include "features/cashier/billing/pending_actions.h"

#include "core/database/repositories/bill_repository.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/reports/reports_providers.h"

namespace features::cashier {

namespace {

const QString kFinishFirst = QStringLiteral("Finish or CLEAR the current bill first, then tap this order again.");

QString alreadyBilled(const WaiterOrder &primary) {
    return QStringLiteral("#%1 is already billed").arg(primary.displayOrderNumber());
}
QString parcelLoaded(const WaiterOrder &primary) {
    return QStringLiteral("#%1 loaded — add items & KOT, or take payment & PRINT BILL")
        .arg(primary.displayOrderNumber());
}
QString billLoaded(const Bill &bill) {
    return QStringLiteral("%1 loaded — add items if needed, then take payment.").arg(bill.billNumber);
}

}  // namespace

RowAnswer billFiredParcel(state::ProviderContainer &c, const FiredParcel &parcel) {
    // Asks the bill store itself, since the listed row may be older than a bill made meanwhile. A
    // hit also closes the sheet, but leaves the cart as it is.
    if (BillRepository().hasAnyBillForKitchenOrder(parcel.primary.id)) {
        c.invalidate(firedUnbilledParcelsProvider);
        return {true, alreadyBilled(parcel.primary)};
    }
    c.notifier(currentOrderProvider).loadFiredParcelForBilling(parcel.primary, parcel.children);
    return {true, parcelLoaded(parcel.primary)};
}

RowAnswer loadPendingBill(state::ProviderContainer &c, const Bill &bill) {
    // One non-empty parcel set is enough to refuse, and the sheet stays open; empty sets do not
    // count.
    for (const ParcelSet &set : c.read(currentOrderProvider).parcelSets)
        if (!set.isEmpty()) return {false, kFinishFirst};
    c.notifier(currentOrderProvider).loadPendingBillForSettle(bill);
    return {true, billLoaded(bill)};
}

QCoro::Task<> voidPendingBill(state::ProviderContainer *c, QString billId, QString by, QString reason) {
    VoidOptions options;
    options.cancelOrder = c->read(features::dashboard::kitchenOrderCancelProvider);
    auto voiding = BillRepository().voidBill(billId, by, reason, std::move(options));
    co_await voiding;
    // Reached only when the void did not throw, so a failed void leaves these providers as they
    // were.
    c->invalidate(pendingBillsProvider);
    c->invalidate(features::dashboard::dashboardDataProvider);
    c->invalidate(features::dashboard::voidedBillsProvider);
    c->invalidate(features::reports::reportBillsProvider);
}

}  // namespace features::cashier
