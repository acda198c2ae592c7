/*
 * Signs JSON payloads into compact tokens and reads them back. sign joins the encoded header and
 * payload with a dot and appends the HMAC over that exact text. open recomputes the HMAC over the
 * received text and decodes the payload only after it matches, while peek goes straight to the
 * decoding.
 */
#include "cloud/auth/token_signer.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace cloud::auth {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray header() {
    static const QByteArray h = QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})").toBase64(kBase64Url);
    return h;
}

// A single character outside the base64url alphabet makes the whole part fail instead of being
// skipped.
std::optional<QByteArray> decodePart(const QByteArray &part) {
    auto decoded = QByteArray::fromBase64Encoding(part, kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

// Valid JSON that is not an object, such as an array, also gives none.
std::optional<QJsonObject> payloadOf(const QByteArray &part) {
    auto bytes = decodePart(part);
    if (!bytes) return std::nullopt;
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

}  // namespace

// Differences gather in diff with no early exit. Only the length can end it early, and two empty
// strings are equal.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

TokenSigner::TokenSigner(QByteArray secret) : secret_(std::move(secret)) {}

QByteArray TokenSigner::signature(const QByteArray &signingInput) const {
    return QMessageAuthenticationCode::hash(signingInput, secret_, QCryptographicHash::Sha256).toBase64(kBase64Url);
}

QString TokenSigner::sign(const QJsonObject &payload) const {
    const QByteArray input =
        header() + '.' + QJsonDocument(payload).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    return QString::fromLatin1(input + '.' + signature(input));
}

std::optional<QJsonObject> TokenSigner::open(const QString &token) const {
    const QByteArray bytes = token.toLatin1();
    const auto parts = bytes.split('.');
    if (parts.size() != 3 || token.size() != bytes.size()) return std::nullopt;
    // The header must match byte for byte, so the token cannot choose its own algorithm.
    if (parts[0] != header()) return std::nullopt;
    const QByteArray input = parts[0] + '.' + parts[1];
    // Both sides are base64url text: 32 hash bytes make 43 characters.
    if (!constantTimeEquals(signature(input), parts[2])) return std::nullopt;
    return payloadOf(parts[1]);
}

std::optional<QJsonObject> TokenSigner::peek(const QString &token) {
    const auto parts = token.toLatin1().split('.');
    if (parts.size() != 3) return std::nullopt;
    return payloadOf(parts[1]);
}

}  // namespace cloud::auth
