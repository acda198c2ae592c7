/*
 * Plugs the business switcher into the owner landing's hook through a provider override, so that
 * code can open it without including the sheet.
 */
#include "features/businesses/businesses_overrides.h"

#include "features/auth/owner_landing.h"
#include "features/businesses/businesses_routes.h"

std::vector<state::Override> businessesOverrides() {
    return {
        owner_landing::businessSwitcherProvider.overrideWithValue(
            owner_landing::SwitcherHook(&openBusinessSwitcherOverRoot)),
    };
}
