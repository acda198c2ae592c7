/*
 * Decides whether a caller may read or write an object path, from the path's segments and the
 * caller's uid and claims. The form of the path comes first, even for privileged callers, so the
 * later steps can count on non-empty segments. After that come privileged callers, the sign-in
 * test, the restaurants tree and app_config, and a path outside both trees is denied.
 */
#include "cloud/storage/storage_rules.h"

#include <QStringList>

namespace cloud::storage {

void checkObjectPath(const QString &path) {
    auto bad = [&](const QString &why) {
        return Error(ErrorCode::InvalidArgument, QStringLiteral("bad file path: %1").arg(why));
    };
    if (path.isEmpty() || path.size() > 1024) throw bad(QStringLiteral("empty or longer than 1024 characters"));
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c == QLatin1Char('\\') || c.unicode() == 0x7f)
            throw bad(QStringLiteral("control character or backslash"));
    // The split keeps empty parts, so "a//b", "/a" and "a/" are all refused.
    for (const QString &segment : path.split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw bad(QStringLiteral("empty, \".\" or \"..\" segment"));
}

namespace {

// Staff who keep the restaurant's files (the receipt logo, the menu's photos): the owner's
// admins, managers and the counter.
bool mayWriteFiles(const Caller &caller) {
    const QString role = caller.claims.value(QStringLiteral("role")).toString();
    return role == QLatin1String("admin") || role == QLatin1String("manager") || role == QLatin1String("cashier");
}

}  // namespace

std::optional<Error> checkStorageAccess(const Caller &caller, const QString &path, StorageAccess access) {
    try {
        checkObjectPath(path);
    } catch (const Error &e) {
        return e;
    }
    if (caller.privileged) return std::nullopt;
    if (caller.uid.isEmpty()) return Error(ErrorCode::Unauthenticated, QStringLiteral("sign in to reach files"));
    const QStringList segments = path.split(QLatin1Char('/'));
    const Error denied(ErrorCode::PermissionDenied, QStringLiteral("no access to %1").arg(path));
    if (segments.size() >= 3 && segments[0] == QLatin1String("restaurants")) {
        const QString owner = segments[1];
        if (owner == caller.uid) return std::nullopt;
        const QVariant claimed = caller.claims.value(QStringLiteral("restaurantUid"));
        // The claim must really be a string: a number 5 would otherwise convert to "5" and match a
        // restaurant of that name.
        if (claimed.typeId() != QMetaType::QString || claimed.toString() != owner) return denied;
        if (access == StorageAccess::Read || mayWriteFiles(caller)) return std::nullopt;
        // The floor records voice orders; the logo and the menu's photos are the counter's.
        const qsizetype folder = segments.size() > 4 && segments[2] == QLatin1String("businesses") ? 4 : 2;
        // "restaurants/r1/voice_orders/a.m4a" has the folder at index 2,
        // "restaurants/r1/businesses/b1/voice_orders/a.m4a" at 4. A name must follow the folder,
        // so "restaurants/r1/voice_orders" itself is denied.
        if (segments.size() > folder + 1 && segments[folder] == QLatin1String("voice_orders")) return std::nullopt;
        return denied;
    }
    if (segments.size() >= 2 && segments[0] == QLatin1String("app_config")) {
        if (access == StorageAccess::Read) return std::nullopt;
        const QVariant superadmin = caller.claims.value(QStringLiteral("superadmin"));
        // Only a real boolean counts; the text "true" or the number 1 does not pass.
        if (superadmin.typeId() == QMetaType::Bool && superadmin.toBool()) return std::nullopt;
        return denied;
    }
    return denied;
}

}  // namespace cloud::storage
