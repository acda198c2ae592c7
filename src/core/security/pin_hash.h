#pragma once

#include <QString>

#include <functional>
#include <optional>

// PIN hashes in two forms: the older short form and the salted, iterated form
// ("p2$<iterations>$<salt hex>$<hash hex>", PBKDF2 with SHA-256) new PINs are stored in.
// Nothing here throws: a malformed stored hash simply fails verification.
class PinHash {
public:
    // The short hash of `pin` as given (callers trim first).
    static QString hashLegacy(const QString &pin);
    // Exactly eight lower-case hexadecimal digits.
    static bool isLegacy(const QString &hash);
    static bool verify(const QString &pin, const QString &storedHash);
    // As verify(), but gives up (nullopt) as soon as `stop` answers true; it is asked before
    // each hash and every few thousand iterations within one.
    static std::optional<bool> verifyUnless(const QString &pin, const QString &storedHash,
                                            const std::function<bool()> &stop);
    // A salted hash asking for more iterations than this is unreadable: checking it would
    // hold whoever checks it for minutes.
    static constexpr int kMaxIterations = 600'000;
    // The hash and salt of a stored salted hash are at most this long; the iterations times the
    // blocks of the hash (32 bytes each) are within kMaxIterations.
    static constexpr int kMaxHashBytes = 64;
    static constexpr int kMaxSaltBytes = 64;

    // Enough work that a stolen hash does not give a PIN back in milliseconds, little enough that
    // a check on the till (on the UI thread) or in the server function stays short (some 40 ms).
    static constexpr int kSaltedIterations = 20'000;
    // The salted form of `pin` as given, with a fresh random salt.
    static QString hashSalted(const QString &pin, int iterations = kSaltedIterations);

    // The pepper of the short hash is deployment configuration shared by every device
    // and the server; it defaults to the value stored hashes were made with.
    static QString pepper();
    static void setPepper(const QString &pepper);
    static QString defaultPepper();
};
