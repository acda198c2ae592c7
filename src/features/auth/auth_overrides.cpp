/*
 * Overrides the live sync's session provider with a watch on authProvider, so session changes
 * reach it.
 */
#include "features/auth/auth_overrides.h"

#include "core/sync/back_office_mirrors.h"
#include "features/auth/auth_providers.h"

std::vector<state::Override> authOverrides() {
    return {
        livesync::liveSyncSessionProvider.overrideWith([](state::Ref &ref) { return ref.watch(authProvider); }),
    };
}
