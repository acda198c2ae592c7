#pragma once

#include "core/state/providers.h"

#include <optional>

struct AuthSession;

namespace features::settings {

// The roles that void or discount, and so may read the void PIN's security document.
bool readsVoidPin(const std::optional<AuthSession> &session);

// Keeps this device's settings following what the business's other devices save: while a
// session is signed in, every change of the root document's shared settings (and of the void
// PIN, for the roles that read it) is stored and the settings notifier reloaded, so every
// screen and rule takes it at once. Listened to for the whole run; rebuilt with the session and
// on a business switch or restore.
extern const state::Provider<void> settingsLiveSyncProvider;

}  // namespace features::settings
