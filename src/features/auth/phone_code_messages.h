#pragma once

#include <QString>

// The owner's phone-code messages.
namespace phone_code {

inline constexpr int kCooldownSeconds = 60;
inline constexpr qint64 kAutoRetrievalTimeoutMs = 120'000;

// The message of a failed verification by the error code the cloud reports.
QString verificationFailedMessage(const QString &code, const QString &message);
// The message of a refused code check ("invalid-verification-code", "session-expired", ...).
QString codeCheckMessage(const QString &code, const QString &message);
QString waitMessage(qint64 seconds);
// Seconds still to wait: 60 minus the whole seconds since `sentAtMs`, never below 0.
qint64 cooldownRemaining(qint64 sentAtMs, qint64 nowMs);

}  // namespace phone_code
