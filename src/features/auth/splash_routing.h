#pragma once

#include "features/auth/sign_in_services.h"

#include "core/state/provider_container.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Where the splash sends the device at start: the home of the stored session's role, the
// first-run pages for another role, or the form's signed-out home.
namespace splash {

inline constexpr qint64 kHoldMs = 2'000;
inline constexpr qint64 kAuthStateWaitMs = 2'000;
inline constexpr qint64 kRestoreWaitMs = 5'000;
inline constexpr qint64 kStaffWaitMs = 5'000;
inline constexpr qint64 kCloudDataWaitMs = 5'000;

// "/kitchen/orders", "/waiter/tables", "/delivery", "/cashier", "/dashboard"; none for another role.
std::optional<QString> homeForRole(const QString &role);
// The address after the first-run checks of a session of another role.
QString firstRunAddress(const OnboardingFlags &flags, bool hasSettings);

// The start routing (without the hold). `shown` tells whether the splash is still on screen;
// none when it was left (no navigation then). `signedOutHome` is the form's sign-in address.
QCoro::Task<std::optional<QString>> startRouting(state::ProviderContainer &container,
                                                 std::shared_ptr<SignInServices> services, std::function<bool()> shown,
                                                 QString signedOutHome);

}  // namespace splash
