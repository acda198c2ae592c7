/*
 * Turns the claims of a caller's sign-in into the restaurant and business it may work on, and
 * refuses callers who do not qualify. scopeOf checks the ids before anyone joins them into a
 * document path with rootPath, which does no checking itself.
 */
#include "cloud/functions/caller_scope.h"

#include "cloud/value/error.h"

namespace cloud::functions {

QString CallerScope::rootPath() const {
    const QString root = QStringLiteral("restaurants/") + restaurantUid;
    return businessId.isEmpty() ? root : root + QStringLiteral("/businesses/") + businessId;
}

QString textClaim(const Caller &caller, const QString &name) {
    const QVariant v = caller.claims.value(name);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool isPlainId(const QString &id) {
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") && !id.contains(QLatin1Char('/'));
}

void requireSignedIn(const Caller &caller) {
    if (caller.uid.isEmpty()) throw Error(ErrorCode::Unauthenticated, QStringLiteral("sign in first"));
}

void requireOwner(const Caller &caller) {
    requireSignedIn(caller);
    const QString restaurant = textClaim(caller, QStringLiteral("restaurantUid"));
    const QString role = textClaim(caller, QStringLiteral("role"));
    // Missing claims count as empty and pass, so an owner's plain sign-in without claims is
    // enough; a restaurant claim equal to the caller's own uid passes too.
    if (!textClaim(caller, QStringLiteral("staffId")).isEmpty() ||
        (!restaurant.isEmpty() && restaurant != caller.uid) || (!role.isEmpty() && role != QLatin1String("admin")))
        throw Error(ErrorCode::PermissionDenied, QStringLiteral("only the restaurant's owner may do this"));
}

CallerScope scopeOf(const Caller &caller) {
    requireSignedIn(caller);
    const QString restaurant = textClaim(caller, QStringLiteral("restaurantUid"));
    CallerScope scope{restaurant.isEmpty() ? caller.uid : restaurant,
                      textClaim(caller, QStringLiteral("businessId")).trimmed()};
    // An empty business id is valid and means the root, while an id with a slash would make
    // rootPath point at a different depth.
    if (!isPlainId(scope.restaurantUid) || (!scope.businessId.isEmpty() && !isPlainId(scope.businessId)))
        throw Error(ErrorCode::PermissionDenied, QStringLiteral("the sign-in names no usable restaurant"));
    return scope;
}

}  // namespace cloud::functions
