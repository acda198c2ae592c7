#pragma once

// The live order lists every screen shares: one cloud listener per list and device, kept for
// the run. A re-created list serves its last list until the new one arrives; readers that take
// the data treat loading and error as an empty list.

#include "core/state/providers.h"
#include "models/staff.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace features::waiter {

using OrderList = std::vector<WaiterOrder>;
using LiveOrders = state::AsyncValue<OrderList>;

extern const state::StreamProvider<OrderList> activeOrdersStreamProvider;
extern const state::StreamProvider<OrderList> todayOrdersStreamProvider;
extern const state::StreamProvider<OrderList> todayCancelledOrdersStreamProvider;
extern const state::StreamProvider<OrderList> kitchenRecentVoidsStreamProvider;
// Rounds closed by waiters in the last seven days that have no bill number yet.
extern const state::StreamProvider<OrderList> closedAwaitingBillProvider;

// The active list's error text, kept through a retry until a list arrives; none while it first
// loads or holds data.
extern const state::Provider<std::optional<QString>> activeOrdersErrorProvider;
// The active list cut to the signed-in kitchen member's scope, in the same state.
extern const state::Provider<LiveOrders> kitchenFilteredOrdersProvider;

// What a live list serves its readers: its data, or while re-created the last list it had; an
// empty list while it first loads or has failed.
template <typename T>
const std::vector<T> &servedList(const state::AsyncValue<std::vector<T>> &value) {
    static const std::vector<T> none;
    if (value.hasError()) return none;
    const std::vector<T> *list = value.latestOrNull();
    return list ? *list : none;
}
// What the floor keeps while a live list fails: the last list it delivered (empty before the
// first), so a refused listen does not turn occupied tables free.
template <typename T>
const std::vector<T> &lastKnownList(const state::AsyncValue<std::vector<T>> &value) {
    static const std::vector<T> none;
    const std::vector<T> *list = value.latestOrNull();
    return list ? *list : none;
}
// Whether the active list's latest result is the device's cache only (the cloud out of reach).
extern const state::StreamProvider<bool> activeOrdersFromCacheProvider;
// Whether the active list is live: it has delivered, its latest event is no error (a list being
// re-created from good data stays live) and, as far as is known, it is not served from the
// cache alone.
bool liveOrdersAreLive(const LiveOrders &value, const state::AsyncValue<bool> &fromCache);
extern const state::Provider<bool> activeOrdersLiveProvider;
// The text `activeOrdersErrorProvider` gives for a value of the active list.
std::optional<QString> liveOrdersErrorOf(const LiveOrders &value);
// The orders a kitchen scope shows, in their order.
OrderList ordersInKitchenScope(const OrderList &orders, KitchenScope scope);

// How long a pull to refresh waits for the active list.
inline constexpr int64_t kRefreshWaitMs = 5'000;
// Restarts the active list and waits for its next list (at most kRefreshWaitMs); never fails.
QCoro::Task<> refreshActiveOrders(state::ProviderContainer &container);

}  // namespace features::waiter
