/*
 * Issues, looks up and revokes refresh tokens, each stored as a document whose id is the token's
 * hash. A token presented later is hashed again to find its document, so no search is needed and
 * the plain text exists only in what issue returns. Revoking by account works the other way,
 * through a query on the stored uid.
 */
#include "cloud/auth/refresh_tokens.h"

#include "cloud/auth/auth_failure.h"
#include "cloud/auth/server_docs.h"
#include "cloud/value/field_value.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace cloud::auth {

namespace {

// The area and kind given here must match the collection path written out in revokeAll, or
// revokeAll would find nothing.
QString tokenPath(const QString &token) {
    const QByteArray hash = QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex();
    return server_docs::systemPath(QStringLiteral("auth"), QStringLiteral("refreshTokens"), QString::fromLatin1(hash));
}

}  // namespace

QString RefreshTokens::issue(const QString &uid) {
    QByteArray raw(32, Qt::Uninitialized);
    // Fills the 32 bytes as 8 random 32-bit words. As hex they are 64 characters, and with "rt."
    // the token is 67 long, the length redeem and revoke check.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), raw.size() / 4);
    const QString token = QStringLiteral("rt.") + QString::fromLatin1(raw.toHex());
    server_docs::commit(
        engine_,
        {server_docs::setWrite(tokenPath(token), {{QStringLiteral("uid"), uid},
                                                  {QStringLiteral("createdAt"), FieldValue::serverTimestamp()}})});
    return token;
}

// Redeeming only reads: the same token keeps working until it is revoked. A malformed token is
// turned away before any lookup, with the same failure as an unknown one.
QString RefreshTokens::redeem(const QString &token) const {
    if (!token.startsWith(QStringLiteral("rt.")) || token.size() != 67)
        throw AuthFailure(codes::userTokenExpired, QStringLiteral("the refresh token is not valid"));
    auto doc = server_docs::get(engine_, tokenPath(token));
    const QString uid = doc ? doc->data.value(QStringLiteral("uid")).toString() : QString();
    if (uid.isEmpty()) throw AuthFailure(codes::userTokenExpired, QStringLiteral("the refresh token is not valid"));
    return uid;
}

// A text of the wrong length cannot be a token from issue, so it is ignored without an error.
void RefreshTokens::revoke(const QString &token) {
    if (token.size() != 67) return;
    server_docs::commit(engine_, {server_docs::deleteWrite(tokenPath(token))});
}

void RefreshTokens::revokeAll(const QString &uid) {
    auto q = server_docs::collectionQuery(QStringLiteral("_system/auth/refreshTokens"));
    q.filters.push_back({FieldPath::parse(QStringLiteral("uid")), Op::Equal, uid});
    std::vector<Write> writes;
    for (const auto &doc : server_docs::query(engine_, q)) writes.push_back(server_docs::deleteWrite(doc.path));
    if (!writes.empty()) server_docs::commit(engine_, std::move(writes));
}

}  // namespace cloud::auth
