#pragma once

#include "cloud/client/services/web_link.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace cloud {

struct AuthUser {
    QString uid;
    QString phoneNumber;  // empty for accounts signed in by a custom token
    bool operator==(const AuthUser &) const = default;
};

// A typed or read code for a verification.
struct PhoneCredential {
    QString verificationId;
    QString smsCode;
};

// The answers of a phone verification; each runs later on the event loop. Where no code is
// read from the phone's messages (a desktop), "completed" never comes and the time-out does.
struct PhoneVerificationHandlers {
    std::function<void(const QString &verificationId, std::optional<qint64> resendToken)> codeSent;
    std::function<void(const QString &verificationId)> codeAutoRetrievalTimeout;
    std::function<void(const QString &code, const QString &message)> verificationFailed;
    std::function<void(const PhoneCredential &credential)> verificationCompleted;
};

// The device's sign-in: phone codes and custom tokens are exchanged for an identity token
// (short-lived, refreshed when needed) and a refresh token, which is kept in `stateFile`
// (readable by this user only, never logged) so that the user stays signed in across
// restarts. Sign-in state and token changes are observable; every call and callback runs on
// the event loop. Failures of sign-in calls throw auth::AuthFailure with its code
// ("invalid-verification-code", "session-expired", "network-request-failed", ...).
class AuthClient : public std::enable_shared_from_this<AuthClient> {
public:
    // Tokens are renewed this long before they run out.
    static constexpr qint64 kRefreshMarginMs = 60'000;
    static constexpr qint64 kRequestTimeoutMs = 20'000;

    // Reads the stored sign-in at once (a stored user counts as signed in, also offline) and
    // checks it with the cloud in the background: a refused refresh token signs out.
    static std::shared_ptr<AuthClient> create(std::shared_ptr<WebLink> link, QString stateFile);
    ~AuthClient();

    std::optional<AuthUser> currentUser() const { return user_; }

    // Called with the current state soon after adding, then on every sign-in and sign-out.
    qint64 addAuthStateListener(std::function<void(const std::optional<AuthUser> &)> listener);
    // Called with every new identity token ("" after sign-out), first with the current one.
    qint64 addIdTokenListener(std::function<void(const QString &idToken)> listener);
    void removeListener(qint64 id);

    // Asks the cloud to send a code; the answers arrive through `handlers`.
    void verifyPhoneNumber(const QString &phoneNumber, qint64 autoRetrievalTimeoutMs, std::optional<qint64> resendToken,
                           PhoneVerificationHandlers handlers);
    QCoro::Task<AuthUser> signInWithPhoneCredential(PhoneCredential credential);
    QCoro::Task<AuthUser> signInWithCustomToken(QString customToken);
    QCoro::Task<void> signOut();

    // The identity token, renewed when it runs out soon or when forced (claims the server
    // has just set then take effect). Fails with AuthFailure when signed out or refused.
    QCoro::Task<QString> getIdToken(bool forceRefresh = false);
    QCoro::Task<QVariantMap> getIdTokenClaims(bool forceRefresh = false);

private:
    struct Listener {
        std::function<void(const std::optional<AuthUser> &)> onState;
        std::function<void(const QString &)> onToken;
    };

    AuthClient(std::shared_ptr<WebLink> link, QString stateFile);
    void restore();
    QCoro::Task<void> checkStored();
    QCoro::Task<QJsonObject> post(QString path, QJsonObject body);
    QCoro::Task<AuthUser> acceptSignIn(QJsonObject answer);
    QCoro::Task<void> refreshNow();
    void adopt(const QJsonObject &answer);
    void signOutLocally();
    void persist() const;
    void announceState();
    void announceToken();
    void later(std::function<void()> fn) const;

    std::shared_ptr<WebLink> link_;
    QString stateFile_;
    std::optional<AuthUser> user_;
    QString idToken_;
    qint64 idTokenExpiresAtMs_ = 0;
    QString refreshToken_;
    std::map<qint64, Listener> listeners_;
    qint64 nextListener_ = 1;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace cloud
