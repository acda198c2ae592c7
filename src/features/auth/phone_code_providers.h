#pragma once

#include "core/state/providers.h"

#include <QString>

#include <optional>

// How the owner's phone-code request, its answers and the code entry screen talk to each
// other. All live for the run (the code entry screen may close and open again).
inline const auto verificationIdProvider = state::StateProvider<std::optional<QString>>(
    QStringLiteral("verificationId"), [](state::Ref &) { return std::optional<QString>(); });
inline const auto resendTokenProvider = state::StateProvider<std::optional<qint64>>(
    QStringLiteral("resendToken"), [](state::Ref &) { return std::optional<qint64>(); });
inline const auto otpSendingProvider =
    state::StateProvider<bool>(QStringLiteral("otpSending"), [](state::Ref &) { return false; });
inline const auto authErrorProvider = state::StateProvider<std::optional<QString>>(
    QStringLiteral("authError"), [](state::Ref &) { return std::optional<QString>(); });
inline const auto autoOtpProvider = state::StateProvider<std::optional<QString>>(
    QStringLiteral("autoOtp"), [](state::Ref &) { return std::optional<QString>(); });
inline const auto autoVerifiedProvider =
    state::StateProvider<bool>(QStringLiteral("autoVerified"), [](state::Ref &) { return false; });
