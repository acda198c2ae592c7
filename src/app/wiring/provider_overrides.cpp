#include "app/wiring/provider_overrides.h"

#include "app/wiring/app_wiring.h"

#include "app/cloud/default_cloud.h"
#include "core/firebase/cloud_client_provider.h"
#include "features/auth/auth_overrides.h"
#include "features/auth/auth_providers.h"
#include "features/auth/route_session_overrides.h"
#include "features/businesses/businesses_overrides.h"
#include "features/cashier/cashier_overrides.h"
#include "features/cashier/order/kitchen_flags.h"
#include "features/dashboard/dashboard_overrides.h"
#include "features/dayclose/day_close_services.h"
#include "features/dayclose/dayclose_overrides.h"
#include "features/delivery/delivery_providers.h"
#include "features/expenses/expenses_overrides.h"
#include "features/loyalty/loyalty_overrides.h"
#include "features/purchases/purchases_overrides.h"
#include "features/reports/reports_overrides.h"
#include "features/reports/reports_providers.h"
#include "features/rider/presence_gateway.h"
#include "features/store/store_overrides.h"
#include "features/void_confirm/void_pin_gateway.h"

namespace app_wiring {

std::vector<state::Override> providerOverrides() {
    std::vector<state::Override> overrides = {
        cloudClientProvider.overrideWith([](state::Ref &) { return default_cloud::client(); }),
        cloudAuthProvider.overrideWith([](state::Ref &) { return default_cloud::auth(); }),
        // The delivery block of the reports follows the reports' chosen dates.
        features::delivery::deliveryReportDatesProvider.overrideWith([](state::Ref &ref) {
            const features::reports::DateRange range = ref.watch(features::reports::reportDateRangeProvider);
            return features::delivery::ReportDates{range.from, range.to};
        }),
        cloudFunctionsProvider.overrideWith([](state::Ref &) { return default_cloud::functions(); }),
        // End of day asks the counter's own list of kitchen orders no bill covers.
        features::dayclose::unbilledKitchenOrdersProvider.overrideWith(
            [](state::Ref &ref) { return ref.watch(features::cashier::unbilledKotOrdersProvider); }),
    };
    // Each area's own joins: it fills the providers of the areas it stands on.
    const auto take = [&overrides](std::vector<state::Override> joins) {
        for (state::Override &o : joins) overrides.push_back(std::move(o));
    };
    take(authOverrides());
    take(routeSessionOverrides());
    take(businessesOverrides());
    take(features::cashier::cashierOverrides());
    take(features::dashboard::dashboardOverrides());
    take(features::dayclose::daycloseOverrides());
    take(features::expenses::expensesOverrides());
    take(features::loyalty::loyaltyOverrides());
    take(features::purchases::purchasesOverrides());
    take(features::reports::reportsOverrides());
    take(features::store::storeOverrides());
    overrides.push_back(features::rider::presenceGatewayOverride());
    overrides.push_back(features::void_confirm::voidPinGatewayOverride());
    // The joins between areas that do not stand on each other.
    overrides.push_back(deliveryDeskServicesOverride());
    overrides.push_back(kitchenHooksOverride());
    overrides.push_back(billListInvalidationsOverride());
    return overrides;
}

}  // namespace app_wiring
