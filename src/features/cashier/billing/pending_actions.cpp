#include "features/cashier/billing/pending_actions.h"

#include "core/database/repositories/bill_repository.h"
#include "features/cashier/billing/pending_bills_model.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/reports/reports_providers.h"

namespace features::cashier {

RowAnswer billFiredParcel(state::ProviderContainer &c, const FiredParcel &parcel) {
    if (BillRepository().hasAnyBillForKitchenOrder(parcel.primary.id)) {
        c.invalidate(firedUnbilledParcelsProvider);
        return {true, pending_texts::alreadyBilled(parcel.primary)};
    }
    c.notifier(currentOrderProvider).loadFiredParcelForBilling(parcel.primary, parcel.children);
    return {true, pending_texts::parcelLoaded(parcel.primary)};
}

RowAnswer loadPendingBill(state::ProviderContainer &c, const Bill &bill) {
    for (const ParcelSet &set : c.read(currentOrderProvider).parcelSets)
        if (!set.isEmpty()) return {false, QString::fromUtf8(pending_texts::kFinishFirst)};
    c.notifier(currentOrderProvider).loadPendingBillForSettle(bill);
    return {true, pending_texts::billLoaded(bill)};
}

QCoro::Task<> voidPendingBill(state::ProviderContainer *c, QString billId, QString by, QString reason) {
    auto voiding = BillRepository().voidBill(billId, by, reason);
    co_await voiding;
    c->invalidate(pendingBillsProvider);
    c->invalidate(features::dashboard::dashboardDataProvider);
    c->invalidate(features::dashboard::voidedBillsProvider);
    c->invalidate(features::reports::reportBillsProvider);
}

}  // namespace features::cashier
