#pragma once

#include "features/auth/sign_in_services.h"

#include "core/state/provider_container.h"
#include "core/state/providers.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Who signed in once the phone code was accepted, and where they land: a returning owner on
// the dashboard, a staff member granted access by the server on the cashier or dashboard, a
// new owner on the name step and then the onboarding.
namespace owner_landing {

inline constexpr qint64 kOwnerRestoreWaitMs = 6'000;
inline constexpr qint64 kBusinessesWaitMs = 6'000;
inline constexpr qint64 kStaffRestoreWaitMs = 25'000;

struct Landing {
    enum class Kind { left, route, nameStep, failed };
    Kind kind = Kind::left;
    QString route;
    QString message;             // failed: what `login` said
    bool offerSwitcher = false;  // open the business switcher over the dashboard
};

// After an accepted code (or an instant verification).
QCoro::Task<Landing> afterVerified(state::ProviderContainer &container, std::shared_ptr<SignInServices> services,
                                   QString phone, std::function<bool()> shown);
// The name step of a new owner.
QCoro::Task<Landing> completeNewOwner(state::ProviderContainer &container, QString name, QString phone,
                                      std::function<bool()> shown);

// How the business switcher opens over the dashboard: the businesses area's, which the
// application wires; none by default.
using SwitcherHook = std::function<void()>;
extern const state::Provider<SwitcherHook> businessSwitcherProvider;
// Opens the switcher when one is wired; false otherwise.
bool openBusinessSwitcher(state::ProviderContainer &container);

}  // namespace owner_landing
