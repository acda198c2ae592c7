#pragma once

#include "core/state/provider_container.h"

#include <cstdint>
#include <functional>

namespace livesync {

inline constexpr int64_t kSettingsNoScopeRetryMs = 3'000;

// Follows the settings another device shares through the active root document, for the life
// of the owner's build. Each server snapshot of the root (and, when `readsSecurity`, of its
// "private/security" document) is rebuilt into the stored settings record as the sync back
// rebuilds it: the cloud's shared keys, this device's own printer and ticket fields, the void
// PIN hash, the larger bill numbers. When that changes the stored record, it is stored (never
// pushed back) and `onApplied` runs.
//
// Snapshots that hold this device's unconfirmed writes, or that come from the device's cache,
// are skipped: the device already holds its own change, and offline the stored record stays.
// A root without a "restaurantName" is skipped, as is everything while a restore runs. Without
// a root document the owner is rebuilt after 3 seconds; a stream error is logged "[SettingsSync]
// stream error: <error>" and that document is listened to again after min(2^n, 30) seconds.
void followCloudSettings(state::Ref &owner, bool readsSecurity, std::function<void()> onApplied);

}  // namespace livesync
