#pragma once

// The orders and history tabs' entries: the running orders as cards see them with their
// filter and counts, and the finished orders with their date chip and search.

#include "core/state/providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter_tablet/shell/orders_model.h"

namespace features::waiter_tablet {

extern const state::Provider<std::vector<ActiveOrder>> activeOrdersProvider;
extern const state::StateProvider<OrderFilter> orderFilterProvider;
extern const state::Provider<std::vector<ActiveOrder>> filteredOrdersProvider;
extern const state::Provider<QMap<OrderFilter, int64_t>> orderCountsProvider;

extern const state::StreamProvider<waiter::OrderList> historyOrdersStreamProvider;
extern const state::StateProvider<HistoryDateFilter> historyDateFilterProvider;
extern const state::StateProvider<QString> historySearchProvider;
extern const state::Provider<std::vector<HistoryOrder>> filteredHistoryProvider;

}  // namespace features::waiter_tablet
