#pragma once

#include "core/state/provider_container.h"

#include <QString>
#include <QStringList>

#include <functional>

// What a sign-in, a restore or a business switch refreshes, as two registries of steps over the
// application's state container. Each step has a fixed place (its slot); steps run in slot
// order, and steps of one slot in the order added. The first steps are built in (the settings,
// the day close of this device, the staff roster); every other area adds its own once at
// start-up, at its slot.
namespace business_scope {

using Step = std::function<void(state::ProviderContainer &)>;

// The box-backed notifiers, reloaded from their boxes in this order.
enum class ReloadSlot {
    settings,
    stockItems,
    expenses,
    parties,
    categories,
    menuItems,
    attendance,
    salaryPayments,
};

// The business-scoped state, forgotten in this order.
enum class ScopedSlot {
    localDayClose,             // the gateway's cached day close and "localDayCloseAt" (built in)
    businessDayCache,          // the order documents' business-day start
    menuLiveSync,              // the menu live sync's last applied lists
    cashierBusinessScope,      // invalidateCashierBusinessScope: carts, counter, cash shifts
    businessDayStartProvider,  // businessDayStartProvider
    tablesBusinessScope,       // invalidateTablesBusinessScope: zones, tables, the waiter's staff document
    // The providers, in this order:
    activeOrdersStream,
    kitchenRecentVoidsStream,
    orderEdits,
    billLiveSync,
    businesses,
    partyLiveSync,
    expenseLiveSync,
    attendanceLiveSync,
    salaryPaymentLiveSync,
    staffList,
    staffRoster,  // built in
    inventoryRequests,
    historyOrdersStream,
    dashboardData,
    voidedBills,
    loyaltyCards,
    loyaltyClaimsStream,
    recentBillsShown,
    reportBills,
    counterReport,
    billingCounterReport,
    stockReport,
    pendingBills,
    cashierSettlingPendingBill,
    firedUnbilledParcels,
    closedAwaitingBill,
    recentDeliveries,
    awaitingDeliveryAcceptance,
    deliveryOrderAlert,
    kotAutoPrint,
    purchaseBills,
    moneyAccounts,
    fundTransfers,
    purchasesForBalance,
    accountMovements,
    channelSettlements,
    todayOrdersStream,
    todayCancelledOrdersStream,
    tableSeatHistory,
    // Last:
    waiterCart,  // CartNotifier.clear
};

void addLocalDataReload(ReloadSlot slot, QString name, Step step);
void addBusinessScoped(ScopedSlot slot, QString name, Step step);
// A provider invalidated at its slot.
void addBusinessScopedProvider(ScopedSlot slot, QString name, const state::ProviderBase &provider);
void addBusinessScopedFamily(ScopedSlot slot, QString name, const state::FamilyBase &family);

// The names of the steps in the order they run (for tests and the log).
QStringList localDataReloadNames();
QStringList businessScopedNames();

}  // namespace business_scope

// Reloads the box-backed notifiers from the boxes. A failing step is logged; the rest run.
void reloadLocalDataProviders(state::ProviderContainer &container);
// Forgets this device's day close and drops every provider that holds one business's data.
// A failing step is logged; the rest run.
void invalidateBusinessScopedProviders(state::ProviderContainer &container);

// After a restore: the box-backed notifiers, the settings and the business-scoped providers.
void applyRestored(state::ProviderContainer &container);
