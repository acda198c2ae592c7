#pragma once

// The session the routes follow. The router sits below the sign-in area, so the application
// answers these from the session of the auth area (features/auth/route_session_overrides.h);
// without that, nobody is signed in.

#include "core/state/providers.h"
#include "models/auth_session.h"

#include <QCoro/QCoroTask>

#include <optional>

// The signed-in session, or none.
inline const auto routeSessionProvider = state::Provider<std::optional<AuthSession>>(
    QStringLiteral("routeSession"), [](state::Ref &) { return std::optional<AuthSession>(); });

// The session once the stored one has loaded; yields anew on every change.
inline const auto routeSessionLoadedProvider = state::FutureProvider<std::optional<AuthSession>>(
    QStringLiteral("routeSessionLoaded"),
    [](state::Ref &) -> QCoro::Task<std::optional<AuthSession>> { co_return std::nullopt; });
