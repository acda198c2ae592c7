#pragma once

// The cashier's cart and parked seat carts, and the lists the counter reads beside them.

#include "core/state/providers.h"
#include "features/cashier/order/active_orders_notifier.h"
#include "features/cashier/order/cashier_side_state.h"
#include "features/cashier/order/current_order_notifier.h"
#include "models/waiter_order.h"

#include <QSet>

#include <cstdint>
#include <memory>
#include <vector>

struct Bill;

namespace features::cashier {

inline const auto currentOrderProvider = state::StateNotifierProvider<CurrentOrderNotifier>(
    QStringLiteral("currentOrder"), [](state::Ref &ref) { return std::make_unique<CurrentOrderNotifier>(ref); });

inline const auto activeOrdersProvider = state::StateNotifierProvider<ActiveOrdersNotifier>(
    QStringLiteral("activeOrders"), [](state::Ref &) { return std::make_unique<ActiveOrdersNotifier>(); });

// The cashier's own subscription to the active kitchen orders, opened on its first read.
extern const state::StreamProvider<std::vector<WaiterOrder>> lazyActiveOrdersProvider;

// The seats of a table with open kitchen orders (seat 0 counts as seat 1); empty while the
// live list has no data.
extern const state::Family<state::Provider<QSet<int64_t>>, int64_t> waiterOpenSeatsForTableProvider;

// The stored pay-later bills, newest first; recomputed only when invalidated.
extern const state::Provider<std::vector<std::shared_ptr<Bill>>> pendingBillsProvider;

// A counter parcel sent to the kitchen in the last 24 hours without a bill, with its later rounds.
struct FiredParcel {
    WaiterOrder primary;
    std::vector<WaiterOrder> children;
    bool operator==(const FiredParcel &) const = default;
};
extern const state::Provider<std::vector<FiredParcel>> firedUnbilledParcelsProvider;

// The parcels waiting to pay at the counter, oldest first.
extern const state::StreamProvider<std::vector<WaiterOrder>> pendingParcelPaymentsProvider;

}  // namespace features::cashier
