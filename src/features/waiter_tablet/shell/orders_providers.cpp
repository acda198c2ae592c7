/*
 * Connects the order streams to the pure functions of the orders model. Running orders flow from
 * the active stream into cards, and from there separately into the filtered list and the counts;
 * finished orders flow from their own stream through the date and search filter. The chips and the
 * search field write the small state providers, and the derived lists recompute from them.
 */
#include "features/waiter_tablet/shell/orders_providers.h"

#include "core/state/business_scoped.h"

#include "features/waiter/waiter_providers.h"

namespace features::waiter_tablet {

const state::Provider<std::vector<ActiveOrder>> activeOrdersProvider(
    QStringLiteral("waiterActiveOrders"), [](state::Ref &ref) {
        std::vector<ActiveOrder> orders;
        for (const WaiterOrder &o : waiter::servedList(ref.watch(waiter::activeOrdersStreamProvider)))
            orders.push_back(activeOrderOf(o));
        return orders;
    });

const state::StateProvider<OrderFilter> orderFilterProvider(QStringLiteral("waiterOrderFilter"),
                                                            [](state::Ref &) { return OrderFilter::all; });

const state::Provider<std::vector<ActiveOrder>> filteredOrdersProvider(
    QStringLiteral("waiterFilteredOrders"),
    [](state::Ref &ref) { return filterOrders(ref.watch(activeOrdersProvider), ref.watch(orderFilterProvider)); });

// Counted from the unfiltered cards, so choosing a chip does not change the numbers on the others.
const state::Provider<QMap<OrderFilter, int64_t>> orderCountsProvider(
    QStringLiteral("waiterOrderCounts"), [](state::Ref &ref) { return orderCounts(ref.watch(activeOrdersProvider)); });

const state::StreamProvider<waiter::OrderList> historyOrdersStreamProvider(
    QStringLiteral("historyOrdersStream"),
    [](state::Ref &ref) { return ref.watch(waiter::waiterOrderServiceProvider).streamHistory(); });
ZERBANO_BUSINESS_SCOPED(historyOrdersStreamProvider, state::ScopedSlot::historyOrdersStream);

const state::StateProvider<HistoryDateFilter> historyDateFilterProvider(
    QStringLiteral("historyDateFilter"), [](state::Ref &) { return HistoryDateFilter::today; });
const state::StateProvider<QString> historySearchProvider(QStringLiteral("historySearch"),
                                                          [](state::Ref &) { return QString(); });

const state::Provider<std::vector<HistoryOrder>> filteredHistoryProvider(
    QStringLiteral("filteredHistory"), [](state::Ref &ref) {
        std::vector<HistoryOrder> orders;
        const auto &value = ref.watch(historyOrdersStreamProvider);
        // Without a value in the stream the list stays empty and the filter returns nothing.
        if (const auto *list = value.valueOrNull())
            for (const WaiterOrder &o : *list) orders.push_back(historyOrderOf(o));
        // The current time is read when this recomputes, on a change of the orders, the chip or
        // the search.
        return filterHistory(orders, ref.watch(historyDateFilterProvider), ref.watch(historySearchProvider),
                             DateTime::now());
    });

}  // namespace features::waiter_tablet
