/*
 * Decides where a navigation ends up for the session and form at hand. redirectFor answers for a
 * single hop, and resolveRedirects feeds each answer back in until an address stays. A rule may
 * therefore send a path to a general address and leave the finer choice to the next hop. The order
 * of the tests in redirectFor matters, since the first match wins. The functions keep no state, so
 * the result depends on the arguments alone.
 */
#include "core/router/redirect.h"

#include "core/utils/log.h"

AllowedRoutes allowedRoutesFor(const std::optional<AuthSession> &session) {
    if (!session) return std::nullopt;
    const QString &role = session->role;
    // No limit applies to any role but these two, an unknown role included.
    if (role != QLatin1String("cashier") && role != QLatin1String("manager")) return std::nullopt;
    // Without a list a manager is unlimited, while a cashier gets just the two base addresses
    // below. An empty list is still a list and limits both roles to those two.
    if (!session->allowedScreens && role == QLatin1String("manager")) return std::nullopt;
    QSet<QString> allowed{QStringLiteral("/cashier"), QStringLiteral("/settings")};
    if (session->allowedScreens) {
        const QStringList &list = *session->allowedScreens;
        if (list.contains(QLatin1String("dashboard"))) allowed.insert(QStringLiteral("/dashboard"));
        if (list.contains(QLatin1String("menu"))) allowed.insert(QStringLiteral("/menu"));
        if (list.contains(QLatin1String("reports"))) allowed.insert(QStringLiteral("/reports"));
    }
    return allowed;
}

namespace {

// Compares text and not path segments, so a new route that merely begins with one of the prefixes
// falls under the same rule.
bool startsWithAny(const QString &path, std::initializer_list<const char *> prefixes) {
    for (const char *p : prefixes)
        if (path.startsWith(QLatin1String(p))) return true;
    return false;
}

}  // namespace

std::optional<QString> redirectFor(const QString &path, const std::optional<AuthSession> &session, AppForm form) {
    if (!session) {
        if (form == AppForm::mobile) {
            // The phone and tablet form signs in at "/login" (and the code screen it pushes).
            if (path == QLatin1String("/") || path == QLatin1String("/login") || path == QLatin1String("/otp"))
                return std::nullopt;
            return QStringLiteral("/login");
        }
        if (path == QLatin1String("/windows-login") || path == QLatin1String("/")) return std::nullopt;
        return QStringLiteral("/windows-login");
    }
    // A waiter, kitchen or rider session reaches the sign-in again (LOGOUT on a tablet clears
    // only the staff member) and never the owner's dashboard.
    const bool floorStaff = session->role == QLatin1String("waiter") || session->role == QLatin1String("kitchen") ||
                            session->role == QLatin1String("delivery");
    // Has to come before the general sign-in rule below, which would send these roles away from
    // the sign-in.
    if (floorStaff && (path == QLatin1String("/login") || path == QLatin1String("/otp"))) return std::nullopt;
    // Cannot loop: the homes of these three roles lie under "/waiter", "/kitchen" and "/delivery",
    // which a later test lets stay.
    if (floorStaff && path.startsWith(QLatin1String("/dashboard"))) return homeFor(session, form);
    // "/dashboard" is only a first hop for some roles. A kitchen session at "/windows-login" goes
    // to "/dashboard" and from there to "/kitchen/orders"; a cashier without a list goes on to
    // "/cashier".
    if (path == QLatin1String("/windows-login") || path == QLatin1String("/login") || path == QLatin1String("/otp"))
        return QStringLiteral("/dashboard");
    if (path == QLatin1String("/") || path == QLatin1String("/permissions-onboarding")) return std::nullopt;
    if (startsWithAny(path, {"/waiter", "/kitchen", "/delivery"}) || path == QLatin1String("/onboarding"))
        return std::nullopt;
    const AllowedRoutes allowed = allowedRoutesFor(session);
    if (!allowed) return std::nullopt;
    // The limit covers these three prefixes only, so a limited session still opens "/settings/tax"
    // or "/expenses".
    if (!startsWithAny(path, {"/dashboard", "/reports", "/menu"})) return std::nullopt;
    for (const QString &prefix : *allowed)
        if (path.startsWith(prefix)) return std::nullopt;
    // "/cashier" is under none of the three limited prefixes, so the next hop stays there.
    return QStringLiteral("/cashier");
}

QString resolveRedirects(const QString &path, const std::optional<AuthSession> &session, AppForm form, int hopLimit) {
    QString at = path;
    for (int hop = 0; hop < hopLimit; ++hop) {
        const std::optional<QString> next = redirectFor(at, session, form);
        // A target equal to the current address counts as settled, as does no target.
        if (!next || *next == at) return at;
        at = *next;
    }
    logLine(QStringLiteral("[Router] redirect limit of %1 reached from %2; staying at %3").arg(hopLimit).arg(path, at));
    return at;
}

// A role without a line of its own, such as the manager, lands on "/dashboard".
QString homeFor(const std::optional<AuthSession> &session, AppForm form) {
    if (!session) return form == AppForm::mobile ? QStringLiteral("/login") : QStringLiteral("/windows-login");
    const QString &role = session->role;
    if (role == QLatin1String("kitchen")) return QStringLiteral("/kitchen/orders");
    if (role == QLatin1String("waiter")) return QStringLiteral("/waiter/tables");
    if (role == QLatin1String("delivery")) return QStringLiteral("/delivery");
    if (role == QLatin1String("cashier")) return QStringLiteral("/cashier");
    return QStringLiteral("/dashboard");
}
