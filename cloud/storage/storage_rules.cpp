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
    for (const QString &segment : path.split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw bad(QStringLiteral("empty, \".\" or \"..\" segment"));
}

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
        const QVariant claimed = caller.claims.value(QStringLiteral("restaurantUid"));
        if (owner == caller.uid || (claimed.typeId() == QMetaType::QString && claimed.toString() == owner))
            return std::nullopt;
        return denied;
    }
    if (segments.size() >= 2 && segments[0] == QLatin1String("app_config")) {
        if (access == StorageAccess::Read) return std::nullopt;
        const QVariant superadmin = caller.claims.value(QStringLiteral("superadmin"));
        if (superadmin.typeId() == QMetaType::Bool && superadmin.toBool()) return std::nullopt;
        return denied;
    }
    return denied;
}

}  // namespace cloud::storage
