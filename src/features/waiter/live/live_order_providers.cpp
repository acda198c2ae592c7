/*
 * Feeds the live order lists from the waiter order service to the screens and derives the
 * kitchen's view, the error text and the live flag from the active list. The derived providers
 * watch the streams and hold no state of their own, so a new event or a restart of the active list
 * reaches them all. Each stream is also tied to a business slot. The rules sit in plain functions
 * that take values, apart from the providers that apply them.
 */
#include "features/waiter/live/live_order_providers.h"
#include "core/state/business_scoped.h"

#include "core/state/next_value.h"
#include "core/utils/result.h"
#include "features/auth/current_staff_providers.h"
#include "features/waiter/waiter_providers.h"

namespace features::waiter {

using features::auth::CurrentStaff;
using features::auth::currentKitchenStaffProvider;

const state::StreamProvider<OrderList> activeOrdersStreamProvider("activeOrdersStream", [](state::Ref &ref) {
    return ref.watch(waiterOrderServiceProvider).streamActive();
});
ZERBANO_BUSINESS_SCOPED(activeOrdersStreamProvider, state::ScopedSlot::activeOrdersStream);
const state::StreamProvider<OrderList> todayOrdersStreamProvider("todayOrdersStream", [](state::Ref &ref) {
    return ref.watch(waiterOrderServiceProvider).streamTodayOrders();
});
ZERBANO_BUSINESS_SCOPED(todayOrdersStreamProvider, state::ScopedSlot::todayOrdersStream);
const state::StreamProvider<OrderList> todayCancelledOrdersStreamProvider(
    "todayCancelledOrdersStream",
    [](state::Ref &ref) { return ref.watch(waiterOrderServiceProvider).streamTodayCancelled(); });
ZERBANO_BUSINESS_SCOPED(todayCancelledOrdersStreamProvider, state::ScopedSlot::todayCancelledOrdersStream);
const state::StreamProvider<OrderList> closedAwaitingBillProvider("closedAwaitingBill", [](state::Ref &ref) {
    return ref.watch(waiterOrderServiceProvider).streamClosedAwaitingBill();
});
ZERBANO_BUSINESS_SCOPED(closedAwaitingBillProvider, state::ScopedSlot::closedAwaitingBill);

const state::StreamProvider<OrderList> kitchenRecentVoidsStreamProvider(
    "kitchenRecentVoidsStream",
    [](state::Ref &ref) { return ref.watch(waiterOrderServiceProvider).streamRecentVoids(); });
ZERBANO_BUSINESS_SCOPED(kitchenRecentVoidsStreamProvider, state::ScopedSlot::kitchenRecentVoidsStream);

// A value is tested for first, so an error is reported only while there is no current list.
std::optional<QString> liveOrdersErrorOf(const LiveOrders &value) {
    if (value.hasValue()) return std::nullopt;
    if (const auto error = value.latestError()) return utils::errorText(error);
    return std::nullopt;
}

// The pointer is tested, not the list's size, so an empty list that was delivered counts as live.
// While the cache state is still unknown, valueOr(false) takes the list as not from the cache.
bool liveOrdersAreLive(const LiveOrders &value, const state::AsyncValue<bool> &fromCache) {
    return value.latestOrNull() && !value.latestError() && !fromCache.valueOr(false);
}

// For a scope other than `all`, an order stays when both sides agree: `parcel` keeps the orders
// with isParcel() true, and the remaining scope keeps those with it false.
OrderList ordersInKitchenScope(const OrderList &orders, KitchenScope scope) {
    if (scope == KitchenScope::all) return orders;
    OrderList kept;
    for (const auto &order : orders) {
        if (order.isParcel() == (scope == KitchenScope::parcel)) kept.push_back(order);
    }
    return kept;
}

const state::Provider<std::optional<QString>> activeOrdersErrorProvider("activeOrdersError", [](state::Ref &ref) {
    return liveOrdersErrorOf(ref.watch(activeOrdersStreamProvider));
});

const state::StreamProvider<bool> activeOrdersFromCacheProvider("activeOrdersFromCache", [](state::Ref &ref) {
    return ref.watch(waiterOrderServiceProvider).streamActiveFromCache();
});
// Uses the active list's slot rather than one of its own, as it describes that same list.
ZERBANO_BUSINESS_SCOPED(activeOrdersFromCacheProvider, state::ScopedSlot::activeOrdersStream);

const state::Provider<bool> activeOrdersLiveProvider("activeOrdersLive", [](state::Ref &ref) {
    return liveOrdersAreLive(ref.watch(activeOrdersStreamProvider), ref.watch(activeOrdersFromCacheProvider));
});

const state::Provider<LiveOrders> kitchenFilteredOrdersProvider("kitchenFilteredOrders", [](state::Ref &ref) {
    const LiveOrders &active = ref.watch(activeOrdersStreamProvider);
    const CurrentStaff &kitchen = ref.watch(currentKitchenStaffProvider);
    // Errors go first because a failed value can still hold its last list, which would otherwise
    // be served below as good data.
    if (active.hasError()) return active;
    // A re-created list keeps showing its last list until the new one arrives.
    const OrderList *orders = active.latestOrNull();
    // Nothing has been delivered yet, so the loading state itself is passed on.
    if (!orders) return active;
    // With no kitchen member signed in, the whole list is shown.
    return LiveOrders::data(ordersInKitchenScope(*orders, kitchen ? kitchen->kitchenScope : KitchenScope::all));
});

// The list is invalidated before the wait, so that the wait is for the restarted stream. The
// container is held by reference across it and must outlive the task, which can take up to
// kRefreshWaitMs (5 seconds).
QCoro::Task<> refreshActiveOrders(state::ProviderContainer &container) {
    container.invalidate(activeOrdersStreamProvider);
    // The outcome does not matter: a time-out or an error leaves the list as it is.
    co_await state::nextValueWithin<OrderList>(container, activeOrdersStreamProvider, kRefreshWaitMs);
}

}  // namespace features::waiter
