#pragma once

// Shop-wide kitchen values that the counter, the waiter screens, automatic kitchen tickets and
// the day close read, live from the root document with the settings as fallback. The display
// switch, its gate and the board rule are the kitchen display's own: kitchenDisplayGateProvider,
// kitchenDisplayStateStreamProvider and kitchenBoardShows in features/kitchen.

#include "core/state/providers.h"
#include "models/waiter_order.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace features::cashier {

// The root document's "activeMealPeriod"; none when missing or empty.
extern const state::StreamProvider<std::optional<QString>> activeMealPeriodStreamProvider;
// The root document's "kotPrinterDeviceId"; "" when missing.
extern const state::StreamProvider<QString> kotPrinterDeviceIdStreamProvider;
// The device that prints kitchen tickets by itself ("" for none): the streamed text whenever
// there is one (also ""), else the settings' until the stream delivers or after its error.
extern const state::Provider<QString> kotPrinterDeviceIdProvider;
// The active kitchen orders no bill covers, oldest first (for the day close).
extern const state::Provider<std::vector<WaiterOrder>> unbilledKotOrdersProvider;

// Active orders neither out for delivery nor billed, without a bill number and named by no local
// bill (`billedIds`): every first round, then the later rounds whose first round was not taken;
// oldest first.
std::vector<WaiterOrder> unbilledKotOrders(const std::vector<WaiterOrder> &active, const QSet<QString> &billedIds);

}  // namespace features::cashier
