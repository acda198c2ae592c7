/*
 * Calls the server functions for staff access, pairing, account deletion, bills, old kitchen
 * orders and demo videos, and keeps the function and identity hooks they run on. Requests go out
 * through one shared call with an optional overall wait, and a yes in an answer counts only as a
 * boolean true. A claim granted by the server shows in the identity token only after a refresh, so
 * the claiming methods refresh before they answer. The public methods report failures as none,
 * false or a text, except that the pairing code request lets the exception through.
 */
#include "cloud/value/error.h"
#include "core/firebase/cloud_calls.h"
#include "core/firebase/firebase_internal.h"
#include "core/firebase/firebase_service.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/result.h"
#include "models/map_read.h"

namespace {

constexpr int64_t kPairingCallTimeoutMs = 25'000;
// Two seconds more than the limit handed to the call itself, which leaves the call room to end
// with its own error first.
constexpr int64_t kPairingWaitMs = 27'000;
// The calls that use this wait pass no limit for the call itself, so this is the only bound they
// set.
constexpr int64_t kLongCallWaitMs = 120'000;
constexpr int64_t kStaleAfterHours = 24;

struct CallState {
    // Neither hook is owned: the setters store the pointer and nothing here deletes it. While one
    // is null, the calls that need it throw or answer false.
    firebase::CloudFunctions *functions = nullptr;
    firebase::CloudIdentity *identity = nullptr;
    QString supportEmail = QStringLiteral("support@zerbano.app");
    QString lastClearStaleError;
};

// A call that failed on this device (no functions, or the wait ran out) rather than with an
// answer of the server.
class LocalCallFailure final : public cloud::Error {
public:
    using cloud::Error::Error;
};

CallState &calls() {
    static CallState s;
    return s;
}

// The active business for the server, null for the root business. Built outside coroutines:
// braced maps in coroutine bodies trip GCC 12.
QVariant businessIdOrNull() {
    const std::optional<QString> business = FirebaseService::activeBusinessId();
    // Sends an explicit null under the key instead of leaving the key out: this QVariant is valid
    // but null.
    return business ? QVariant(*business) : QVariant::fromValue(nullptr);
}

QVariantMap pairingRequest(const QString &businessId) {
    return QVariantMap{{QStringLiteral("businessId"), businessId}};
}

QVariantMap deletionRequest() {
    return QVariantMap{{QStringLiteral("deleteLogin"), true}};
}

QVariantMap clearBillsRequest() {
    return QVariantMap{{QStringLiteral("businessId"), businessIdOrNull()}};
}

QVariantMap staleOrdersRequest(bool apply) {
    // The same constant goes out twice, as hours and as a point in time: 24 * 60 * 60 is 86,400
    // seconds back from now, written as local time.
    const QString cutoff = DateTime::now().toLocal().addSeconds(-kStaleAfterHours * 60 * 60).toIso8601String();
    return QVariantMap{{QStringLiteral("businessId"), businessIdOrNull()},
                       {QStringLiteral("olderThanHours"), qint64(kStaleAfterHours)},
                       {QStringLiteral("cutoff"), cutoff},
                       {QStringLiteral("apply"), apply}};
}

QVariantMap demoVideoRequest(const QString &key, const QString &url, const QString &title) {
    return QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("url"), url}, {QStringLiteral("title"), title}};
}

QVariantMap keyRequest(const QString &key) {
    return QVariantMap{{QStringLiteral("key"), key}};
}

// What the user is told when the deletion ended in a failure.
QString deletionFailure(const std::exception &error) {
    const auto *cloudError = dynamic_cast<const cloud::Error *>(&error);
    // An error of another type counts as unreachable. The null test has to stand first, since the
    // code is read through the pointer, and the last line relies on it too.
    const bool unreachable = !cloudError || cloudError->code() == cloud::ErrorCode::Unavailable ||
                             cloudError->code() == cloud::ErrorCode::DeadlineExceeded;
    if (unreachable)
        return QStringLiteral("Could not reach our servers. Nothing was deleted — check your internet and try again.");
    return cloudError->message().isEmpty() ? cloud::errorCodeName(cloudError->code()) : cloudError->message();
}

