/*
 * Connects the settings' questions about counters to the cash sessions by building a list of
 * provider overrides. Each override watches a cash session provider or starts from the settings'
 * defaults, so its answer is rebuilt when what it watches changes. The list has no effect until it
 * is given to a container.
 */
#include "features/dayclose/dayclose_overrides.h"

#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/cash_session_service.h"
#include "features/settings/counter_services.h"
#include "features/settings/open_counters.h"

namespace features::dayclose {

std::vector<state::Override> daycloseOverrides() {
    namespace settings = features::settings;
    return {
        openCountersQueryProvider.overrideWith([](state::Ref &ref) -> OpenCountersQuery {
            // The watch runs in the capture, while the provider is being built; the query itself
            // then needs no ref and can be called later.
            return [shifts = ref.watch(cashSessionServiceProvider)] { return shifts.openCountersChecked(); };
        }),
        // The counter cards of the bill settings follow the cash sessions' counter identity.
        settings::deviceCounterProvider.overrideWith([](state::Ref &ref) {
            const auto &active = ref.watch(activeCounterProvider);
            return settings::DeviceCounter{active.assigned, active.counterId};
        }),
        settings::counterServicesProvider.overrideWith([](state::Ref &ref) {
            // Starting from the defaults keeps every member that is not replaced below.
            settings::CounterServices services = settings::defaultCounterServices(ref);
            services.legacyFleet = [shifts = ref.watch(cashSessionServiceProvider)]()
                -> QCoro::Task<settings::LegacyFleet> {
                auto looking = shifts.legacyBuildShifts();  // started before the first wait, as it must
                const LegacyShifts found = co_await std::move(looking);
                // Filled by position, so the order must match the members of LegacyFleet.
                co_return settings::LegacyFleet{found.legacyShifts, found.openLegacyShifts, found.totalShifts,
                                                found.versionsSeen, found.checked};
            };
            services.invalidateCounterIdentity = [](state::ProviderContainer &container) {
                // This is the free function of the same name, not the member being assigned, so it
                // does not call itself.
                invalidateCounterIdentity(container);
            };
            return services;
        }),
    };
}

}  // namespace features::dayclose
