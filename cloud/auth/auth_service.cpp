/*
 * Runs the sign-in steps by joining the phone check, the account store, the refresh tokens and the
 * token minting. Each sign-in first proves an identity, then finds or makes its account, and last
 * issues a refresh token beside an identity token carrying the account's claims. Refreshing reads
 * the account again, so changes to stored claims reach the next identity token.
 */
#include "cloud/auth/auth_service.h"

#include "cloud/auth/auth_failure.h"
#include "cloud/engine/staff_standing.h"
#include "core/utils/log.h"

namespace cloud::auth {

namespace {

// The uid becomes one segment of a document path, hence no slash and no empty text; 128 characters
// still pass, 129 do not.
bool usableUid(const QString &uid) {
    return !uid.isEmpty() && uid.size() <= 128 && !uid.contains(QLatin1Char('/'));
}

}  // namespace

// The account store keeps a reference to the engine, so the engine must outlive this service.
AuthService::AuthService(engine::Engine &engine, std::shared_ptr<SmsSender> sender, AuthSettings settings)
    : engine_(engine),
      tokens_(settings.secret, settings.lifetimes),
      accounts_(engine),
      refreshTokens_(engine),
      phone_(engine, std::move(sender), settings.phone) {}

QCoro::Task<CodeSent> AuthService::sendCode(QString phoneNumber, QString address, std::optional<qint64> resendToken) {
    return phone_.sendCode(std::move(phoneNumber), std::move(address), resendToken);
}

SignInResult AuthService::tokensFor(const Account &account, QString refreshToken) {
    return SignInResult{account.uid, account.phoneNumber, tokens_.mintIdToken(account.uid, account.claims),
                        std::move(refreshToken), tokens_.lifetimes().idTokenSeconds};
}

SignInResult AuthService::signInWithPhoneCode(const QString &verificationId, const QString &code) {
    // The code is checked before any account is touched; a failure thrown here leaves no new
    // account and issues no refresh token.
    const QString phone = phone_.checkCode(verificationId, code);
    const Account account = accounts_.signInByPhone(phone);
    return tokensFor(account, refreshTokens_.issue(account.uid));
}

SignInResult AuthService::signInWithCustomToken(const QString &customToken) {
    const auto identity = tokens_.openCustomToken(customToken);
    if (!usableUid(identity.uid))
        throw AuthFailure(codes::invalidCustomToken, QStringLiteral("the custom token names no usable account"));
    const Account account = accounts_.signInByCustomToken(identity.uid, identity.claims);
    return tokensFor(account, refreshTokens_.issue(account.uid));
}

SignInResult AuthService::refresh(const QString &refreshToken) {
    const QString uid = refreshTokens_.redeem(refreshToken);
    auto account = accounts_.find(uid);
    if (!account) throw AuthFailure(codes::userTokenExpired, QStringLiteral("the account no longer exists"));
    // Staff access ends with the staff entry: a removed or deactivated member refreshes into
    // a token without the restaurant's claims.
    const QString restaurant = account->claims.value(QStringLiteral("restaurantUid")).toString();
    // An account whose restaurant is its own uid skips the staff check, as does one with no
    // restaurant claim. Uid "s1" with restaurantUid "u1" is checked; uid "u1" with "u1" is not.
    if (!restaurant.isEmpty() && restaurant != uid && !engine_.withStorage([&](const engine::Storage &storage) {
            return engine::StaffStanding(storage).stands(account->claims);
        })) {
        logLine(QStringLiteral("[Auth] staff entry of %1 is gone or inactive: its claims end").arg(uid));
        // The empty QVariants make mergeClaims delete these four keys and keep the others. Its
        // result replaces the account read above, so the token minted below already lacks them.
        account = accounts_.mergeClaims(uid, {{QStringLiteral("restaurantUid"), QVariant()},
                                              {QStringLiteral("businessId"), QVariant()},
                                              {QStringLiteral("staffId"), QVariant()},
                                              {QStringLiteral("role"), QVariant()}});
    }
    // The caller gets its own refresh token back; no new one is issued.
    return tokensFor(*account, refreshToken);
}

void AuthService::signOut(const QString &refreshToken) {
    refreshTokens_.revoke(refreshToken);
}

QString AuthService::mintCustomToken(const QString &uid, const QVariantMap &claims) const {
    return tokens_.mintCustomToken(uid, claims);
}

Account AuthService::setClaims(const QString &uid, const QVariantMap &claims) {
    return accounts_.mergeClaims(uid, claims);
}

void AuthService::deleteAccount(const QString &uid) {
    // Refresh tokens go first: if the second step fails, what remains is an account without them,
    // not tokens for an account that is gone.
    refreshTokens_.revokeAll(uid);
    accounts_.remove(uid);
}

}  // namespace cloud::auth
