/*
 * Supplies the lists the counter shows beside the cart, from live order streams and from stored
 * bills. The views built on a stream are empty until it has a value and are computed again when it
 * changes. Each provider here except the per-table family is tied to a business scope slot by the
 * macro that follows it.
 */
#include "features/cashier/order/cashier_providers.h"
#include "core/state/business_scoped.h"

#include "core/database/repositories/bill_repository.h"
#include "features/cashier/order/fired_parcels.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/waiter_providers.h"

namespace features::cashier {

const state::StreamProvider<std::vector<WaiterOrder>> lazyActiveOrdersProvider(
    QStringLiteral("cashierLazyActiveOrders"),
    [](state::Ref &ref) { return ref.watch(features::waiter::waiterOrderServiceProvider).streamActive(); });
ZERBANO_BUSINESS_SCOPED(lazyActiveOrdersProvider, state::ScopedSlot::cashierBusinessScope);

const state::Family<state::Provider<QSet<int64_t>>, int64_t> waiterOpenSeatsForTableProvider =
    state::Provider<QSet<int64_t>>::family<int64_t>(
        QStringLiteral("waiterOpenSeatsForTable"), [](state::Ref &ref, const int64_t &table) {
            QSet<int64_t> seats;
            const auto *orders = ref.watch(lazyActiveOrdersProvider).valueOrNull();
            if (!orders) return seats;
            for (const WaiterOrder &order : *orders) {
                if (order.tableNumber != table) continue;
                if (order.status == OrderStatus::billed || order.status == OrderStatus::completed ||
                    order.status == OrderStatus::cancelled)
                    continue;
                // Orders on seat 0 and seat 1 of a table give a single entry, as both are stored
                // as 1 in the set.
                seats.insert(order.seatNumber == 0 ? 1 : order.seatNumber);
            }
            return seats;
        });

// Watches no provider, so code that adds or settles a bill has to invalidate this one before the
// list can change.
const state::Provider<std::vector<std::shared_ptr<Bill>>> pendingBillsProvider(
    QStringLiteral("pendingBills"), [](state::Ref &) { return BillRepository().getPendingBills(); });
ZERBANO_BUSINESS_SCOPED(pendingBillsProvider, state::ScopedSlot::pendingBills);

const state::Provider<std::vector<FiredParcel>> firedUnbilledParcelsProvider(
    QStringLiteral("firedUnbilledParcels"), [](state::Ref &ref) {
        // Watches the waiter area's stream, not the cashier's own lazy subscription above.
        const auto *orders = ref.watch(features::waiter::activeOrdersStreamProvider).valueOrNull();
        if (!orders) return std::vector<FiredParcel>();
        // The time is read once per computation, so a parcel that grows too old leaves the list at
        // the next one, not at that moment. The bill lookup is passed as a function and holds a
        // pointer to the stream's value, so it is meant to be called before this returns.
        return firedUnbilledParcels(*orders, DateTime::now(),
                                    [orders] { return BillRepository().kitchenOrderIdsWithAnyBill(*orders); });
    });
ZERBANO_BUSINESS_SCOPED(firedUnbilledParcelsProvider, state::ScopedSlot::firedUnbilledParcels);

const state::StreamProvider<std::vector<WaiterOrder>> pendingParcelPaymentsProvider(
    QStringLiteral("pendingParcelPayments"),
    [](state::Ref &ref) { return ref.watch(features::waiter::waiterOrderServiceProvider).streamAwaitingPayment(); });
ZERBANO_BUSINESS_SCOPED(pendingParcelPaymentsProvider, state::ScopedSlot::cashierBusinessScope);

}  // namespace features::cashier
