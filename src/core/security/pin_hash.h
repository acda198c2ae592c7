#pragma once

#include <QString>

// PIN hashes in two forms: the short form this application writes and the salted,
// iterated form ("p2$<iterations>$<salt hex>$<hash hex>") the server writes.
// Nothing here throws: a malformed stored hash simply fails verification.
class PinHash {
public:
    // The short hash of `pin` as given (callers trim first).
    static QString hashLegacy(const QString &pin);
    // Exactly eight lower-case hexadecimal digits.
    static bool isLegacy(const QString &hash);
    static bool verify(const QString &pin, const QString &storedHash);
    // A salted hash asking for more iterations than this is unreadable: checking it would
    // hold whoever checks it for minutes.
    static constexpr int kMaxIterations = 600'000;

    // The pepper of the short hash is deployment configuration shared by every device
    // and the server; it defaults to the value stored hashes were made with.
    static QString pepper();
    static void setPepper(const QString &pepper);
    static QString defaultPepper();
};
