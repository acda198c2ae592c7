/*
 * Builds one flat list of overrides through which a provider declared in one area gets its value
 * from another. An override here hands out a client of the default cloud, follows another provider
 * through ref.watch, or packs calls into other areas as callbacks in a services object. A watched
 * value flows on when its source changes, while a callback does nothing until somebody calls it.
 * The inline joins come first, then the lists of three areas are spliced in, then the overrides
 * that areas supply one at a time.
 */
#include "app/wiring/provider_overrides.h"

#include "app/wiring/app_wiring.h"

#include "app/cloud/default_cloud.h"
#include "core/firebase/cloud_client_provider.h"
#include "core/state/providers.h"
#include "core/sync/back_office_mirrors.h"
#include "features/auth/auth_providers.h"
#include "features/auth/route_session_overrides.h"
#include "features/cashier/cashier_overrides.h"
#include "features/cashier/order/kitchen_flags.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/cash_session_service.h"
#include "features/dayclose/day_close_services.h"
#include "features/dayclose/purchase_bills_provider.h"
#include "features/delivery/delivery_providers.h"
#include "features/expenses/expenses_providers.h"
#include "features/purchases/purchases_providers.h"
#include "features/reports/reports_providers.h"
#include "features/rider/presence_gateway.h"
#include "features/settings/counter_services.h"
#include "features/settings/hub_services.h"
#include "features/settings/open_counters.h"
#include "features/store/printer_store_entry.h"
#include "features/waiter/waiter_providers.h"

