/*
 * Signs a user in over the web link and keeps the identity token fresh. Requests go through
 * post(), which turns failures of the link or the server into AuthFailure; adopt() then takes the
 * tokens from a good answer, and the listeners are told. A completed sign-in is written to the
 * state file, from which create() restores the user at the next start and begins refreshing in the
 * background. State can change during any co_await, so code that resumes after one checks that the
 * same user is still signed in before it replaces tokens by a refresh.
 */
#include "cloud/client/services/auth_client.h"

#include "cloud/auth/auth_failure.h"
#include "cloud/auth/token_signer.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTimer>

namespace cloud {

using auth::AuthFailure;
namespace codes = auth::codes;

namespace {

qint64 nowMs() {
    return Clock::instance().nowMicros() / 1000;
}

// Carries the same code checkStored() treats as the end of a stored sign-in, so that method also
// compares the user before signing out.
AuthFailure signedOut() {
    return AuthFailure(codes::userTokenExpired, QStringLiteral("nobody is signed in"));
}

}  // namespace

std::shared_ptr<AuthClient> AuthClient::create(std::shared_ptr<WebLink> link, QString stateFile) {
    std::shared_ptr<AuthClient> client(new AuthClient(std::move(link), std::move(stateFile)));
    // Kept out of the constructor because the refresh it starts calls shared_from_this(), which
    // needs a shared_ptr that already owns the object.
    client->restore();
    return client;
}

AuthClient::AuthClient(std::shared_ptr<WebLink> link, QString stateFile)
    : link_(std::move(link)), stateFile_(std::move(stateFile)) {}

AuthClient::~AuthClient() = default;

// Runs fn from the event loop, and drops it if alive_ has gone by then.
void AuthClient::later(std::function<void()> fn) const {
    std::weak_ptr<int> alive = alive_;
    QTimer::singleShot(0, [alive, fn = std::move(fn)]() {
        if (!alive.expired()) fn();
    });
}

void AuthClient::restore() {
    QFile file(stateFile_);
    if (stateFile_.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
    // Unreadable JSON becomes an empty object, so a broken file ends like a missing one: nobody is
    // signed in.
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    const QString uid = stored.value(QStringLiteral("uid")).toString();
    const QString refresh = stored.value(QStringLiteral("refreshToken")).toString();
    if (uid.isEmpty() || refresh.isEmpty()) return;
    // The user counts as signed in from here on, though idToken_ is still empty; getIdToken()
    // refreshes in that case.
    user_ = AuthUser{uid, stored.value(QStringLiteral("phoneNumber")).toString()};
    refreshToken_ = refresh;
    async::fireAndForget(checkStored(), QStringLiteral("Auth"));
}

QCoro::Task<void> AuthClient::checkStored() {
    std::weak_ptr<int> alive = alive_;
    const QString uid = user_ ? user_->uid : QString();
    // The wait after each failure doubles: 2, 4, 8 and 16 seconds, then 30, since the fifth would
    // be 32. Limiting the shift to 5 keeps the value from overflowing in a long outage.
    for (int failures = 1;; ++failures) {
        try {
            auto refreshing = refreshNow();
            co_await refreshing;
            co_return;
        } catch (const AuthFailure &f) {
            if (alive.expired()) co_return;
            logLine(QStringLiteral("[Auth] the stored sign-in was not refreshed: %1 %2").arg(f.code(), f.message()));
            // Offline keeps the stored user; only a refused refresh token ends the sign-in.
            if (f.code() == codes::userTokenExpired) {
                // refreshNow() reports this code also when another user signed in meanwhile; the
                // comparison keeps that new sign-in from being ended.
                if (user_ && user_->uid == uid) {
                    logLine(QStringLiteral("[Auth] the stored sign-in was refused; signing out"));
                    signOutLocally();
                }
                co_return;
            }
        }
        // Asked again until the cloud answers: a device started while the cloud was away would
        // otherwise speak unsigned when it returns, and the writes it kept would be refused.
        co_await async::delay(std::min<int64_t>(int64_t(1) << std::min(failures, 5), 30) * 1000);
        // Much can happen during the wait: a sign-out, another user, or a token fetched through
        // getIdToken(). Each of them makes a further try needless.
        if (alive.expired() || !user_ || user_->uid != uid || !idToken_.isEmpty()) co_return;
    }
}

qint64 AuthClient::addAuthStateListener(std::function<void(const std::optional<AuthUser> &)> listener) {
    const qint64 id = nextListener_++;
    listeners_[id] = Listener{std::move(listener), {}};
    // The first call is delayed so the caller has its id before the listener runs. It looks the id
    // up again, so a removal in between cancels it, and it passes the user as of that moment.
    later([this, id]() {
        auto it = listeners_.find(id);
        if (it != listeners_.end()) it->second.onState(user_);
    });
    return id;
}

qint64 AuthClient::addIdTokenListener(std::function<void(const QString &)> listener) {
    const qint64 id = nextListener_++;
    // Both kinds of listener share one map and one counter, with the unused callback left empty,
    // so removeListener() serves both.
    listeners_[id] = Listener{{}, std::move(listener)};
    later([this, id]() {
        auto it = listeners_.find(id);
        if (it != listeners_.end()) it->second.onToken(idToken_);
    });
    return id;
}

void AuthClient::removeListener(qint64 id) {
    listeners_.erase(id);
}

void AuthClient::announceState() {
    // Listeners may add or remove others while being called, so the loop walks a copy. The count()
    // check skips those removed during this round; one added during it gets its first call through
    // later().
    const auto copy = listeners_;
    for (const auto &[id, l] : copy)
        if (l.onState && listeners_.count(id)) l.onState(user_);
}

void AuthClient::announceToken() {
    const auto copy = listeners_;
    for (const auto &[id, l] : copy)
        if (l.onToken && listeners_.count(id)) l.onToken(idToken_);
}

QCoro::Task<QJsonObject> AuthClient::post(QString path, QJsonObject body) {
    web::Response response;
    try {
        auto sending = link_->send(web::Request::postJson(path, body), kRequestTimeoutMs);
        response = co_await sending;
    } catch (const Error &e) {
        throw AuthFailure(codes::networkRequestFailed, e.message());
    }
    const auto answer = response.jsonBody();
    // Success needs both status 200 and a JSON body. A 500 without JSON becomes internalError with
    // the text "HTTP status 500"; an error object in the body supplies its own code and message.
    if (response.status == 200 && answer) co_return *answer;
    const QJsonObject error = answer ? answer->value(QStringLiteral("error")).toObject() : QJsonObject();
    throw AuthFailure(
        error.value(QStringLiteral("code")).toString(codes::internalError),
        error.value(QStringLiteral("message")).toString(QStringLiteral("HTTP status %1").arg(response.status)));
}

void AuthClient::adopt(const QJsonObject &answer) {
    idToken_ = answer.value(QStringLiteral("idToken")).toString();
    // expiresIn is in seconds: 3600 received at 1,000,000 ms gives an expiry of 4,600,000 ms.
    idTokenExpiresAtMs_ = nowMs() + qint64(answer.value(QStringLiteral("expiresIn")).toDouble()) * 1000;
    refreshToken_ = answer.value(QStringLiteral("refreshToken")).toString();
}

QCoro::Task<AuthUser> AuthClient::acceptSignIn(QJsonObject answer) {
    const AuthUser user{answer.value(QStringLiteral("uid")).toString(),
                        answer.value(QStringLiteral("phoneNumber")).toString()};
    // Checked before anything is changed, so an incomplete answer leaves the previous sign-in as
    // it was.
    if (user.uid.isEmpty() || answer.value(QStringLiteral("refreshToken")).toString().isEmpty())
        throw AuthFailure(codes::internalError, QStringLiteral("the sign-in answer is incomplete"));
    // Another device's refresh token of the previous user is dropped with it.
    adopt(answer);
    user_ = user;
    // Comes after adopt() and the new user_, because it writes what those members hold. The token
    // is announced before the state, so a state listener runs when token listeners have already
    // heard the new token.
    persist();
    announceToken();
    announceState();
    co_return user;
}

void AuthClient::verifyPhoneNumber(const QString &phoneNumber, qint64 autoRetrievalTimeoutMs,
                                   std::optional<qint64> resendToken, PhoneVerificationHandlers handlers) {
    QJsonObject body{{QStringLiteral("phoneNumber"), phoneNumber}};
    if (resendToken) body.insert(QStringLiteral("resendToken"), *resendToken);
    std::weak_ptr<int> alive = alive_;
    // What the coroutine needs is passed as parameters, which are copied into its frame. Captures
    // would live in the lambda object, which is gone at the end of this statement while the
    // request is still under way.
    [](std::shared_ptr<AuthClient> self, std::weak_ptr<int> alive, QJsonObject body, qint64 timeoutMs,
       PhoneVerificationHandlers handlers) -> QCoro::Task<void> {
        try {
            auto asking = self->post(QStringLiteral("/auth/sendCode"), body);
            const QJsonObject answer = co_await asking;
            if (alive.expired()) co_return;
            const QString id = answer.value(QStringLiteral("verificationId")).toString();
            const QJsonValue token = answer.value(QStringLiteral("resendToken"));
            if (handlers.codeSent)
                handlers.codeSent(id,
                                  token.isDouble() ? std::optional<qint64>(qint64(token.toDouble())) : std::nullopt);
            if (handlers.codeAutoRetrievalTimeout) {
                auto timedOut = handlers.codeAutoRetrievalTimeout;
                // The timeout counts from the server's answer, not from the call.
                Clock::instance().schedule(timeoutMs, [alive, timedOut, id]() {
                    if (!alive.expired()) timedOut(id);
                });
            }
        } catch (const AuthFailure &f) {
            if (!alive.expired() && handlers.verificationFailed) handlers.verificationFailed(f.code(), f.message());
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[Auth] verifyPhoneNumber failed: %1").arg(QString::fromUtf8(e.what())));
        }
    }(shared_from_this(), alive, body, autoRetrievalTimeoutMs, std::move(handlers));
}

QCoro::Task<AuthUser> AuthClient::signInWithPhoneCredential(PhoneCredential credential) {
    // Holds the client alive until the sign-in is finished, even if the caller lets go of it
    // during the request.
    auto self = shared_from_this();
    auto asking = post(
        QStringLiteral("/auth/verifyCode"),
        {{QStringLiteral("verificationId"), credential.verificationId}, {QStringLiteral("code"), credential.smsCode}});
    const QJsonObject answer = co_await asking;
    auto accepting = acceptSignIn(answer);
    co_return co_await accepting;
}

QCoro::Task<AuthUser> AuthClient::signInWithCustomToken(QString customToken) {
    auto self = shared_from_this();
    auto asking = post(QStringLiteral("/auth/signInWithCustomToken"), {{QStringLiteral("token"), customToken}});
    const QJsonObject answer = co_await asking;
    auto accepting = acceptSignIn(answer);
    co_return co_await accepting;
}

QCoro::Task<void> AuthClient::refreshNow() {
    if (!user_ || refreshToken_.isEmpty()) throw signedOut();
    // A copy, because user_ may be reset or replaced while the request is under way.
    const QString uid = user_->uid;
    auto self = shared_from_this();
    auto asking = post(QStringLiteral("/auth/refresh"), {{QStringLiteral("refreshToken"), refreshToken_}});
    const QJsonObject answer = co_await asking;
    // A sign-out or another sign-in while the refresh was on its way wins.
    if (!user_ || user_->uid != uid || answer.value(QStringLiteral("uid")).toString() != uid) throw signedOut();
    adopt(answer);
    announceToken();
}

QCoro::Task<QString> AuthClient::getIdToken(bool forceRefresh) {
    if (!user_) throw signedOut();
    // A token is renewed kRefreshMarginMs before its expiry, so the one handed out still has some
    // time left.
    if (forceRefresh || idToken_.isEmpty() || nowMs() >= idTokenExpiresAtMs_ - kRefreshMarginMs) {
        auto refreshing = refreshNow();
        co_await refreshing;
    }
    QString token = idToken_;  // a copy: returning the member itself would move it out
    co_return token;
}

QCoro::Task<QVariantMap> AuthClient::getIdTokenClaims(bool forceRefresh) {
    auto getting = getIdToken(forceRefresh);
    const QString token = co_await getting;
    const auto payload = auth::TokenSigner::peek(token);
    if (!payload) throw AuthFailure(codes::internalError, QStringLiteral("the identity token cannot be read"));
    // A payload without "claims" gives an empty map, not an error.
    co_return payload->value(QStringLiteral("claims")).toObject().toVariantMap();
}

QCoro::Task<void> AuthClient::signOut() {
    // Copied first, because signOutLocally() clears it and the server still has to be told which
    // one to forget. Signing out locally before the request means listeners do not wait for the
    // network.
    const QString refresh = refreshToken_;
    const bool wasSignedIn = user_.has_value();
    signOutLocally();
    if (!wasSignedIn || refresh.isEmpty()) co_return;
    // The server forgets the refresh token when it can; signed out here either way.
    try {
        auto telling = post(QStringLiteral("/auth/signOut"), {{QStringLiteral("refreshToken"), refresh}});
        co_await telling;
    } catch (const std::exception &) {
        co_return;  // signed out here either way
    }
}

void AuthClient::signOutLocally() {
    // Listeners are told when there was a user to sign out, so a repeated sign-out stays silent.
    // Every field is cleared before the announcements, which therefore carry an empty token and no
    // user.
    const bool changed = user_.has_value();
    user_.reset();
    idToken_.clear();
    refreshToken_.clear();
    idTokenExpiresAtMs_ = 0;
    if (!stateFile_.isEmpty()) QFile::remove(stateFile_);
    if (!changed) return;
    announceToken();
    announceState();
}

void AuthClient::persist() const {
    if (stateFile_.isEmpty() || !user_) return;
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(stateFile_).absolutePath());
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("uid"), user_->uid},
                                                       {QStringLiteral("phoneNumber"), user_->phoneNumber},
                                                       {QStringLiteral("refreshToken"), refreshToken_}})
                                 .toJson(QJsonDocument::Compact);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QSaveFile file(stateFile_);
    // The permissions are narrowed before the refresh token is written. QSaveFile replaces the old
    // file at commit(), so a failure before that leaves the earlier one in place, and the sign-in
    // goes on in memory.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        logLine(QStringLiteral("[Auth] the sign-in could not be kept for the next start"));
        return;
    }
    QFile::setPermissions(stateFile_, ownerOnly);
}

}  // namespace cloud
