#pragma once

#include "cloud/auth/token_signer.h"
#include "cloud/model/protocol.h"

#include <QString>
#include <QVariantMap>

namespace cloud::auth {

struct TokenLifetimes {
    int idTokenSeconds = 3600;
    int customTokenSeconds = 600;
};

// Who a custom token names, with the claims it grants.
struct CustomTokenIdentity {
    QString uid;
    QVariantMap claims;
};

// Identity tokens (short-lived, carrying the account's claims) and custom tokens (minted by
// the server's functions, exchanged once by a device for identity and refresh tokens).
class IdentityTokens {
public:
    explicit IdentityTokens(QByteArray secret, TokenLifetimes lifetimes = {});

    QString mintIdToken(const QString &uid, const QVariantMap &claims) const;
    QString mintCustomToken(const QString &uid, const QVariantMap &claims) const;

    // The caller a device's identity token speaks for: the account's id and its claims
    // ("restaurantUid", "businessId", "staffId", "role", "superadmin"). Fails with cloud::Error
    // unauthenticated for a token that is forged, malformed, of another kind or expired.
    Caller verifyIdToken(const QString &idToken) const;
    // Fails with AuthFailure invalid-custom-token.
    CustomTokenIdentity openCustomToken(const QString &token) const;

    const TokenLifetimes &lifetimes() const { return lifetimes_; }

private:
    QString mint(const QString &kind, const QString &uid, const QVariantMap &claims, int seconds) const;
    // The payload of a valid, unexpired token of `kind`, or none.
    std::optional<QJsonObject> openKind(const QString &token, const QString &kind) const;

    TokenSigner signer_;
    TokenLifetimes lifetimes_;
};

}  // namespace cloud::auth