namespace app_wiring {

namespace {

// The cash screen hears of the bills and expenses changing, and refreshes the dashboard and
// reports after a day close, through these (those areas stand on the cash sessions).
std::vector<state::Override> dayCloseOverrides() {
    namespace dc = features::dayclose;
    return {
        dc::billsChangeProvider.overrideWith([](state::Ref &ref) {
            // The count is a change signal and carries no bill data. Being static, it outlives
            // each run of this function, so successive rebuilds return 1, 2, 3 and never an
            // earlier number again.
            static int64_t changes = 0;
            // Watched only for the dependency: the bills themselves are ignored, but without this
            // line nothing would rerun the function when they change.
            ref.watch(features::reports::reportBillsProvider);
            return ++changes;
        }),
        dc::expensesChangeProvider.overrideWith([](state::Ref &ref) {
            // A count of its own, so a change of expenses does not move the bills' number.
            static int64_t changes = 0;
            ref.watch(features::expenses::expensesProvider);
            return ++changes;
        }),
        // Shifts, X and Z count the purchases paid out of the till from the purchases' live list.
        dc::purchaseBillsProvider.overrideWith([](state::Ref &ref) {
            using Bills = state::Stream<std::vector<PurchaseBill>>;
            const auto &bills = ref.watch(features::purchases::purchaseBillsProvider);
            // The list is looked at before the error, so a state that still holds a list passes it
            // on even if it also carries an error.
            if (const auto *list = bills.valueOrNull()) return Bills::value(*list);
            if (bills.hasError()) return Bills::error(bills.error());
            // This stream ignores both callbacks and so delivers neither a list nor an error,
            // which keeps "not known yet" apart from an empty list of purchases. The watch above
            // replaces it once the purchases have loaded or failed.
            return Bills([](Bills::OnData, Bills::OnError) { return state::Subscription(); });  // still loading
        }),
        dc::dayCloseServicesProvider.overrideWith([](state::Ref &ref) {
            // Starts from the device's services and keeps them changeable just long enough to set
            // the callback below.
            auto services = std::make_shared<dc::DayCloseServices>(
                dc::deviceDayCloseServices(ref.watch(features::waiter::waiterOrderServiceProvider)));
            // The container comes in as an argument, so the callback captures nothing and does not
            // hold on to this provider's ref. The second provider dropped here is also the one
            // billsChangeProvider watches.
            services->dayClosed = [](state::ProviderContainer &container) {
                container.invalidate(features::dashboard::dashboardDataProvider);
                container.invalidate(features::reports::reportBillsProvider);
            };
            // Handed out as pointer to const, so those who share the services cannot replace a
            // callback for one another.
            return std::shared_ptr<const dc::DayCloseServices>(std::move(services));
        }),
    };
}

}  // namespace

std::vector<state::Override> providerOverrides() {
    std::vector<state::Override> overrides = {
        cloudClientProvider.overrideWith([](state::Ref &) { return default_cloud::client(); }),
        cloudAuthProvider.overrideWith([](state::Ref &) { return default_cloud::auth(); }),
        // The delivery block of the reports follows the reports' chosen dates.
        features::delivery::deliveryReportDatesProvider.overrideWith([](state::Ref &ref) {
            // Copied field by field into the delivery area's own type, so that area needs no
            // knowledge of the reports' DateRange.
            const features::reports::DateRange range = ref.watch(features::reports::reportDateRangeProvider);
            return features::delivery::ReportDates{range.from, range.to};
        }),
        cloudFunctionsProvider.overrideWith([](state::Ref &) { return default_cloud::functions(); }),
        livesync::liveSyncSessionProvider.overrideWith([](state::Ref &ref) { return ref.watch(authProvider); }),
        // End of day asks the counter's own list of kitchen orders no bill covers.
        features::dayclose::unbilledKitchenOrdersProvider.overrideWith(
            [](state::Ref &ref) { return ref.watch(features::cashier::unbilledKotOrdersProvider); }),
        openCountersQueryProvider.overrideWith([](state::Ref &) -> OpenCountersQuery {
            // The provider's value is the query itself, not its answer: building it asks nothing,
            // and each call of it asks the cash sessions anew.
            return [] { return features::dayclose::CashSessionService::openCountersChecked(); };
        }),
        // The counter cards of the bill settings follow the cash sessions' counter identity.
        features::settings::deviceCounterProvider.overrideWith([](state::Ref &ref) {
            const auto &active = ref.watch(features::dayclose::activeCounterProvider);
            return features::settings::DeviceCounter{active.assigned, active.counterId};
        }),
        features::settings::counterServicesProvider.overrideWith([](state::Ref &ref) {
            // The defaults stay in force for whatever is not assigned below; only two members are
            // replaced.
            features::settings::CounterServices services = features::settings::defaultCounterServices(ref);
            // This lambda is a coroutine and captures nothing, so once suspended it does not
            // depend on the closure object still being there.
            services.legacyFleet = []() -> QCoro::Task<features::settings::LegacyFleet> {
                // The task sits in a named local, which keeps it in the coroutine frame until the
                // await has ended.
                auto looking = features::dayclose::CashSessionService::legacyBuildShifts();
                const features::dayclose::LegacyShifts found = co_await std::move(looking);
                // The braces fill LegacyFleet by position, so this order has to match the order of
                // its fields; swapping two of the same type would still compile.
                co_return features::settings::LegacyFleet{found.legacyShifts, found.openLegacyShifts,
                                                          found.totalShifts, found.versionsSeen, found.checked};
            };
            services.invalidateCounterIdentity = [](state::ProviderContainer &container) {
                features::dayclose::invalidateCounterIdentity(container);
            };
            return services;
        }),
        // The hub's sign-out is the session's; "Buy a Printer" is the shop's entry.
        features::settings::hubServicesProvider.overrideWith([](state::Ref &ref) {
            features::settings::HubServices services = features::settings::deviceHubServices();
            // The lambda owns a copy of ref and is mutable because it calls notifier() on that
            // copy. The session's notifier is looked up at sign-out, not when the services are
            // built.
            services.logout = [ref]() mutable { return ref.notifier(authProvider).logout(); };
            services.openPrinterStore = features::store::openPrinterStore;
            return std::shared_ptr<const features::settings::HubServices>(
                std::make_shared<features::settings::HubServices>(std::move(services)));
        }),
    };
    // The returned vector is a temporary that lives until its loop ends, so its elements can be
    // moved out rather than copied.
    for (state::Override &o : dayCloseOverrides()) overrides.push_back(std::move(o));
    for (state::Override &o : routeSessionOverrides()) overrides.push_back(std::move(o));
    for (state::Override &o : features::cashier::cashierOverrides()) overrides.push_back(std::move(o));
    // From here each function yields a single override, not a list, and is therefore pushed
    // directly.
    overrides.push_back(deliveryDeskServicesOverride());
    overrides.push_back(kitchenHooksOverride());
    overrides.push_back(features::rider::presenceGatewayOverride());
    overrides.push_back(kitchenOrderCancelOverride());
    overrides.push_back(billListInvalidationsOverride());
    overrides.push_back(billFiguresOverride());
    overrides.push_back(voidPinServerOverride());
    overrides.push_back(billJoinLinkOverride());
    overrides.push_back(businessSwitcherOverride());
    return overrides;
}

}  // namespace app_wiring
