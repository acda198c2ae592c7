/*
 * Holds the state of the order being taken and derives from it what the screens show. Changes to
 * the cart go through CartNotifier, which computes a new list with cart_ops and sets it as the
 * state; the count, the total and the quantities per item watch that state and are worked out
 * again from it. The order context and the menu feed the total as well. The live lists of a seat
 * and of a single order come as streams from the waiter order service, one per key.
 */
#include "features/waiter_tablet/taking/cart_providers.h"

#include "core/state/business_scoped.h"

#include "features/menu/menu_providers.h"
#include "features/waiter/waiter_providers.h"

namespace features::waiter_tablet {

using waiter::OrderList;
using waiter::waiterOrderServiceProvider;

// The matching rules live in cart_ops; this only swaps the whole list. When the dish merges into
// an existing line, `price` has no effect.
void CartNotifier::add(const MenuItem &item, std::optional<double> price, const std::optional<QString> &variationName) {
    setState(cart_ops::add(state(), item, price, variationName));
}

// The note and variation must be those of the line meant; when no line matches, an equal list is
// set and nothing is added.
void CartNotifier::increment(const QString &menuItemId, const std::optional<QString> &note,
                             const std::optional<QString> &variationName) {
    setState(cart_ops::increment(state(), menuItemId, note, variationName));
}

void CartNotifier::remove(const QString &menuItemId, const std::optional<QString> &note,
                          const std::optional<QString> &variationName) {
    setState(cart_ops::remove(state(), menuItemId, note, variationName));
}

// oldNote picks the line and newNote replaces it. The number of lines can drop by one when the new
// note already belongs to a sibling line, so an index kept from before may no longer fit.
void CartNotifier::updateNote(const QString &menuItemId, const std::optional<QString> &oldNote,
                              const std::optional<QString> &newNote, const std::optional<QString> &variationName) {
    setState(cart_ops::updateNote(state(), menuItemId, oldNote, newNote, variationName));
}

void CartNotifier::clear() {
    setState(Cart{});
}

// The cart belongs to the container and not to a screen, which is how it lasts while the waiter
// moves between seats.
const state::StateNotifierProvider<CartNotifier> cartProvider(QStringLiteral("waiterCart"), [](state::Ref &) {
    return std::make_unique<CartNotifier>();
});

// Adds up quantities, not lines: a line of 2 and a line of 3 give 5.
const state::Provider<int64_t> cartCountProvider(QStringLiteral("waiterCartCount"), [](state::Ref &ref) {
    return cartCount(ref.watch(cartProvider));
});

const state::StateProvider<OrderContext> orderContextProvider(QStringLiteral("waiterOrderContext"),
                                                              [](state::Ref &) { return OrderContext{}; });

// The waiter screens read the menu through this and the next provider, which pass the shared menu
// on unchanged.
const state::Provider<menu::MenuItems> waiterMenuItemsProvider(QStringLiteral("waiterMenuItems"), [](state::Ref &ref) {
    return ref.watch(menu::menuItemsProvider);
});
const state::Provider<menu::Categories> waiterCategoriesProvider(
    QStringLiteral("waiterCategories"), [](state::Ref &ref) { return ref.watch(menu::categoriesProvider); });

// Watches three sources, so switching from dining to parcel reprices the cart without touching its
// lines. The whole context is watched, so a new table or seat also runs the sum again, with the
// same result.
const state::Provider<double> cartTotalProvider(QStringLiteral("waiterCartTotal"), [](state::Ref &ref) {
    return cartTotal(ref.watch(cartProvider), ref.watch(orderContextProvider).orderType,
                     ref.watch(waiterMenuItemsProvider));
});

// One provider per menu item id. A cart change runs the sum for each watched item, and a dish with
// 2 plain and 1 noted gives 3; an item not in the cart gives 0.
const state::Family<state::Provider<int64_t>, QString> cartQuantityForItemProvider =
    state::Provider<int64_t>::family<QString>(QStringLiteral("waiterCartQuantityForItem"),
                                              [](state::Ref &ref, const QString &menuItemId) {
                                                  return cartQuantityFor(ref.watch(cartProvider), menuItemId);
                                              });

// None and "" are different states here, so a reader must test for a value before looking at the
// text.
const state::StateProvider<std::optional<QString>> parcelCustomerNameProvider(
    QStringLiteral("waiterParcelCustomerName"), [](state::Ref &) { return std::optional<QString>(); });
const state::StateProvider<std::optional<int>> requestedOrderTabProvider(
    QStringLiteral("waiterRequestedOrderTab"), [](state::Ref &) { return std::optional<int>(); });

// TableSeat's equality and qHash make the key: two widgets asking for table 4, seat 2 share one
// stream, while seat 3 gets its own.
const state::Family<state::StreamProvider<OrderList>, TableSeat> tableSeatHistoryProvider =
    state::StreamProvider<OrderList>::family<TableSeat>(
        QStringLiteral("tableSeatHistory"), [](state::Ref &ref, const TableSeat &key) {
            return ref.watch(waiterOrderServiceProvider).streamForTableSeat(key.table, key.seat);
        });
ZERBANO_BUSINESS_SCOPED_FAMILY(tableSeatHistoryProvider, state::ScopedSlot::tableSeatHistory);

// A stream value of none is a real answer, the order not existing, and differs from a stream that
// has not delivered yet.
const state::Family<state::StreamProvider<std::optional<WaiterOrder>>, QString> orderByIdStreamProvider =
    state::StreamProvider<std::optional<WaiterOrder>>::family<QString>(
        QStringLiteral("orderByIdStream"), [](state::Ref &ref, const QString &orderId) {
            return ref.watch(waiterOrderServiceProvider).streamOrderById(orderId);
        });
// This family and the queued one below name the same scoped slot as the seat histories.
ZERBANO_BUSINESS_SCOPED_FAMILY(orderByIdStreamProvider, state::ScopedSlot::tableSeatHistory);
// Kept apart from the order's own stream, so a screen can tell a queued order from one the cloud
// has by watching both with the same id.
const state::Family<state::StreamProvider<bool>, QString> orderQueuedStreamProvider =
    state::StreamProvider<bool>::family<QString>(
        QStringLiteral("orderQueuedStream"), [](state::Ref &ref, const QString &orderId) {
            return ref.watch(waiterOrderServiceProvider).streamOrderQueued(orderId);
        });
ZERBANO_BUSINESS_SCOPED_FAMILY(orderQueuedStreamProvider, state::ScopedSlot::tableSeatHistory);

const state::StateProvider<std::optional<QString>> voiceRecordingPathProvider(
    QStringLiteral("voiceRecordingPath"), [](state::Ref &) { return std::optional<QString>(); });
// Milliseconds, or none. applySentOrder sets it back together with the path, after both have been
// copied into the upload.
const state::StateProvider<std::optional<int64_t>> voiceRecordingDurationMsProvider(
    QStringLiteral("voiceRecordingDurationMs"), [](state::Ref &) { return std::optional<int64_t>(); });

// Touches the cart alone; the order context, the parcel name and the voice note keep their values.
void resetWaiterCart(state::ProviderContainer &container) {
    container.notifier(cartProvider).clear();
}

// Drops the streams of all seats at once, whatever their keys, but not those of single orders.
void invalidateSeatHistories(state::ProviderContainer &container) {
    container.invalidateFamily(tableSeatHistoryProvider);
}

}  // namespace features::waiter_tablet
