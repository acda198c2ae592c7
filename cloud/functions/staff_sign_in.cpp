#include "cloud/functions/staff_sign_in.h"

#include "cloud/functions/staff_directory.h"
#include "core/security/pin_hash.h"
#include "core/utils/log.h"

#include <QCryptographicHash>
#include <QJsonArray>

namespace cloud::functions {

namespace {

web::Response refuse(int status, const QString &message) {
    return web::Response::json(status, {{QStringLiteral("message"), message}});
}

// Staff accounts made by the PIN sign-in have an id of their own per staff member.
QString staffAccountUid(const StaffEntry &staff) {
    const QByteArray key =
        (staff.scope.restaurantUid + QLatin1Char('\n') + staff.scope.businessId + QLatin1Char('\n') + staff.staffId())
            .toUtf8();
    return QStringLiteral("staff_") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

QJsonArray textList(const QVariant &v) {
    QJsonArray out;
    for (const QVariant &e : v.toList()) out.append(e.toString());
    return out;
}

// The mobile numbers a staff form may have stored for an account's phone ("+919876543210").
QVariantList mobilesOf(const QString &phoneNumber) {
    QString digits;
    for (const QChar c : phoneNumber)
        if (c.isDigit()) digits += c;
    if (digits.size() < 9) return {};
    return {digits.right(10), digits.right(9), digits, QStringLiteral("+") + digits};
}

}  // namespace

StaffSignIn::StaffSignIn(FunctionContext context)
    : context_(context), wrongPins_(kWrongPinLimit, kLockoutMs), perAddress_(kAttemptsPerAddress, kLockoutMs) {}

web::Response StaffSignIn::staffLogin(const web::Request &request) {
    const auto body = request.jsonBody();
    if (!body) return refuse(400, QStringLiteral("Enter your mobile number and PIN."));
    const QString mobile = body->value(QStringLiteral("mobile")).toString().trimmed();
    const QString pin = body->value(QStringLiteral("pin")).toString();
    const QString askedRole = body->value(QStringLiteral("role")).toString();
    if (mobile.isEmpty() || pin.isEmpty()) return refuse(400, QStringLiteral("Enter your mobile number and PIN."));
    if (!perAddress_.tryAcquire(request.remoteAddress))
        return refuse(429, QStringLiteral("Too many sign-in attempts. Wait a few minutes and try again."));
    if (!wrongPins_.allows(mobile)) {
        const qint64 minutes = (wrongPins_.waitMs(mobile) + 59'999) / 60'000;
        return refuse(429, QStringLiteral("Too many wrong PINs. Try again in %1 minutes.").arg(minutes));
    }

    const auto staff = findStaffByMobile(context_.engine, {mobile});
    if (staff.empty())
        return refuse(404, QStringLiteral("Mobile not registered. Check the number or ask admin to add this staff."));
    const StaffEntry *inactive = nullptr;
    const StaffEntry *otherRole = nullptr;
    for (const auto &entry : staff) {
        const QString hash = entry.data.value(QStringLiteral("pinHash")).toString();
        if (hash.isEmpty() || !PinHash::verify(pin, hash)) continue;
        if (!entry.isActive()) {
            inactive = &entry;
            continue;
        }
        if (!askedRole.isEmpty() && entry.role() != askedRole) {
            otherRole = &entry;
            continue;
        }
        wrongPins_.forget(mobile);
        const QString token = context_.auth.mintCustomToken(staffAccountUid(entry), staffClaims(entry));
        QJsonObject answer{
            {QStringLiteral("token"), token},
            {QStringLiteral("restaurantUid"), entry.scope.restaurantUid},
            {QStringLiteral("businessId"), entry.scope.businessId},
            {QStringLiteral("staffId"), entry.staffId()},
            {QStringLiteral("name"), entry.name()},
            {QStringLiteral("role"), entry.role()},
            {QStringLiteral("assignedZoneIds"), textList(entry.data.value(QStringLiteral("assignedZoneIds")))},
            {QStringLiteral("kitchenScope"), entry.data.value(QStringLiteral("kitchenScope")).toString()}};
        if (entry.data.value(QStringLiteral("allowedScreens")).typeId() == QMetaType::QVariantList)
            answer.insert(QStringLiteral("allowedScreens"),
                          textList(entry.data.value(QStringLiteral("allowedScreens"))));
        logLine(QStringLiteral("[Functions] staffLogin signed in staff %1 of %2")
                    .arg(entry.staffId(), entry.scope.restaurantUid));
        return web::Response::json(200, answer);
    }
    if (inactive) return refuse(403, QStringLiteral("%1 is inactive. Ask admin to activate.").arg(inactive->name()));
    if (otherRole) {
        const QString label = roleLabel(otherRole->role());
        return refuse(403, QStringLiteral("%1 is registered as %2 — open the %2 tab.").arg(otherRole->name(), label));
    }
    wrongPins_.record(mobile);
    return refuse(401, QStringLiteral("Wrong PIN for this mobile."));
}

QVariant StaffSignIn::claimStaffAccess(const Caller &caller) {
    requireSignedIn(caller);
    const auto account = context_.auth.accounts().find(caller.uid);
    if (!account) throw Error(ErrorCode::Unauthenticated, QStringLiteral("the account no longer exists"));
    const QVariantList mobiles = mobilesOf(account->phoneNumber);
    const auto staff = mobiles.isEmpty() ? std::vector<StaffEntry>{} : findStaffByMobile(context_.engine, mobiles);
    for (const auto &entry : staff) {
        if (!entry.isActive()) continue;
        context_.auth.setClaims(caller.uid, staffClaims(entry));
        QVariantMap answer{{QStringLiteral("isStaff"), true},
                           {QStringLiteral("restaurantUid"), entry.scope.restaurantUid},
                           {QStringLiteral("businessId"), entry.scope.businessId},
                           {QStringLiteral("staffId"), entry.staffId()},
                           {QStringLiteral("name"), entry.name()},
                           {QStringLiteral("role"), entry.role()}};
        if (entry.data.value(QStringLiteral("allowedScreens")).typeId() == QMetaType::QVariantList)
            answer.insert(QStringLiteral("allowedScreens"), entry.data.value(QStringLiteral("allowedScreens")));
        return answer;
    }
    // No longer staff anywhere: the account keeps no staff claims.
    context_.auth.setClaims(caller.uid, {{QStringLiteral("restaurantUid"), QVariant()},
                                         {QStringLiteral("businessId"), QVariant()},
                                         {QStringLiteral("staffId"), QVariant()},
                                         {QStringLiteral("role"), QVariant()}});
    return QVariantMap{{QStringLiteral("isStaff"), false}};
}

}  // namespace cloud::functions
