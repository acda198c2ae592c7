/*
 * Mints and checks signed tokens of two kinds, identity and custom, which differ in their "typ"
 * field and lifetime. Both public mint methods go through mint and both readers through openKind,
 * so a token of one kind is refused where the other is expected. Nothing is stored per token here:
 * validity rests on the signer, the payload and the clock.
 */
#include "cloud/auth/identity_tokens.h"

#include "cloud/auth/auth_failure.h"
#include "cloud/value/error.h"
#include "core/utils/clock.h"

#include <QJsonObject>

namespace cloud::auth {

namespace {
qint64 nowSeconds() {
    return Clock::instance().nowMicros() / 1'000'000;
}
}  // namespace

IdentityTokens::IdentityTokens(QByteArray secret, TokenLifetimes lifetimes)
    : signer_(std::move(secret)), lifetimes_(lifetimes) {}

QString IdentityTokens::mint(const QString &kind, const QString &uid, const QVariantMap &claims, int seconds) const {
    // The clock is read once, so "iat" and "exp" lie exactly the lifetime apart: with 3600
    // seconds, a token minted at 1000 gets "exp" 4600.
    const qint64 now = nowSeconds();
    QJsonObject payload{{QStringLiteral("typ"), kind},
                        {QStringLiteral("sub"), uid},
                        {QStringLiteral("iat"), now},
                        {QStringLiteral("exp"), now + seconds},
                        {QStringLiteral("claims"), QJsonObject::fromVariantMap(claims)}};
    return signer_.sign(payload);
}

QString IdentityTokens::mintIdToken(const QString &uid, const QVariantMap &claims) const {
    return mint(QStringLiteral("id"), uid, claims, lifetimes_.idTokenSeconds);
}

QString IdentityTokens::mintCustomToken(const QString &uid, const QVariantMap &claims) const {
    return mint(QStringLiteral("custom"), uid, claims, lifetimes_.customTokenSeconds);
}

std::optional<QJsonObject> IdentityTokens::openKind(const QString &token, const QString &kind) const {
    auto payload = signer_.open(token);
    if (!payload) return std::nullopt;
    if (payload->value(QStringLiteral("typ")).toString() != kind) return std::nullopt;
    if (payload->value(QStringLiteral("sub")).toString().isEmpty()) return std::nullopt;
    // A token with "exp" 4600 still opens at 4599 and is refused at 4600. A missing or non-number
    // "exp" is refused too.
    const QJsonValue exp = payload->value(QStringLiteral("exp"));
    if (!exp.isDouble() || qint64(exp.toDouble()) <= nowSeconds()) return std::nullopt;
    return payload;
}

Caller IdentityTokens::verifyIdToken(const QString &idToken) const {
    auto payload = openKind(idToken, QStringLiteral("id"));
    if (!payload) throw Error(ErrorCode::Unauthenticated, QStringLiteral("the identity token is invalid or expired"));
    // Missing claims become an empty map. The last field is false where
    // server_docs::serverCaller() has true, so a device's token does not yield the privileged
    // caller.
    return Caller{payload->value(QStringLiteral("sub")).toString(),
                  payload->value(QStringLiteral("claims")).toObject().toVariantMap(), false};
}

CustomTokenIdentity IdentityTokens::openCustomToken(const QString &token) const {
    auto payload = openKind(token, QStringLiteral("custom"));
    if (!payload)
        throw AuthFailure(codes::invalidCustomToken, QStringLiteral("the custom token is invalid or expired"));
    return {payload->value(QStringLiteral("sub")).toString(),
            payload->value(QStringLiteral("claims")).toObject().toVariantMap()};
}

}  // namespace cloud::auth
