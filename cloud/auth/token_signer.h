#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace cloud::auth {

// Compact signed tokens "<header>.<payload>.<signature>" (base64url, HMAC-SHA256 over the
// first two parts). The secret never leaves this object.
class TokenSigner {
public:
    explicit TokenSigner(QByteArray secret);

    QString sign(const QJsonObject &payload) const;
    // The payload of a token signed with this secret; none for anything else (another
    // secret, another algorithm, a changed byte, malformed text).
    std::optional<QJsonObject> open(const QString &token) const;

    // The payload of a token without checking it (the device reads its own token's claims).
    static std::optional<QJsonObject> peek(const QString &token);

private:
    QByteArray signature(const QByteArray &signingInput) const;
    QByteArray secret_;
};

// Equal byte strings, compared in time that does not depend on where they differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

}  // namespace cloud::auth
