/*
 * Signs a staff member in through the server and builds the member from its reply. The call posts
 * mobile, PIN and role, checks that the reply is complete, signs the device in with the returned
 * token and only then fills in the member. A reply with another status than 200 or with missing
 * parts becomes a refusal of its own, and an exception on the way becomes the general "Could not
 * reach" refusal, so the caller gets a StaffLoginResult in these cases too.
 */
#include "features/auth/staff_cross_tablet.h"

#include "features/auth/auth_log.h"
#include "features/auth/staff_service.h"

#include "cloud/client/services/auth_client.h"
#include "cloud/client/services/functions_client.h"
#include "cloud/value/error.h"
#include "core/security/pin_hash.h"
#include "core/utils/result.h"

#include <QJsonArray>

using features::auth::staffServiceLog;

namespace {

QStringList texts(const QJsonValue &value) {
    QStringList list;
    // toArray gives an empty array for a missing or non-array value, so the list is then empty.
    // Entries are turned into text: the number 7 becomes "7".
    for (const QJsonValue &entry : value.toArray()) list << entry.toVariant().toString();
    return list;
}

// A present, non-null member as text; none when absent.
std::optional<QString> textOf(const QJsonObject &body, const char *key) {
    const QJsonValue value = body.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    // Going through a variant lets a number pass as text, so an id sent as 42 is read as "42" and
    // does not count as absent.
    return value.toVariant().toString();
}

}  // namespace

QCoro::Task<StaffLoginResult> StaffServiceCrossTablet::loginCrossTablet(QString mobile, QString pin,
                                                                        std::optional<StaffRole> role) const {
    // Copies of the shared pointers live in the coroutine's frame, so both clients stay alive
    // across the waits even if this object is destroyed.
    auto functions = functions_;
    auto auth = auth_;
    staffServiceLog(QStringLiteral("cross-tablet login mobile=%1 role=%2")
                        .arg(mobile, role ? StaffService::logName(*role) : QStringLiteral("null")));
    try {
        // Thrown inside the try, so a cloud that was not started ends in the refusal at the
        // bottom, like a network error.
        if (!functions || !auth)
            throw cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud was not started"));
        QJsonObject body{{QStringLiteral("mobile"), mobile}, {QStringLiteral("pin"), pin}};
        // Without an asked role the key is left out of the request altogether.
        if (role) body.insert(QStringLiteral("role"), StaffRoleExt::storageValue(*role));
        auto posting = functions->post(QStringLiteral("staffLogin"), body, kRequestTimeoutMs);
        const cloud::EndpointAnswer answer = co_await posting;
        // The server's own "message" is shown when it is a string; a missing body or a message of
        // another type leaves "Login failed".
        if (answer.status != 200) {
            QString message = QStringLiteral("Login failed");
            if (answer.body && answer.body->value(QStringLiteral("message")).isString())
                message = answer.body->value(QStringLiteral("message")).toString();
            staffServiceLog(QStringLiteral("cross-tablet login HTTP %1: %2").arg(answer.status).arg(message));
            co_return StaffLoginResult::refused(message);
        }
        if (!answer.body) throw std::runtime_error("the answer is not a JSON object");
        const QJsonObject &reply = *answer.body;
        const auto token = textOf(reply, "token");
        const auto restaurantUid = textOf(reply, "restaurantUid");
        const auto staffId = textOf(reply, "staffId");
        // Checked before the sign-in, so an incomplete reply does not change who is signed in to
        // the cloud.
        if (!token || !restaurantUid || !staffId)
            co_return StaffLoginResult::refused(QStringLiteral("Login service returned an incomplete response."));
        auto signingIn = auth->signInWithCustomToken(*token);
        // A rejected token throws here, so a member is returned only after the device has been
        // signed in.
        co_await signingIn;

        StaffMember member;
        member.id = *staffId;
        member.name = textOf(reply, "name").value_or(QStringLiteral("Staff"));
        // Mobile and PIN hash are taken from what was typed, not from the reply.
        member.mobile = mobile;
        member.pinHash = PinHash::hashLegacy(pin);
        member.assignedZoneIds = texts(reply.value(QStringLiteral("assignedZoneIds")));
        member.isActive = true;
        member.createdAt = DateTime::now();
        const auto answeredRole = textOf(reply, "role");
        // The role in the reply wins, then the asked one, then waiter. If kitchen was asked and
        // the reply names no role, the member gets kitchen.
        member.role = answeredRole ? StaffRoleExt::fromStorageValue(answeredRole) : role.value_or(StaffRole::waiter);
        member.kitchenScope = KitchenScopeExt::fromStorageValue(textOf(reply, "kitchenScope"));
        // Set only from an array; otherwise the member keeps the default of its type, which an
        // empty list would overwrite.
        if (reply.value(QStringLiteral("allowedScreens")).isArray())
            member.allowedScreens = texts(reply.value(QStringLiteral("allowedScreens")));
        co_return StaffLoginResult{member, std::nullopt, *restaurantUid,
                                   textOf(reply, "businessId").value_or(QString())};
    } catch (...) {
        staffServiceLog(QStringLiteral("cross-tablet login error: %1").arg(utils::currentCause()));
        co_return StaffLoginResult::refused(
            QStringLiteral("Could not reach login service. Check internet and try again."));
    }
}