// "<code> — <message>" for an error of the server, else the error's text.
QString staleFailure(const std::exception &error) {
    // Has to be tested before cloud::Error, its base class: otherwise a missing hook or a time-out
    // on this device would be shown with a code, as if the server had answered.
    if (dynamic_cast<const LocalCallFailure *>(&error)) return utils::errorText(error);
    if (const auto *cloudError = dynamic_cast<const cloud::Error *>(&error)) {
        const QString code = cloud::errorCodeName(cloudError->code());
        return cloudError->message().isEmpty() ? code : code + QStringLiteral(" — ") + cloudError->message();
    }
    return utils::errorText(error);
}

}  // namespace

namespace firebase::detail {

QCoro::Task<QVariantMap> callFunction(QString name, QVariantMap data, std::optional<int64_t> callTimeoutMs,
                                      std::optional<int64_t> overallTimeoutMs) {
    CloudFunctions *functions = calls().functions;
    if (!functions) throw LocalCallFailure(cloud::ErrorCode::Unavailable, QStringLiteral("no server functions"));
    auto calling = functions->call(name, std::move(data), callTimeoutMs);
    // Without an overall limit the wait lasts as long as the call does; callTimeoutMs is handed to
    // the call in either case.
    if (!overallTimeoutMs) co_return co_await calling;
    auto bounded = async::withTimeout(std::move(calling), *overallTimeoutMs);
    std::optional<QVariantMap> answer = co_await bounded;
    // No value means that the wait ran out. The text names whole seconds: 27,000 ms reads as 27,
    // and so would 27,900.
    if (!answer)
        throw LocalCallFailure(
            cloud::ErrorCode::DeadlineExceeded,
            QStringLiteral("%1 gave no answer within %2 seconds").arg(name).arg(*overallTimeoutMs / 1000));
    co_return std::move(*answer);
}

QCoro::Task<bool> callSucceeds(QString operation, QString function, QVariantMap data) {
    try {
        auto calling = callFunction(function, std::move(data));
        const QVariantMap answer = co_await calling;
        // False is both the server's no and a failed call; only the failed call leaves a log line.
        co_return isTrue(answer, QStringLiteral("success"));
    } catch (const std::exception &e) {
        logFailure(operation, e);
    }
    co_return false;
}

bool isTrue(const QVariantMap &answer, const QString &key) {
    const QVariant v = answer.value(key);
    // toBool() alone would also accept the number 1 or the text "true". A missing key gives an
    // invalid QVariant and so false.
    return v.typeId() == QMetaType::Bool && v.toBool();
}

QCoro::Task<> refreshIdToken() {
    CloudIdentity *identity = calls().identity;
    if (!identity) throw cloud::Error(cloud::ErrorCode::Unauthenticated, QStringLiteral("nobody is signed in"));
    auto refreshing = identity->refreshIdToken();
    co_await refreshing;
}

}  // namespace firebase::detail

firebase::CloudFunctions *FirebaseService::functions() {
    return calls().functions;
}
void FirebaseService::setFunctions(firebase::CloudFunctions *functions) {
    calls().functions = functions;
}
firebase::CloudIdentity *FirebaseService::identity() {
    return calls().identity;
}
void FirebaseService::setIdentity(firebase::CloudIdentity *identity) {
    calls().identity = identity;
}
QString FirebaseService::supportEmail() {
    return calls().supportEmail;
}
void FirebaseService::setSupportEmail(QString address) {
    calls().supportEmail = std::move(address);
}
QString FirebaseService::lastClearStaleError() {
    return calls().lastClearStaleError;
}

QCoro::Task<std::optional<QVariantMap>> FirebaseService::claimStaffAccess() {
    try {
        auto calling = firebase::detail::callFunction(QStringLiteral("claimStaffAccess"), QVariantMap());
        QVariantMap answer = co_await calling;
        // The answer is handed back for staff and others alike, but for staff only once the token
        // is renewed. A failed refresh ends in the handler below, so the method then gives none
        // instead of the answer.
        if (firebase::detail::isTrue(answer, QStringLiteral("isStaff"))) {
            auto refreshing = firebase::detail::refreshIdToken();
            co_await refreshing;
        }
        co_return answer;
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("claimStaffAccess"), e);
    }
    co_return std::nullopt;
}

QCoro::Task<QVariantMap> FirebaseService::generateWindowsPairingCode(QString businessId) {
    // Nothing is caught here: the caller has to handle a server error, a missing hook and the
    // time-out after 27 seconds.
    auto calling = firebase::detail::callFunction(QStringLiteral("generateWindowsPairingCode"),
                                                  pairingRequest(businessId), kPairingCallTimeoutMs, kPairingWaitMs);
    co_return co_await calling;
}

