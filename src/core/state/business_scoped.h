#pragma once

// Providers that hold one business's data say so where they are defined, with one line:
//
//   const state::StreamProvider<OrderList> todayOrdersStreamProvider(...);
//   ZERBANO_BUSINESS_SCOPED(todayOrdersStreamProvider, state::ScopedSlot::todayOrdersStream);
//   ZERBANO_BUSINESS_SCOPED(purchaseOrdersProvider);            // no named place: after the named ones
//   ZERBANO_BUSINESS_SCOPED_FAMILY(orderEditsProvider, state::ScopedSlot::orderEdits);
//   ZERBANO_RELOADED_FROM_BOX(expensesProvider, state::ReloadSlot::expenses);  // a notifier over a box
//   ZERBANO_KEPT_ACROSS_BUSINESSES(printerServiceProvider);  // reads, but holds the device's own state
//
// A sign-in, restore or business switch then resets every declared provider (the refresh of the
// auth area runs them with its own steps, in slot order), and the provider walk of the tests
// fails on a provider that reads a restaurant box or the restaurant's cloud path undeclared.

#include "core/state/provider_container.h"

#include <QString>

#include <functional>
#include <vector>

namespace state {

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
    other,  // a notifier over a box no place is named for
};

// The business-scoped state, forgotten in this order.
enum class ScopedSlot {
    localDayClose,             // the gateway's cached day close and "localDayCloseAt"
    businessDayCache,          // the order documents' business-day start
    menuLiveSync,              // the menu live sync's last applied lists
    cashierBusinessScope,      // carts, counter identity, cash shifts
    businessDayStartProvider,  // businessDayStartProvider
    tablesBusinessScope,       // zones, tables, the waiter's staff document
    // The providers, in this order:
    activeOrdersStream,
    kitchenRecentVoidsStream,
    orderEdits,
    billLiveSync,
    businesses,
    partyLiveSync,
    expenseLiveSync,
    inventoryLiveSync,
    attendanceLiveSync,
    salaryPaymentLiveSync,
    staffList,
    staffRoster,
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
    cashierOrderSide,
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
    otherProviders,  // declared providers with no named place
    // Last:
    waiterCart,
};

// One declared provider (or family) and how it is reset.
struct ScopedDeclaration {
    int slot = 0;
    QString name;
    const void *origin = nullptr;  // the provider's or family's identity
    std::function<void(ProviderContainer &)> reset;
};

bool declareBusinessScoped(const ProviderBase &provider, ScopedSlot slot = ScopedSlot::otherProviders);
bool declareBusinessScoped(const FamilyBase &family, QString name, ScopedSlot slot = ScopedSlot::otherProviders);
bool declareReloadedFromBox(const void *origin, QString name, ReloadSlot slot,
                            std::function<void(ProviderContainer &)> reload);
// A provider that reads restaurant data while building but keeps nothing of it (the device's
// printer connections): said so on purpose, so that the refresh leaves it alone.
bool declareKeptAcrossBusinesses(const ProviderBase &provider);
template <typename P>
bool declareReloadedFromBox(const P &provider, ReloadSlot slot) {
    return declareReloadedFromBox(provider.key().origin.get(), provider.name(), slot,
                                  [provider](ProviderContainer &c) { c.notifier(provider).reload(); });
}

// The declarations in the order they run: by slot, then in the order declared (those with no
// named place by name, so the order does not hang on which file started first).
std::vector<ScopedDeclaration> businessScopedDeclarations();
std::vector<ScopedDeclaration> boxReloadDeclarations();
// Whether the provider or family of this identity is declared (any of the ways).
bool isDeclaredBusinessScoped(const void *origin);

}  // namespace state

#define ZERBANO_SCOPED_JOIN_(a, b) a##b
#define ZERBANO_SCOPED_NAME_(line) ZERBANO_SCOPED_JOIN_(zerbanoBusinessScoped_, line)
#define ZERBANO_BUSINESS_SCOPED(provider, ...) \
    [[maybe_unused]] static const bool ZERBANO_SCOPED_NAME_(__LINE__) = ::state::declareBusinessScoped(provider __VA_OPT__(, ) __VA_ARGS__)
#define ZERBANO_BUSINESS_SCOPED_FAMILY(family, ...)                                                      \
    [[maybe_unused]] static const bool ZERBANO_SCOPED_NAME_(__LINE__) =                                   \
        ::state::declareBusinessScoped(family, QStringLiteral(#family) __VA_OPT__(, ) __VA_ARGS__)
#define ZERBANO_RELOADED_FROM_BOX(provider, slot) \
    [[maybe_unused]] static const bool ZERBANO_SCOPED_NAME_(__LINE__) = ::state::declareReloadedFromBox(provider, slot)
#define ZERBANO_KEPT_ACROSS_BUSINESSES(provider) \
    [[maybe_unused]] static const bool ZERBANO_SCOPED_NAME_(__LINE__) = ::state::declareKeptAcrossBusinesses(provider)
