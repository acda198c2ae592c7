#include "app/background_services.h"

#include "app/kot_auto_print_provider.h"
#include "app/ordering_host_sync.h"
#include "core/printer/printer_providers.h"
#include "features/auth/staff_roster.h"
#include "features/cashier/billing/closed_seat_billing.h"
#include "features/cashier/order/kitchen_reconcile.h"
#include "features/credit/parties_providers.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/delivery/delivery_bill_syncs.h"
#include "features/delivery/delivery_order_alert.h"
#include "features/expenses/expenses_providers.h"
#include "features/inventory/inventory_providers.h"
#include "features/local_data/restore_self_heal.h"
#include "features/loyalty/loyalty_claims.h"
#include "features/payroll/payroll_providers.h"
#include "features/settings/settings_live_sync.h"

// The order: automatic kitchen tickets and printer auto-connect; the dashboard's day rollover and
// live bill sync; the restore self-heal; the settings other devices save; the live mirrors of parties, expenses and stock; the delivery
// bill syncs; the mirrors of attendance marks and salary payments; the billing of closed seats; the void of cancelled delivery bills and the
// new-delivery alert; the stream of the last day close (listened to, so the business day start is
// always known); the cashier's cart reconciliation; the ordering host of the printed links (taken
// at each sign-in); the loyalty claim sync; the staff roster
// (listened to as the admin shell does, so its cache follows the cloud for the whole run).
const std::vector<BackgroundService> &backgroundServices() {
    using Roster = state::AsyncValue<std::vector<StaffMember>>;
    static const std::vector<BackgroundService> services = {
        {QStringLiteral("kotAutoPrint"), [](state::ProviderWatcher &root) { root.watch(kotAutoPrintProvider); }, {}},
        {QStringLiteral("printerAutoConnect"),
         [](state::ProviderWatcher &root) { root.watch(printerAutoConnectProvider); },
         {}},
        {QStringLiteral("dashboardDayRollover"),
         [](state::ProviderWatcher &root) { root.watch(features::dashboard::dashboardDayRolloverProvider); },
         {}},
        {QStringLiteral("billLiveSync"),
         [](state::ProviderWatcher &root) { root.watch(features::dashboard::billLiveSyncProvider); },
         {}},
        {QStringLiteral("restore self-heal"),
         [](state::ProviderWatcher &root) { root.watch(features::local_data::restoreSelfHealProvider); },
         {}},
        {QStringLiteral("settingsLiveSync"),
         [](state::ProviderWatcher &root) { root.watch(features::settings::settingsLiveSyncProvider); },
         {}},
        {QStringLiteral("partyLiveSync"),
         [](state::ProviderWatcher &root) { root.watch(features::credit::partyLiveSyncProvider); },
         {}},
        {QStringLiteral("expenseLiveSync"),
         [](state::ProviderWatcher &root) { root.watch(features::expenses::expenseLiveSyncProvider); },
         {}},
        {QStringLiteral("inventoryLiveSync"),
         [](state::ProviderWatcher &root) { root.watch(features::inventory::inventoryLiveSyncProvider); },
         {}},
        {QStringLiteral("customerDeliveryBill"),
         [](state::ProviderWatcher &root) { root.watch(features::delivery::customerDeliveryBillProvider); },
         {}},
        {QStringLiteral("deliveryBillSync"),
         [](state::ProviderWatcher &root) { root.watch(features::delivery::deliveryBillSyncProvider); },
         {}},
        {QStringLiteral("attendanceLiveSync"),
         [](state::ProviderWatcher &root) { root.watch(features::payroll::attendanceLiveSyncProvider); },
         {}},
        {QStringLiteral("salaryPaymentLiveSync"),
         [](state::ProviderWatcher &root) { root.watch(features::payroll::salaryPaymentLiveSyncProvider); },
         {}},
        {QStringLiteral("closedOrderBill"),
         [](state::ProviderWatcher &root) { root.watch(features::cashier::closedOrderBillProvider); },
         {}},
        {QStringLiteral("cancelledOrderBillVoid"),
         [](state::ProviderWatcher &root) { root.watch(features::delivery::cancelledOrderBillVoidProvider); },
         {}},
        {QStringLiteral("deliveryOrderAlert"),
         [](state::ProviderWatcher &root) { root.watch(features::delivery::deliveryOrderAlertProvider); },
         {}},
        {QStringLiteral("businessDayStart"),
         {},
         [](state::ProviderWatcher &root) {
             root.listen(features::dayclose::businessDayStartProvider,
                         state::Listener<state::AsyncValue<std::optional<DateTime>>>(
                             [](const state::AsyncValue<std::optional<DateTime>> *,
                                const state::AsyncValue<std::optional<DateTime>> &) {}));
         }},
        {QStringLiteral("cashierOrderReconcile"),
         [](state::ProviderWatcher &root) { root.watch(features::cashier::cashierOrderReconcileProvider); },
         {}},
        {QStringLiteral("orderingHost"), [](state::ProviderWatcher &root) { root.watch(orderingHostSyncProvider); }, {}},
        {QStringLiteral("loyaltyClaimSync"),
         [](state::ProviderWatcher &root) { root.watch(features::loyalty::loyaltyClaimSyncProvider); },
         {}},
        {QStringLiteral("staff roster"),
         {},
         [](state::ProviderWatcher &root) {
             root.listen<Roster>(staffRosterProvider, [](const Roster *, const Roster &) {});
         }},
    };
    return services;
}
