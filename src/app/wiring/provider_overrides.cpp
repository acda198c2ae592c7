#include "app/wiring/provider_overrides.h"

#include "app/cloud/default_cloud.h"
#include "core/state/providers.h"
#include "core/sync/back_office_mirrors.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/cash_session_service.h"
#include "features/settings/hub_services.h"
#include "features/settings/counter_services.h"
#include "features/settings/open_counters.h"
#include "features/auth/auth_providers.h"
#include "features/auth/route_session_overrides.h"

namespace app_wiring {

std::vector<state::Override> providerOverrides() {
    std::vector<state::Override> overrides = {
        cloudAuthProvider.overrideWith([](state::Ref &) { return default_cloud::auth(); }),
        cloudFunctionsProvider.overrideWith([](state::Ref &) { return default_cloud::functions(); }),
        livesync::liveSyncSessionProvider.overrideWith([](state::Ref &ref) { return ref.watch(authProvider); }),
        openCountersQueryProvider.overrideWith([](state::Ref &) -> OpenCountersQuery {
            return [] { return features::dayclose::CashSessionService::openCountersChecked(); };
        }),
        // The counter cards of the bill settings follow the cash sessions' counter identity.
        features::settings::deviceCounterProvider.overrideWith([](state::Ref &ref) {
            const auto &active = ref.watch(features::dayclose::activeCounterProvider);
            return features::settings::DeviceCounter{active.assigned, active.counterId};
        }),
        features::settings::counterServicesProvider.overrideWith([](state::Ref &ref) {
            features::settings::CounterServices services = features::settings::defaultCounterServices(ref);
            services.legacyFleet = []() -> QCoro::Task<features::settings::LegacyFleet> {
                auto looking = features::dayclose::CashSessionService::legacyBuildShifts();
                const features::dayclose::LegacyShifts found = co_await std::move(looking);
                co_return features::settings::LegacyFleet{found.legacyShifts, found.openLegacyShifts,
                                                          found.totalShifts, found.versionsSeen, found.checked};
            };
            services.invalidateCounterIdentity = [](state::ProviderContainer &container) {
                features::dayclose::invalidateCounterIdentity(container);
            };
            return services;
        }),
        // The hub's sign-out is the session's.
        features::settings::hubServicesProvider.overrideWith([](state::Ref &ref) {
            features::settings::HubServices services = features::settings::deviceHubServices();
            services.logout = [ref]() mutable { return ref.notifier(authProvider).logout(); };
            return std::shared_ptr<const features::settings::HubServices>(
                std::make_shared<features::settings::HubServices>(std::move(services)));
        }),
    };
    for (state::Override &o : routeSessionOverrides()) overrides.push_back(std::move(o));
    return overrides;
}

}  // namespace app_wiring
