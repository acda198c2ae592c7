#pragma once

// What the cash screen's closes need beyond the cash sessions: the cloud pulls and marks, the
// device's pay-later bills, the order writes, and the live lists of kitchen orders. Areas that
// stand on this one (reports, expenses, dashboard) are reached through what the app fills in
// here (app_wiring::providerOverrides): their change ticks and the refresh after a day close.

#include "core/state/providers.h"
#include "core/utils/date_time.h"
#include "core/utils/result.h"
#include "features/waiter/order/waiter_order_service.h"
#include "models/auth_session.h"
#include "models/bill.h"
#include "models/waiter_order.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace features::dayclose {

struct DayCloseServices {
    // The settings, menu and bills since the time, from the cloud.
    std::function<QCoro::Task<utils::Result<>>(DateTime billsSince)> syncFromCloud;
    // Every device's business day starts at this close.
    std::function<QCoro::Task<utils::Result<>>(DateTime closedAt)> markDayClosed;
    // The device's bills still waiting to be paid (not voided).
    std::function<std::vector<std::shared_ptr<Bill>>()> pendingBills;
    // Marks one kitchen order completed.
    std::function<QCoro::Task<utils::Result<>>(QString orderId)> finishOrder;
    // After a day close: the dashboard's and the reports' figures afresh.
    std::function<void(state::ProviderContainer &)> dayClosed;
};
// The device's own: FirebaseService, the bills box and the given order service (no refresh after a close).
DayCloseServices deviceDayCloseServices(waiter::WaiterOrderService orders);
extern const state::Provider<std::shared_ptr<const DayCloseServices>> dayCloseServicesProvider;

// The signed-in user the cash screen decides by (the session of authProvider).
extern const state::Provider<std::optional<AuthSession>> cashUserProvider;

// Change ticks the cash screen listens to: the device's bills (the reports' bills) and the
// expenses. Each value differs from the last whenever its source changed.
extern const state::Provider<int64_t> billsChangeProvider;
extern const state::Provider<int64_t> expensesChangeProvider;

// The kitchen orders that no bill covers yet (first rounds, and later rounds whose first round
// is not listed), oldest first; empty while the active list loads.
extern const state::Provider<std::vector<WaiterOrder>> unbilledKitchenOrdersProvider;

}  // namespace features::dayclose
