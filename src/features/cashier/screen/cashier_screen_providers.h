#pragma once

// What the cashier screen reads beside the cart: the live meal period of the restaurant, the
// cloud calls of its top bar, the figures of its counters and the day's deliveries.

#include "core/state/providers.h"
#include "core/utils/result.h"
#include "features/cashier/order/kitchen_flags.h"  // activeMealPeriodStreamProvider
#include "features/cashier/screen/top_bar_model.h"
#include "features/delivery/delivery_providers.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace features::cashier {

// The cloud calls of the top bar (tests and pictures set their own).
struct CashierCloudCalls {
    // Merges the meal period (null for none) into the root document; errors are only logged.
    std::function<void(std::optional<QString>)> setActiveMealPeriod;
    // The settings, menu and recent bills from the cloud: a failure when skipped or failed.
    std::function<QCoro::Task<utils::Result<>>()> syncFromCloud;
};
extern const state::Provider<CashierCloudCalls> cashierCloudCallsProvider;

// The business day's delivery and pickup orders, from the delivery desk.
using delivery::todaysDeliveryOrdersProvider;

// The live figures of the top bar's counters.
extern const state::Provider<TopBarCounts> topBarCountsProvider;

}  // namespace features::cashier
