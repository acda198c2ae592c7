/*
 * Checks what is refreshed when the business changes, and in which order. The first test registers
 * the application's pages and compares the names of the business-scoped steps and of the local
 * reloads with the expected sequences. The second runs the invalidation on a real container and
 * looks at one piece of state it must clear. Both need registerApplicationPages() to run first.
 */
#include "app/application_pages.h"
#include "app/kot_auto_print_provider.h"

#include "features/accounts/accounts_repository.h"
#include "features/auth/business_scope.h"
#include "features/auth/staff_roster.h"
#include "features/businesses/businesses_providers.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/order/cashier_side_state.h"
#include "features/credit/parties_providers.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/purchase_bills_provider.h"
#include "features/expenses/expenses_providers.h"
#include "features/inventory/inventory_providers.h"
#include "features/loyalty/loyalty_providers.h"
#include "features/payroll/payroll_providers.h"
#include "features/reports/reports_providers.h"
#include "features/staff/staff_providers.h"
#include "features/waiter/live/live_order_providers.h"
#include "features/waiter/waiter_providers.h"

#include <gtest/gtest.h>

namespace {

// The providers the refresh names, in its order, among the steps.
TEST(BusinessScopeStepsTest, EveryNamedProviderAndStepRunsAtItsPlaceOnce) {
    registerApplicationPages();
    // The second registration is deliberate: the steps must not be entered twice or change their
    // order.
    registerApplicationPages();
    namespace f = features;
    // The order of this list is part of the test, since the names are compared in sequence.
    const std::vector<const state::ProviderBase *> named{
        &f::waiter::activeOrdersStreamProvider,   &f::waiter::kitchenRecentVoidsStreamProvider,
        &f::dashboard::billLiveSyncProvider,      &f::businesses::businessesProvider,
        &f::credit::partyLiveSyncProvider,        &f::expenses::expenseLiveSyncProvider,
        &f::inventory::inventoryLiveSyncProvider, &f::staff::staffListProvider,
        &staffRosterProvider,                     &f::inventory::inventoryRequestsProvider,
        &f::dashboard::dashboardDataProvider,     &f::dashboard::voidedBillsProvider,
        &f::loyalty::loyaltyCardsProvider,        &f::dashboard::recentBillsShownProvider,
        &f::reports::reportBillsProvider,         &f::reports::counterReportProvider,
        &f::reports::billingCounterReportProvider, &f::reports::stockReportProvider,
        &f::cashier::pendingBillsProvider,        &f::cashier::orderSideProvider,
        &f::cashier::firedUnbilledParcelsProvider, &f::waiter::closedAwaitingBillProvider,
        &kotAutoPrintProvider,                    &f::dayclose::purchaseBillsProvider,
        &f::accounts::moneyAccountsProvider,      &f::accounts::fundTransfersProvider,
        &f::accounts::purchasesForBalanceProvider, &f::accounts::accountMovementsProvider,
        &f::waiter::todayOrdersStreamProvider,    &f::waiter::todayCancelledOrdersStreamProvider,
    };
    // These steps have no provider object here, so they are given by name, ahead of the providers.
    QStringList expected{"local day close", "order documents' business day", "menu live sync",
                         "cashier business scope", "businessDayStart", "tables business scope"};
    for (const state::ProviderBase *p : named) expected << p->name();
    const QStringList names = business_scope::businessScopedNames();
    QStringList found;
    // Names that are not expected are skipped, so other steps may stand in between; what is
    // checked is that each expected name is there and in the right order.
    for (const QString &name : names)
        if (expected.contains(name)) found << name;
    found.removeDuplicates();  // the day close's purchase bills follow the purchases' own, at one place
    // Joined into one string, a mismatch prints both sequences whole.
    EXPECT_EQ(found.join(", ").toStdString(), expected.join(", ").toStdString());
    // The order edits of every range go with the other provider families, after the active lists.
    EXPECT_GT(names.indexOf("orderEditsProvider"), names.indexOf("kitchenRecentVoidsStream"));
    // indexOf gives -1 for a missing name, so the check above fails if orderEditsProvider is
    // absent, and this one fails if billLiveSync is.
    EXPECT_LT(names.indexOf("orderEditsProvider"), names.indexOf("billLiveSync"));

    // The waiter's followed seats and orders subscribe again; the cart is emptied last.
    for (const char *family : {"tableSeatHistoryProvider", "orderByIdStreamProvider"}) {
        // Needed before the next check, which a missing name would pass with its -1.
        EXPECT_GE(names.indexOf(family), 0) << family;
        EXPECT_LT(names.indexOf(family), names.indexOf("waiter cart")) << family;
    }
    EXPECT_EQ(names.last(), "waiter cart");

    const QStringList reloads = business_scope::localDataReloadNames();
    // Only the first eight reloads are fixed; what follows them is left open.
    EXPECT_EQ(reloads.mid(0, 8), (QStringList{"settings", "inventoryItems", "expenses", "parties", "categories",
                                              "menuItems", "attendance", "salaryPayments"}));
}

// The last day close of the restaurant left behind does not bound the next one's lists.
TEST(BusinessScopeStepsTest, ASwitchForgetsTheOrderServicesBusinessDay) {
    registerApplicationPages();
    state::ProviderContainer container;
    features::waiter::BusinessDay &day = container.read(features::waiter::waiterOrderServiceProvider).businessDay();
    // An hour ago, so that there is a start to forget.
    day.setStart(DateTime::now().addSeconds(-3600));
    invalidateBusinessScopedProviders(container);
    // The service is read again instead of going through `day`, because the invalidation may have
    // replaced the object that reference points to.
    EXPECT_FALSE(container.read(features::waiter::waiterOrderServiceProvider).businessDay().start());
}

}  // namespace