QCoro::Task<bool> FirebaseService::claimSuperadmin() {
    try {
        auto calling = firebase::detail::callFunction(QStringLiteral("claimSuperadmin"), QVariantMap());
        const QVariantMap answer = co_await calling;
        // A no from the server ends here without a log line. After a yes the token is renewed
        // first, so that isSuperadmin(), which reads the token's claims, can see the new one when
        // the caller goes on.
        if (!firebase::detail::isTrue(answer, QStringLiteral("success"))) co_return false;
        auto refreshing = firebase::detail::refreshIdToken();
        co_await refreshing;
        co_return true;
    } catch (...) {
        // The settings hub only says that the account is not the maker's.
        logLine(QStringLiteral("[Firebase] claimSuperadmin failed: %1").arg(describeError(std::current_exception())));
    }
    co_return false;
}

QCoro::Task<bool> FirebaseService::isSuperadmin() {
    try {
        firebase::CloudIdentity *identity = calls().identity;
        if (!identity) co_return false;
        auto reading = identity->idTokenClaims();
        const QVariantMap claims = co_await reading;
        co_return firebase::detail::isTrue(claims, QStringLiteral("superadmin"));
    } catch (...) {
        // Signed out, or the token cannot be had: not the maker.
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> FirebaseService::deleteAccountEverywhere() {
    try {
        auto calling = firebase::detail::callFunction(QStringLiteral("deleteMyRestaurant"), deletionRequest(),
                                                      std::nullopt, kLongCallWaitMs);
        const QVariantMap answer = co_await calling;
        const QVariant loginError = answer.value(QStringLiteral("loginError"));
        // None is the good outcome here; a returned text is a message for the user. A missing or
        // null "loginError" means that the login went too.
        if (!loginError.isValid() || loginError.isNull()) co_return std::nullopt;
        co_return QStringLiteral(
            "Your data was deleted, but the phone login could not be removed (%1). "
            "Please email %2 and we will finish it.")
            .arg(loginError.toString(), supportEmail());
    } catch (const std::exception &e) {
        co_return deletionFailure(e);
    }
}

QCoro::Task<std::optional<int64_t>> FirebaseService::clearBillsEverywhere() {
    try {
        auto calling = firebase::detail::callFunction(QStringLiteral("clearMyBills"), clearBillsRequest(), std::nullopt,
                                                      kLongCallWaitMs);
        // A count of 0 is still a success; none stands for a failure, whose cause goes to the log.
        const QVariantMap answer = co_await calling;
        // A count of another kind is a failure, not a number made up from it.
        co_return MapReader(answer, QStringLiteral("clearMyBills")).truncated(QStringLiteral("removed"));
    } catch (const std::exception &e) {
        firebase::detail::logFailure(QStringLiteral("clearBillsEverywhere"), e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QVariantMap>> FirebaseService::clearStaleKitchenOrders(bool apply) {
    // Emptied at the start so that a message from an earlier call cannot be taken for this one's.
    // After a none, the caller finds the reason in lastClearStaleError().
    calls().lastClearStaleError.clear();
    try {
        auto calling = firebase::detail::callFunction(QStringLiteral("clearStaleKitchenOrders"),
                                                      staleOrdersRequest(apply), std::nullopt, kLongCallWaitMs);
        co_return co_await calling;
    } catch (const std::exception &e) {
        calls().lastClearStaleError = staleFailure(e);
        firebase::detail::logFailure(QStringLiteral("clearStaleKitchenOrders"), e);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> FirebaseService::setDemoVideo(QString key, QString title, QString url) {
    // The request builder takes the url before the title, the other way round from this method;
    // all three are QString, so the compiler would not notice a swap.
    auto calling = firebase::detail::callSucceeds(QStringLiteral("setDemoVideo"), QStringLiteral("setDemoVideo"),
                                                  demoVideoRequest(key, url, title));
    co_return co_await calling;
}

QCoro::Task<bool> FirebaseService::removeDemoVideo(QString key) {
    // As with setting a video, a false may be a refusal or a failed call.
    auto calling = firebase::detail::callSucceeds(QStringLiteral("removeDemoVideo"), QStringLiteral("removeDemoVideo"),
                                                  keyRequest(key));
    co_return co_await calling;
}
