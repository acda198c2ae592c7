#pragma once

// The order being taken on this tablet: the cart with its counts and prices, the table, seat
// and order type, the parcel name, the order screen's requested tab, the menu as the waiter
// sees it, and the live lists of one seat and one order.

#include "core/state/providers.h"
#include "features/menu/menu_notifiers.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter_tablet/taking/cart.h"

#include <QHashFunctions>

#include <optional>

namespace features::waiter_tablet {

class CartNotifier final : public state::StateNotifier<Cart> {
public:
    CartNotifier() : StateNotifier(Cart{}) {}
    void add(const MenuItem &item, std::optional<double> price = std::nullopt,
             const std::optional<QString> &variationName = std::nullopt);
    void increment(const QString &menuItemId, const std::optional<QString> &note,
                   const std::optional<QString> &variationName);
    void remove(const QString &menuItemId, const std::optional<QString> &note = std::nullopt,
                const std::optional<QString> &variationName = std::nullopt);
    void updateNote(const QString &menuItemId, const std::optional<QString> &oldNote,
                    const std::optional<QString> &newNote, const std::optional<QString> &variationName);
    void clear();
};

extern const state::StateNotifierProvider<CartNotifier> cartProvider;
extern const state::Provider<int64_t> cartCountProvider;
extern const state::Provider<double> cartTotalProvider;
// Every line of the item together, whatever its size or note; tells only on its own change.
extern const state::Family<state::Provider<int64_t>, QString> cartQuantityForItemProvider;

extern const state::StateProvider<OrderContext> orderContextProvider;
// None until PARCEL asked; "" when the waiter gave no name.
extern const state::StateProvider<std::optional<QString>> parcelCustomerNameProvider;
// 0 menu, 1 voice: asked by the cart review as it closes; the order screen sets it back.
extern const state::StateProvider<std::optional<int>> requestedOrderTabProvider;

extern const state::Provider<menu::MenuItems> waiterMenuItemsProvider;
extern const state::Provider<menu::Categories> waiterCategoriesProvider;

struct TableSeat {
    int64_t table = 0;
    int64_t seat = 0;
    bool operator==(const TableSeat &) const = default;
};
inline size_t qHash(const TableSeat &key, size_t seed = 0) {
    return qHashMulti(seed, key.table, key.seat);
}

// The seat's orders, newest first, at most 30.
extern const state::Family<state::StreamProvider<waiter::OrderList>, TableSeat> tableSeatHistoryProvider;
// One order; none while its document does not exist.
extern const state::Family<state::StreamProvider<std::optional<WaiterOrder>>, QString> orderByIdStreamProvider;
// Whether that order is still queued on this tablet (the cloud has not taken it yet).
extern const state::Family<state::StreamProvider<bool>, QString> orderQueuedStreamProvider;

// The kept voice note that goes with the next order; both set and cleared together.
extern const state::StateProvider<std::optional<QString>> voiceRecordingPathProvider;
extern const state::StateProvider<std::optional<int64_t>> voiceRecordingDurationMsProvider;

// After a sign-in, restore or business switch: an empty cart and fresh seat histories.
void resetWaiterCart(state::ProviderContainer &container);
void invalidateSeatHistories(state::ProviderContainer &container);

}  // namespace features::waiter_tablet
