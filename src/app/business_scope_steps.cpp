#include "app/business_scope_steps.h"

#include "app/kot_auto_print_provider.h"
#include "features/auth/business_scope.h"
#include "features/credit/parties_providers.h"
#include "features/expenses/expenses_providers.h"
#include "features/inventory/inventory_providers.h"
#include "features/menu/menu_providers.h"
#include "features/payroll/payroll_providers.h"
#include "features/cashier/cashier_business_scope.h"
#include "features/cashier/cashier_providers.h"
#include "features/cashier/closed_seat_billing.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/delivery_order_alert.h"
#include "features/delivery/delivery_providers.h"
#include "features/menu/menu_live_sync.h"
#include "features/purchases/purchases_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/order/waiter_order_service.h"
#include "features/waiter/tables/tables_providers.h"

void registerBusinessScopeSteps() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    using business_scope::ReloadSlot;
    using business_scope::ScopedSlot;

    // What the switched business's boxes now hold, read again.
    business_scope::addLocalDataReload(ReloadSlot::stockItems, QStringLiteral("stock items"),
                                       [](state::ProviderContainer &c) { c.notifier(features::inventory::inventoryItemsProvider).reload(); });
    business_scope::addLocalDataReload(ReloadSlot::expenses, QStringLiteral("expenses"), [](state::ProviderContainer &c) {
        c.notifier(features::expenses::expensesProvider).reload();
    });
    business_scope::addLocalDataReload(ReloadSlot::parties, QStringLiteral("parties"), [](state::ProviderContainer &c) {
        c.notifier(features::credit::partiesProvider).reload();
    });
    business_scope::addLocalDataReload(ReloadSlot::categories, QStringLiteral("categories"),
                                       [](state::ProviderContainer &c) { c.notifier(features::menu::categoriesProvider).reload(); });
    business_scope::addLocalDataReload(ReloadSlot::menuItems, QStringLiteral("menu items"),
                                       [](state::ProviderContainer &c) { c.notifier(features::menu::menuItemsProvider).reload(); });
    business_scope::addLocalDataReload(ReloadSlot::attendance, QStringLiteral("attendance"), [](state::ProviderContainer &c) {
        c.notifier(features::payroll::attendanceProvider).reload();
    });
    business_scope::addLocalDataReload(ReloadSlot::salaryPayments, QStringLiteral("salary payments"),
                                       [](state::ProviderContainer &c) {
                                           c.notifier(features::payroll::salaryPaymentsProvider).reload();
                                       });
    namespace dayclose = features::dayclose;

    business_scope::addBusinessScoped(
        ScopedSlot::businessDayCache, QStringLiteral("order documents' business day"),
        [](state::ProviderContainer &) { features::waiter::WaiterOrderService::businessDayStart.reset(); });
    business_scope::addBusinessScoped(ScopedSlot::menuLiveSync, QStringLiteral("menu live sync"),
                                      [](state::ProviderContainer &c) { features::menu::forgetMenuLiveSyncMemory(c); });
    // The floor plan and the waiter's own staff document, under the new root.
    business_scope::addBusinessScoped(ScopedSlot::tablesBusinessScope, QStringLiteral("tables business scope"),
                                      [](state::ProviderContainer &c) { features::waiter::invalidateTablesBusinessScope(c); });
    // Carts, parked seats, counter identity and the cash shifts.
    business_scope::addBusinessScoped(ScopedSlot::cashierBusinessScope, QStringLiteral("cashier business scope"),
                                      [](state::ProviderContainer &c) { features::cashier::invalidateCashierBusinessScope(c); });
    business_scope::addBusinessScopedProvider(ScopedSlot::businessDayStartProvider,
                                              QStringLiteral("business day start"), dayclose::businessDayStartProvider);
    namespace cashier = features::cashier;
    business_scope::addBusinessScopedProvider(ScopedSlot::pendingBills, QStringLiteral("pending bills"),
                                              cashier::pendingBillsProvider);
    business_scope::addBusinessScopedProvider(ScopedSlot::cashierSettlingPendingBill,
                                              QStringLiteral("pending bill being settled"),
                                              cashier::cashierSettlingPendingBillProvider);
    business_scope::addBusinessScopedProvider(ScopedSlot::firedUnbilledParcels,
                                              QStringLiteral("fired unbilled parcels"),
                                              cashier::firedUnbilledParcelsProvider);
    business_scope::addBusinessScopedProvider(ScopedSlot::closedAwaitingBill, QStringLiteral("closed awaiting bill"),
                                              features::waiter::closedAwaitingBillProvider);
    business_scope::addBusinessScopedProvider(ScopedSlot::recentDeliveries, QStringLiteral("recent deliveries"),
                                              features::delivery::recentDeliveriesProvider);
    business_scope::addBusinessScopedProvider(ScopedSlot::awaitingDeliveryAcceptance,
                                              QStringLiteral("awaiting delivery acceptance"),
                                              features::delivery::awaitingDeliveryAcceptanceProvider);
    business_scope::addBusinessScopedProvider(ScopedSlot::deliveryOrderAlert, QStringLiteral("delivery order alert"),
                                              features::delivery::deliveryOrderAlertProvider);
    // The payroll mirrors follow the session already; the switch starts them again at once.
    business_scope::addBusinessScopedProvider(ScopedSlot::attendanceLiveSync, QStringLiteral("attendance live sync"),
                                              features::payroll::attendanceLiveSyncProvider);
    business_scope::addBusinessScopedProvider(ScopedSlot::salaryPaymentLiveSync,
                                              QStringLiteral("salary payment live sync"),
                                              features::payroll::salaryPaymentLiveSyncProvider);
    business_scope::addBusinessScopedProvider(ScopedSlot::kotAutoPrint, QStringLiteral("kot auto print"),
                                              kotAutoPrintProvider);
    // The shift and day figures read the bills through the day close's provider, which follows this one.
    business_scope::addBusinessScopedProvider(ScopedSlot::purchaseBills, QStringLiteral("purchase bills"),
                                              features::purchases::purchaseBillsProvider);
    business_scope::addBusinessScopedProvider(ScopedSlot::purchaseBills, QStringLiteral("purchase month figures"),
                                              features::purchases::purchasePeriodProvider);
}
