/*
 * Points the router's two session providers at the auth session: one watches its current value,
 * the other awaits the loaded one.
 */
#include "features/auth/route_session_overrides.h"

#include "core/router/route_session.h"
#include "features/auth/auth_providers.h"

std::vector<state::Override> routeSessionOverrides() {
    return {
        routeSessionProvider.overrideWith([](state::Ref &ref) { return ref.watch(authProvider); }),
        routeSessionLoadedProvider.overrideWith(
            [](state::Ref &ref) -> QCoro::Task<std::optional<AuthSession>> { return loadedSession(ref); }),
    };
}
