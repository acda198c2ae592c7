#include "app/wiring/provider_overrides.h"

#include "app/cloud/default_cloud.h"
#include "core/state/providers.h"
#include "core/sync/back_office_mirrors.h"
#include "features/auth/auth_providers.h"

namespace app_wiring {

std::vector<state::Override> providerOverrides() {
    return {
        cloudAuthProvider.overrideWith([](state::Ref &) { return default_cloud::auth(); }),
        cloudFunctionsProvider.overrideWith([](state::Ref &) { return default_cloud::functions(); }),
        livesync::liveSyncSessionProvider.overrideWith([](state::Ref &ref) { return ref.watch(authProvider); }),
    };
}

}  // namespace app_wiring
