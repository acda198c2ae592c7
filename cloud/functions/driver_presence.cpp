/*
 * Takes a rider's online or offline report and merges it into one record per restaurant and staff
 * member. set refuses step by step (no caller, malformed body, bad identifier, wrong person) and
 * writes only after the last check, so a refusal leaves the record untouched. The time in the
 * record is the server's, not one sent by the device.
 */
#include "cloud/functions/driver_presence.h"

#include "cloud/auth/server_docs.h"
#include "core/utils/date_time.h"
#include "core/utils/log.h"

#include <QJsonObject>

namespace cloud::functions {

namespace {

web::Response refused(int status, const QString &code, const QString &message) {
    return web::Response::error(status, code, message);
}

}  // namespace

QString DriverPresence::recordPath(const QString &restaurantId, const QString &staffId) {
    return server_docs::systemPath(QStringLiteral("driverPresence"), restaurantId, staffId);
}

web::Response DriverPresence::set(const web::Request &request, const Caller &caller) {
    if (caller.uid.isEmpty()) return refused(401, QStringLiteral("unauthenticated"), QStringLiteral("sign in first"));
    const std::optional<QJsonObject> body = request.jsonBody();
    if (!body) return refused(400, QStringLiteral("invalid-argument"), QStringLiteral("the body must be a JSON object"));
    const QJsonValue restaurant = body->value(QStringLiteral("restaurantId"));
    const QJsonValue staff = body->value(QStringLiteral("staffId"));
    const QJsonValue name = body->value(QStringLiteral("name"));
    const QJsonValue online = body->value(QStringLiteral("online"));
    const QJsonValue token = body->value(QStringLiteral("fcmToken"));
    // Trimming serves the blank test only; the identifiers are used further on exactly as they
    // were sent.
    const auto text = [](const QJsonValue &v) { return v.isString() && !v.toString().trimmed().isEmpty(); };
    // The name may be empty but must be a text. The token may be left out, yet an explicit null is
    // refused, because null is neither undefined nor a string.
    if (!text(restaurant) || !text(staff) || !name.isString() || !online.isBool() ||
        !(token.isUndefined() || token.isString()))
        return refused(400, QStringLiteral("invalid-argument"),
                       QStringLiteral("restaurantId, staffId and name are texts and online is true or false"));
    const QString restaurantId = restaurant.toString();
    const QString staffId = staff.toString();
    // A path segment must stay one segment.
    if (restaurantId.contains(QLatin1Char('/')) || staffId.contains(QLatin1Char('/')))
        return refused(400, QStringLiteral("invalid-argument"), QStringLiteral("bad identifier"));
    const bool owner = caller.uid == restaurantId;
    // Both claims must match, so the same staffId in another restaurant doesn't count. A missing
    // claim reads as an empty text and can't equal the identifiers, which were found non-blank
    // above.
    const bool self = caller.claims.value(QStringLiteral("restaurantUid")).toString() == restaurantId &&
                      caller.claims.value(QStringLiteral("staffId")).toString() == staffId;
    if (!owner && !self)
        return refused(403, QStringLiteral("permission-denied"), QStringLiteral("not this rider's presence"));

    QVariantMap record{{QStringLiteral("online"), online.toBool()},
                       {QStringLiteral("name"), name.toString()},
                       {QStringLiteral("updatedAtMs"), qlonglong(DateTime::now().millisecondsSinceEpoch())}};
    // Because the write merges, a report without a token keeps the one stored earlier; an empty
    // text does replace it.
    if (token.isString()) record.insert(QStringLiteral("fcmToken"), token.toString());
    server_docs::commit(engine_, {server_docs::mergeWrite(recordPath(restaurantId, staffId), record)});
    logLine(QStringLiteral("[Functions] setDriverPresence %1 %2").arg(staffId, online.toBool() ? "online" : "offline"));
    return web::Response::json(200, {{QStringLiteral("ok"), true}});
}

}  // namespace cloud::functions
