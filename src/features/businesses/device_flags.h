#pragma once

#include "core/utils/result.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace features::businesses {

// This device's first-run flags, kept in the box "onboarding", which neither a sign-out, a
// wipe of the records nor a business switch clears.
inline constexpr auto kPermissionsAsked = "permissions_asked";
inline constexpr auto kOnboardingDone = "onboarding_done";
inline constexpr auto kChecklistDismissed = "checklistDismissed";

struct DeviceFlags {
    // True only for a stored truth value true; false when absent, unreadable or of another kind.
    std::function<QCoro::Task<bool>(QString key)> isSet;
    // Stores true under the key; the failure (logged) when it could not be stored (never throws).
    std::function<QCoro::Task<utils::Result<>>(QString key)> set;
};

DeviceFlags boxDeviceFlags();

}  // namespace features::businesses
