/*
 * Calls the registration function of each listed area, one after another, in two groups that their
 * callers start separately. Nothing is kept here and no result is looked at: whatever a call
 * registers is held by the area or the registry it writes to. An area joins the program by having
 * its header included above and its call added to one of the groups.
 */
#include "app/application_pages.h"

#include "app/business_scope_steps.h"
#include "features/assistant/assistant_routes.h"
#include "features/bank/bank_routes.h"
#include "features/businesses/businesses_routes.h"
#include "features/cashier/screen/cashier_routes.h"
#include "features/channels/online_channels_screen.h"
#include "features/customers/customer_report_screen.h"
#include "features/dashboard/dashboard_routes.h"
#include "features/dayclose/day_close_routes.h"
#include "features/expenses/expenses_routes.h"
#include "features/floor/floor_routes.h"
#include "features/loyalty/loyalty_settings_screen.h"
#include "features/help/help_routes.h"
#include "features/inventory/inventory_pages.h"
#include "features/kitchen/kitchen_routes.h"
#include "features/menu/menu_routes.h"
#include "features/parties/credit_book_screen.h"
#include "features/payroll/attendance_salary_screen.h"
#include "features/purchases/purchases_screen.h"
#include "features/report_screens/report_screens_routes.h"
#include "features/rider/rider_routes.h"
#include "features/settings/hub_routes.h"
#include "features/settings/kitchen_settings_routes.h"
#include "features/settings/settings_routes.h"
#include "features/signin/signin_routes.h"
#include "features/staff/staff_routes.h"
#include "features/store/store_routes.h"
#include "features/waiter_tablet/waiter_tablet_routes.h"

// The calls run strictly in the order written. None is guarded, so an exception from one leaves
// the areas below it unregistered.
void registerApplicationPages() {
    registerBusinessScopeSteps();
    features::settings::registerBillingSettingsPages();
    features::settings::registerKitchenSettingsPages();
    features::floor::registerFloorPages();
    features::inventory::registerInventoryPages();
    features::loyalty::registerLoyaltyPages();
    features::channels::registerChannelsPages();
    features::customers::registerCustomersPages();
    features::purchases::registerPurchasesPages();
    features::staff::registerStaffPages();
    features::payroll::registerPayrollPages();
    features::help::registerHelpPages();
    features::assistant::registerAssistantPages();
    features::store::registerStorePages();
    features::parties::registerPartiesPages();
}

// Independent of registerApplicationPages(): neither function calls the other or checks that it
// has run.
void registerRootScreens() {
    features::dashboard::registerDashboardRoutes();
    features::menu::registerMenuRoutes();
    features::kitchen::registerKitchenRoutes();
    features::rider::registerRiderRoutes();
    features::dayclose::registerDaycloseRoutes();
    features::cashier::registerCashierRoutes();
    features::waiter_tablet::registerWaiterTabletRoutes();
    features::report_screens::registerReportScreensRoutes();
    // The settings area is split between the two groups: its hub is registered here, its billing
    // and kitchen pages in registerApplicationPages(), so a program needing all of them calls
    // both.
    features::settings::registerSettingsHub();
    features::bank::registerBankRoutes();
    features::expenses::registerExpensesRoutes();
    registerSignInScreens();
    registerBusinessesScreens();
}
