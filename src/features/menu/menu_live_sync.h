#pragma once

// Keeps the local menu equal to the cloud's: the counter, waiter and kitchen screens listen
// while they are shown; every new server list replaces the stored menu.

#include "core/state/provider_container.h"

namespace features::menu {

// The listeners of one screen; dropping (or replacing) them stops them.
struct MenuLiveSyncListeners {
    state::ProviderSubscription items;
    state::ProviderSubscription categories;
};

// Applies every list the two cloud streams deliver, the current ones at once. A list is known
// by its snapshot: the lists every screen receives are applied once. Per kind one apply runs
// at a time; of the lists that arrive meanwhile only the newest is applied after it. A list
// from the device cache, or read under a scope that is no longer the active one, never
// changes the store.
[[nodiscard]] MenuLiveSyncListeners listenMenuLiveSync(state::ProviderContainer &container);

// Forgets which lists were applied, so the next ones are applied even when already seen
// (the business-scope refresh after a sign-in, a restore or a business switch).
void forgetMenuLiveSyncMemory(state::ProviderContainer &container);

}  // namespace features::menu
