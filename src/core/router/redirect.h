#pragma once

#include "core/router/app_form.h"
#include "models/auth_session.h"

#include <QSet>
#include <QString>

#include <optional>

using AllowedRoutes = std::optional<QSet<QString>>;  // none: no limit

// The shell addresses a session may open; none means no limit.
AllowedRoutes allowedRoutesFor(const std::optional<AuthSession> &session);

// Where a navigation to `path` (the part before any query) goes instead, or none to stay.
std::optional<QString> redirectFor(const QString &path, const std::optional<AuthSession> &session, AppForm form);

// Runs the redirect again on each target until one stays; stops after `hopLimit` hops and logs.
QString resolveRedirects(const QString &path, const std::optional<AuthSession> &session, AppForm form,
                         int hopLimit = 10);

// The home of a session's role ("/kitchen/orders", "/waiter/tables", ...); the signed-out home of
// the form without a session.
QString homeFor(const std::optional<AuthSession> &session, AppForm form);
