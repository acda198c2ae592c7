#pragma once

#include "cloud/auth/accounts.h"
#include "cloud/auth/identity_tokens.h"
#include "cloud/auth/phone_verification.h"
#include "cloud/auth/refresh_tokens.h"

#include <QCoroTask>

#include <memory>

namespace cloud::auth {

// What a device gets when it signs in or refreshes.
struct SignInResult {
    QString uid;
    QString phoneNumber;
    QString idToken;
    QString refreshToken;
    qint64 expiresInSeconds = 0;
};

struct AuthSettings {
    QByteArray secret;
    TokenLifetimes lifetimes;
    PhoneVerificationSettings phone;
};

// Accounts and sign-in: phone codes, custom tokens, refresh and claims. Failures throw
// AuthFailure (a refused step) or cloud::Error.
class AuthService {
public:
    AuthService(engine::Engine &engine, std::shared_ptr<SmsSender> sender, AuthSettings settings);

    QCoro::Task<CodeSent> sendCode(QString phoneNumber, QString address, std::optional<qint64> resendToken);
    SignInResult signInWithPhoneCode(const QString &verificationId, const QString &code);
    SignInResult signInWithCustomToken(const QString &customToken);
    // A new identity token carrying the account's claims as they are now.
    SignInResult refresh(const QString &refreshToken);
    void signOut(const QString &refreshToken);

    QString mintCustomToken(const QString &uid, const QVariantMap &claims) const;
    // Sets claims on an account (an invalid QVariant removes its key); they reach the
    // device's next identity token.
    Account setClaims(const QString &uid, const QVariantMap &claims);
    // Removes the account and every refresh token of it.
    void deleteAccount(const QString &uid);

    const IdentityTokens &tokens() const { return tokens_; }
    AccountStore &accounts() { return accounts_; }

private:
    SignInResult tokensFor(const Account &account, QString refreshToken);

    engine::Engine &engine_;
    IdentityTokens tokens_;
    AccountStore accounts_;
    RefreshTokens refreshTokens_;
    PhoneVerification phone_;
};

}  // namespace cloud::auth
