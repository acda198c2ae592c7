#include "app/wiring/provider_overrides.h"

#include "app/cloud/default_cloud.h"
#include "core/state/providers.h"
#include "core/sync/back_office_mirrors.h"
#include "features/dayclose/cash_session_service.h"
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
            return [] { return features::dayclose::CashSessionService::openCounters(); };
        }),
    };
    for (state::Override &o : routeSessionOverrides()) overrides.push_back(std::move(o));
    return overrides;
}

}  // namespace app_wiring
