#pragma once

#include "core/state/providers.h"
#include "core/utils/result.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>

namespace features::local_data {

// What the self-heal asks of the device and the cloud (tests override it).
struct RestoreHealServices {
    std::function<bool()> hasSettings;
    std::function<bool()> restoreIncomplete;
    // Another restore holds the shared restore guard.
    std::function<bool()> isRestoring;
    // A full restore of the signed-in owner; a failure when it did not run to its end.
    std::function<QCoro::Task<utils::Result<>>(bool wipe, std::function<void()> onSettingsReady)> restore;
};

// The device's own store and the cloud gateway.
RestoreHealServices deviceRestoreHealServices();

inline const auto restoreHealServicesProvider = state::Provider<RestoreHealServices>(
    QStringLiteral("restoreHealServices"), [](state::Ref &) { return deviceRestoreHealServices(); });

// Delay before the check that follows attempt number `attempts` (0: the first check).
int64_t restoreHealDelayMs(int attempts, bool hasSettings);

class RestoreHealBuild;
// One build of the watcher (none while nobody is signed in).
std::shared_ptr<RestoreHealBuild> buildRestoreSelfHeal(state::Ref &ref);

// Kept alive by the root view: while somebody is signed in and the device lacks its settings or
// a finished restore, runs the cloud restore again on a back-off until it completes. Built anew
// on every change of the session.
inline const auto restoreSelfHealProvider = state::Provider<std::shared_ptr<RestoreHealBuild>>(
    QStringLiteral("restoreSelfHeal"), [](state::Ref &ref) { return buildRestoreSelfHeal(ref); });

}  // namespace features::local_data
