#pragma once

#include "features/auth/sign_in_outcome.h"
#include "features/auth/sign_in_services.h"
#include "features/auth/tablet_sign_in_model.h"

#include "core/state/provider_container.h"

#include <QCoroTask>

#include <functional>
#include <memory>

// The tablet's staff sign-in: the roster first, then the server; a server sign-in stores a
// staff session and refills the local data in the background.
namespace staff_pin_sign_in {

inline constexpr qint64 kHydrationWaitMs = 25'000;

// The role's home on success, else the message to flash ("Invalid mobile or PIN" when neither
// path gave one). The caller has checked the lengths. The background hydration works on
// `container`, which must live for the run.
QCoro::Task<SignInOutcome> signIn(state::ProviderContainer &container, std::shared_ptr<SignInServices> services,
                                  tablet_sign_in::LoginRole role, QString mobile, QString pin,
                                  std::function<bool()> shown);

}  // namespace staff_pin_sign_in
