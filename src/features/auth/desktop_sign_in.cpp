/*
 * Signs a billing desktop in by pairing code or by staff mobile and PIN. Both ways check the input
 * first, ask the server, store the session through authProvider and then share hydrateAndRoute,
 * which prepares the local data and names the route to open. After waits the flows ask shown()
 * before they touch the screen's outcome, and exceptions end as one connection message.
 */
#include "features/auth/desktop_sign_in.h"

#include "features/auth/auth_log.h"
#include "features/auth/auth_providers.h"
#include "features/auth/business_scope.h"

#include "core/region/region_config.h"
#include "core/utils/async.h"
#include "core/utils/result.h"

#include <QJsonObject>

namespace desktop_sign_in {

namespace {

using features::auth::authLog;

const QString kCouldNotConnect = QStringLiteral("Could not connect. Check your internet and try again.");

// A missing or null field gives an empty text; a number is turned into text, so 42 reads as "42".
QString textOf(const QJsonObject &body, const char *key) {
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isUndefined() || value.isNull() ? QString() : value.toVariant().toString();
}

// Empties another owner's data, restores this owner's business for at most 15 seconds and
// refreshes the state; none when the screen was left.
QCoro::Task<SignInOutcome> hydrateAndRoute(state::ProviderContainer *container,
                                           std::shared_ptr<SignInServices> services, QString ownerUid, QString route,
                                           std::function<bool()> shown) {
    // Clearing comes before the restore; the other way round it could empty what was just
    // restored.
    auto clearing = clearAnotherOwnersData(services, ownerUid);
    co_await clearing;
    try {
        RestoreOptions options;
        options.overrideUid = ownerUid;
        // The result of the wait is not looked at: whether the restore ended or ran out of time,
        // the flow goes on to the refresh and the route.
        auto restoring = async::withTimeout(services->restoreAllData(std::move(options)), kRestoreWaitMs);
        co_await restoring;
    } catch (...) {
        // The restore self-heal takes up a restore that did not finish.
        authLog(QStringLiteral("desktop sign-in restore did not finish: %1").arg(utils::currentCause()));
    }
    // Leaving the screen during the restore skips both the refresh and the route.
    if (!shown()) co_return SignInOutcome::left();
    applyRestored(*container);
    co_return SignInOutcome::open(route);
}

}  // namespace

ModeTexts textsFor(Mode mode) {
    if (mode == Mode::owner)
        return {QStringLiteral("Pair & Sign in"), QStringLiteral("The code is valid for 10 minutes and works once.")};
    return {QStringLiteral("Sign in"),
            QStringLiteral("Sign in with your mobile + 4-digit PIN (set by the owner in Manage Staff).")};
}

// Upper-casing comes before the cut because it can lengthen a text ("ß" becomes "SS"), so the
// limit holds for the result.
QString codeAsTyped(const QString &text) {
    return text.toUpper().left(kCodeMaxLength);
}

std::optional<QString> checkPairingCode(const QString &code) {
    if (code.trimmed().isEmpty()) return QStringLiteral("Enter the pairing code from your phone.");
    return std::nullopt;
}

// Lengths are taken from the trimmed text, so " 501234567 " counts as 9 and passes, while 8 or 11
// characters are refused. The mobile is judged first, so its message wins when both inputs are
// wrong.
std::optional<QString> checkStaffInput(const QString &mobile, const QString &pin) {
    const qsizetype digits = mobile.trimmed().size();
    if (digits != kUaeMobileDigits && digits != kIndiaMobileDigits)
        return QStringLiteral("Enter the 10-digit (India) or 9-digit (UAE) mobile number.");
    if (pin.trimmed().size() != 4) return QStringLiteral("Enter the 4-digit PIN.");
    return std::nullopt;
}

// Any length but 10 gives the Emirates, so staffLogin calls this only after checkStaffInput has
// limited the length to 9 or 10.
const RegionConfig &regionOfStaffMobile(const QString &mobile) {
    return mobile.trimmed().size() == kIndiaMobileDigits ? RegionConfig::india() : RegionConfig::uae();
}

// Trades the owner's code for a custom token, signs in with it and stores an admin session. The
// container must outlive the task, as it is used again after each wait through a plain pointer.
QCoro::Task<SignInOutcome> pair(state::ProviderContainer &containerRef, std::shared_ptr<SignInServices> services,
                                QString code, std::function<bool()> shown) {
    state::ProviderContainer *container = &containerRef;
    const QString trimmed = code.trimmed();
    if (auto refused = checkPairingCode(trimmed)) co_return SignInOutcome::show(*refused);
    try {
        auto posting = services->pairWindowsDevice(trimmed.toUpper());
        const cloud::EndpointAnswer answer = co_await posting;
        // A 200 without a JSON object counts as a broken connection: the throw lands in the catch
        // below and shows that message, not a pairing refusal.
        if (answer.status == 200 && !answer.body) throw std::runtime_error("the answer is not a JSON object");
        // A refusal is any other status, or a 200 whose success is not true; the server's own
        // message is shown when it gives one. The status test comes first, so the body is only
        // dereferenced on a 200, where it is known to exist.
        if (answer.status != 200 || !answer.body->value(QStringLiteral("success")).toBool()) {
            QString message = answer.body ? textOf(*answer.body, "message") : QString();
            if (message.isEmpty()) message = QStringLiteral("Pairing failed. Try again.");
            if (!shown()) co_return SignInOutcome::left();
            co_return SignInOutcome::show(message);
        }
        const QJsonObject &body = *answer.body;
        const QString token = textOf(body, "token");
        const QString ownerUid = textOf(body, "restaurantUid");
        const QString businessId = textOf(body, "businessId");
        const QString country = textOf(body, "country");
        const QJsonValue name = body.value(QStringLiteral("name"));
        // Both are needed further on: the token for the sign-in, the owner's uid for the session
        // and the restore. An empty business id or country does not stop the pairing.
        if (token.isEmpty() || ownerUid.isEmpty())
            co_return SignInOutcome::show(QStringLiteral("Pairing failed (bad server response). Try again."));
        // The cloud sign-in is awaited before the session is stored, so a token that throws leaves
        // no stored session behind.
        auto signingIn = services->signInWithCustomToken(token);
        co_await signingIn;
        auto storing = container->notifier(authProvider)
                           .loginAsWindowsAdmin(businessId, country,
                                                name.isUndefined() || name.isNull() ? QStringLiteral("Restaurant")
                                                                                    : name.toVariant().toString(),
                                                ownerUid);
        co_await storing;
        // The session is already stored here; leaving the screen now skips the clearing and the
        // restore but does not undo the sign-in.
        if (!shown()) co_return SignInOutcome::left();
        auto hydrating = hydrateAndRoute(container, services, ownerUid, QStringLiteral("/dashboard"), shown);
        co_return co_await hydrating;
    } catch (...) {
        authLog(QStringLiteral("pairing failed: %1").arg(utils::currentCause()));
        if (!shown()) co_return SignInOutcome::left();
        co_return SignInOutcome::show(kCouldNotConnect);
    }
}

// Signs a staff member in by mobile and PIN, then admits only cashiers and managers. As in pair,
// the container must outlive the task.
QCoro::Task<SignInOutcome> staffLogin(state::ProviderContainer &containerRef, std::shared_ptr<SignInServices> services,
                                      QString mobileText, QString pinText, std::function<bool()> shown) {
    state::ProviderContainer *container = &containerRef;
    const QString mobile = mobileText.trimmed();
    const QString pin = pinText.trimmed();
    if (auto refused = checkStaffInput(mobile, pin)) co_return SignInOutcome::show(*refused);
    try {
        auto signingIn = services->loginCrossTablet(mobile, pin, std::nullopt);
        const StaffLoginResult result = co_await signingIn;
        // Without a staff record nothing was signed in as far as this flow goes; the service's
        // message is shown, or a general one when it has none.
        if (!result.staff) {
            if (!shown()) co_return SignInOutcome::left();
            co_return SignInOutcome::show(result.message.value_or(QStringLiteral("Sign-in failed. Try again.")));
        }
        const StaffMember &member = *result.staff;
        // The role is known only from the answer to the sign-in, so another role is signed out
        // again before the refusal is shown. That happens even when the screen was left, as
        // shown() is asked only afterwards.
        if (member.role != StaffRole::cashier && member.role != StaffRole::manager) {
            auto signingOut = services->signOut();
            co_await signingOut;
            if (!shown()) co_return SignInOutcome::left();
            co_return SignInOutcome::show(QStringLiteral(
                "Only a cashier or manager can sign in here. Waiters and kitchen staff use their own app."));
        }
        // Set before loginAsStaff because the session notifier is built with a callback that reads
        // its country from loginCountryProvider. A 10-digit mobile selects India, a 9-digit one
        // the Emirates.
        container->notifier(loginCountryProvider).setState(&regionOfStaffMobile(mobile));
        const QString role = StaffRoleExt::storageValue(member.role);
        const QString ownerUid = result.restaurantUid.value_or(QString());
        auto storing = container->notifier(authProvider)
                           .loginAsStaff(member.allowedScreens, result.businessId.value_or(QString()), ownerUid, role,
                                         member.id, member.name, mobile);
        co_await storing;
        if (!shown()) co_return SignInOutcome::left();
        // Only the two admitted roles reach this line, so everyone who is not a cashier is a
        // manager.
        const QString route =
            member.role == StaffRole::cashier ? QStringLiteral("/cashier") : QStringLiteral("/dashboard");
        auto hydrating = hydrateAndRoute(container, services, ownerUid, route, shown);
        co_return co_await hydrating;
    } catch (...) {
        authLog(QStringLiteral("staff sign-in failed: %1").arg(utils::currentCause()));
        if (!shown()) co_return SignInOutcome::left();
        co_return SignInOutcome::show(kCouldNotConnect);
    }
}

}  // namespace desktop_sign_in
