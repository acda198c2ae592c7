// Seats: parking a seat's cart, choosing another, its kitchen orders, and ending the order.
#include "core/state/stream_first.h"
#include "core/utils/async.h"
#include "core/utils/result.h"
#include "features/cashier/order/cashier_log.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/current_order_notifier.h"
#include "features/waiter/waiter_providers.h"

namespace features::cashier {

namespace {

// Orders in these states are left out of a seat's rebuild, so that finished or cancelled items do
// not return to the cart.
bool isClosed(OrderStatus status) {
    return status == OrderStatus::billed || status == OrderStatus::completed || status == OrderStatus::cancelled;
}

}  // namespace

// Items entered before a seat was chosen move along to the new seat, after those parked there:
// parked [A] and current [B] give one set [A, B]. Items of another seat stay with that seat, and a
// parcel's are not carried. With nothing to show the result is one empty set, not an empty list.
std::vector<ParcelSet> seatSetsFor(const std::vector<BillItem> &currentFolded, const QString &currentOrderType,
                                   const std::vector<BillItem> &parked, const QString &currentSeatKey) {
    const bool carry =
        currentOrderType != QLatin1String("Parcel") && currentSeatKey.isEmpty() && !currentFolded.empty();
    if (parked.empty() && !carry) return {ParcelSet{}};
    ParcelSet set;
    set.items = parked;
    if (carry) set.items.insert(set.items.end(), currentFolded.begin(), currentFolded.end());
    return {std::move(set)};
}

void CurrentOrderNotifier::autosaveDining() {
    const CurrentOrder &cart = state();
    if (cart.orderType != QLatin1String("Dining")) return;
    const QString key = cart.seatKey();
    // Items without a seat have no key to be parked under; they stay in the cart until
    // selectTableAndSeat carries them over.
    if (key.isEmpty()) return;
    ref_.notifier(activeOrdersProvider).saveItems(key, cart.foldedItems());
}

void CurrentOrderNotifier::selectTableAndSeat(int64_t table, int64_t seat) {
    if (peek(orderSideProvider).settlingPendingBill) clearActiveSeat();
    if (state().discountType == QStringLiteral("loyalty")) cancelLoyaltyReward();
    // Has to run while the cart is still a parcel, because saveParcelDraft ignores other types.
    if (state().orderType == QLatin1String("Parcel")) saveParcelDraft();
    auto &parked = ref_.notifier(activeOrdersProvider);
    const CurrentOrder &cart = state();
    const QString currentKey = cart.seatKey();
    // The key and the folded items are copies, as setState below replaces the cart they come from.
    const std::vector<BillItem> folded = cart.foldedItems();
    if (cart.orderType == QLatin1String("Dining") && !currentKey.isEmpty() && !cart.isEmpty()) {
        // Saved before the new seat's items are read, so choosing the same seat again gives back
        // what was just in the cart.
        parked.saveItems(currentKey, folded);
    }
    std::vector<ParcelSet> sets =
        seatSetsFor(folded, cart.orderType, parked.getItems(seatKeyOf(table, seat)), currentKey);
    CurrentOrder next = CurrentOrder::fresh(QStringLiteral("Dining"));
    next.tableNumber = table;
    next.seatNumber = seat;
    next.parcelSets = std::move(sets);
    setState(std::move(next));
    side(orderSideProvider).setState(peek(orderSideProvider).keptForNextSeat());
    // Not awaited: the seat opens at once with its parked items, and its kitchen orders join them
    // later.
    async::fireAndForget(maybeLoadWaiterOrders(table, seat), QStringLiteral("cashier"));
}

QCoro::Task<> CurrentOrderNotifier::maybeLoadWaiterOrders(int64_t table, int64_t seat) {
    // Keeps the notifier alive while the orders load; mounted() then tells whether its state may
    // still be used.
    auto self = shared_from_this();
    std::optional<std::vector<WaiterOrder>> orders;
    try {
        orders = co_await async::withTimeout(
            state::firstValue(peek(features::waiter::waiterOrderServiceProvider).streamForTableSeat(table, seat)),
            kSeatLoadMs);
    } catch (const std::exception &e) {
        cashierLog(
            QStringLiteral("seat T%1-S%2 kitchen orders not loaded: %3").arg(table).arg(seat).arg(utils::errorText(e)));
        co_return;
    } catch (...) {
        co_return;
    }
    // An empty answer means the time ran out, and the cart stays as the parked items left it.
    if (!orders || !self->mounted()) co_return;
    // A later selection wins: the answer belongs to the seat it was asked for.
    if (state().tableNumber != table || state().seatNumber != seat) co_return;
    std::vector<WaiterOrder> open;
    for (const WaiterOrder &order : *orders) {
        if (!isClosed(order.status)) open.push_back(order);
    }
    // Without open orders there is nothing to reconcile, and the parked items are not touched.
    if (open.empty()) co_return;
    try {
        reconcileFromWaiterOrders(open);
    } catch (const std::exception &e) {
        cashierLog(QStringLiteral("seat rebuild failed: %1").arg(utils::errorText(e)));
    }
}

}  // namespace features::cashier
