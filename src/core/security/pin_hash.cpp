/*
 * Hashes PINs and checks them against stored hashes of two forms: eight lowercase hex digits from
 * hashLegacy, or "p2$iterations$salt$hash" from hashSalted. verifyUnless tells the forms apart by
 * their shape, computes the hash again and compares. The pepper enters only the legacy form, so
 * after setPepper earlier legacy hashes stop matching while salted ones are unaffected. A stored
 * text of neither form simply does not match.
 */
#include "core/security/pin_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <optional>

namespace {

// Starts as the default on first use; setPepper then replaces it for the whole process.
QString &pepperStorage() {
    static QString p = PinHash::defaultPepper();
    return p;
}

// Visits every character so the time does not tell where the first difference is.
bool constantTimeEquals(const QString &a, const QString &b) {
    // Unequal lengths end the comparison at once, and the loop relies on equal ones to index both
    // strings.
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= unsigned(a[i].unicode() ^ b[i].unicode());
    return diff == 0;
}

// How many iterations run between two questions whether to give up (some 2 ms).
constexpr int kIterationsBetweenChecks = 4096;

// Accepts one to `maxBytes` bytes of hex in either case. The length is tested before anything is
// decoded, so an overlong text costs nothing more.
std::optional<QByteArray> decodeHex(const QString &text, int maxBytes) {
    if (text.isEmpty() || text.size() % 2 != 0 || text.size() > 2 * qsizetype(maxBytes)) return std::nullopt;
    // QByteArray::fromHex skips characters that are not hex instead of failing, so they have to be
    // refused here.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex) return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

// nullopt once `stop` says so.
std::optional<QByteArray> pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations, int length,
                                       const std::function<bool()> &stop = {}) {
    QByteArray out;
    out.reserve(length);
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    // PBKDF2 counts its blocks from 1, and each yields 32 bytes. A length of 40 takes two blocks,
    // 64 bytes, which are cut to 40 at the end.
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray saltBlock = salt;
        // The block number follows the salt as four bytes, highest first, as PBKDF2 lays down.
        // Another order would give hashes that no other implementation matches.
        saltBlock.append(char((block >> 24) & 0xff)).append(char((block >> 16) & 0xff));
        saltBlock.append(char((block >> 8) & 0xff)).append(char(block & 0xff));
        mac.reset();
        mac.addData(saltBlock);
        QByteArray u = mac.result();
        QByteArray t = u;
        // Starts at 1 because the first round is already in `u` and `t`.
        for (int i = 1; i < iterations; ++i) {
            // The count starts again in each block, and with 4096 iterations or fewer `stop` is
            // not asked here at all.
            if (stop && i % kIterationsBetweenChecks == 0 && stop()) return std::nullopt;
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k) t[k] = char(t[k] ^ u[k]);
        }
        out.append(t);
    }
    out.truncate(length);
    return out;
}

}  // namespace

QString PinHash::defaultPepper() { return QStringLiteral("qorvant-plume-r4"); }
QString PinHash::pepper() { return pepperStorage(); }
void PinHash::setPepper(const QString &pepper) { pepperStorage() = pepper; }

QString PinHash::hashLegacy(const QString &pin) {
    const QString text = pepper() + QLatin1Char(':') + pin;
    quint64 h = 5381;
    // Code points as they stand: a pair of surrogates is one, a lone surrogate counts as itself
    // (toUcs4 would turn it into U+FFFD and give another hash than the other verifiers).
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // The remainder keeps h below 2^31, so the result fits in eight hex digits and the product
        // cannot overflow 64 bits. From 5381 a code point of 97 gives 5381 * 33 + 97 = 177670.
        h = (h * 33 + c) % 2147483648ULL;
    }
    return QString::number(h, 16).rightJustified(8, QLatin1Char('0'));
}

// Uppercase digits are refused, because hashLegacy writes lowercase and the comparison is by
// character.
bool PinHash::isLegacy(const QString &hash) {
    if (hash.size() != 8) return false;
    for (QChar c : hash) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f'))) return false;
    }
    return true;
}

QString PinHash::hashSalted(const QString &pin, int iterations) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    // Dereferencing is sound because without a `stop` pbkdf2Sha256 has no path that returns none.
    const QByteArray derived = *pbkdf2Sha256(pin.toUtf8(), salt, iterations, 32);
    return QStringLiteral("p2$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(derived.toHex()));
}

bool PinHash::verify(const QString &pin, const QString &storedHash) {
    return *verifyUnless(pin, storedHash, {});
}

// None means that `stop` ended the check and says nothing about the PIN; false covers a wrong PIN
// as well as a stored text that cannot be read.
std::optional<bool> PinHash::verifyUnless(const QString &pin, const QString &storedHash,
                                          const std::function<bool()> &stop) {
    if (stop && stop()) return std::nullopt;
    if (storedHash.isEmpty()) return false;
    if (isLegacy(storedHash)) return constantTimeEquals(hashLegacy(pin), storedHash);
    const QStringList parts = storedHash.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("p2")) return false;
    bool okIterations = false;
    const int iterations = parts[1].toInt(&okIterations);
    // The iteration count comes from the stored text, so it is bounded before any hashing starts.
    if (!okIterations || iterations <= 0 || iterations > kMaxIterations) return false;
    const auto salt = decodeHex(parts[2], kMaxSaltBytes);
    const auto expected = decodeHex(parts[3], kMaxHashBytes);
    if (!salt || !expected) return false;
    // Each 32-byte block of the hash costs the iterations again.
    const qint64 blocks = (expected->size() + 31) / 32;
    // A 64-byte hash makes two blocks, so it may use at most half of kMaxIterations. The 64-bit
    // type keeps the product from overflowing.
    if (blocks * iterations > kMaxIterations) return false;
    const auto derived = pbkdf2Sha256(pin.toUtf8(), *salt, iterations, int(expected->size()), stop);
    if (!derived) return std::nullopt;
    // Both sides are written as hex anew, so a hash stored in uppercase digits still matches.
    return constantTimeEquals(QString::fromLatin1(derived->toHex()), QString::fromLatin1(expected->toHex()));
}
