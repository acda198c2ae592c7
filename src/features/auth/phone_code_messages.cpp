/*
 * Turns the error codes of a phone sign-in into text for the owner and works out how long a new
 * code request must wait. The functions keep no state, so each result depends on the arguments
 * alone. Codes are compared exactly, and an unlisted one falls through to a general text.
 */
#include "features/auth/phone_code_messages.h"

namespace phone_code {

QString verificationFailedMessage(const QString &code, const QString &message) {
    if (code == QLatin1String("too-many-requests"))
        return QStringLiteral(
            "Too many OTP requests. Firebase has temporarily blocked this number.\n\nWait 15-60 minutes, or use a "
            "different phone number. For testing, ask admin to add your number as a test number in Firebase Console.");
    if (code == QLatin1String("invalid-phone-number"))
        return QStringLiteral("Invalid phone number. Check the number and country code.");
    if (code == QLatin1String("network-request-failed")) return QStringLiteral("No internet. Check your connection.");
    if (code == QLatin1String("app-not-authorized")) return QStringLiteral("App not authorized. Contact support.");
    if (code == QLatin1String("quota-exceeded")) return QStringLiteral("SMS quota exceeded. Try again tomorrow.");
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the code stays
    // as it is.
    return QStringLiteral("%1: %2").arg(code, message);
}

QString codeCheckMessage(const QString &code, const QString &message) {
    if (code == QLatin1String("invalid-verification-code")) return QStringLiteral("Invalid OTP. Try again.");
    if (code == QLatin1String("session-expired")) return QStringLiteral("OTP expired. Resend OTP.");
    // An unlisted code is dropped here and the cloud's own message stands alone.
    return message.isEmpty() ? QStringLiteral("Verification failed") : message;
}

QString waitMessage(qint64 seconds) {
    return QStringLiteral("Please wait %1 seconds before requesting OTP again.").arg(seconds);
}

qint64 cooldownRemaining(qint64 sentAtMs, qint64 nowMs) {
    const qint64 elapsed = (nowMs - sentAtMs) / 1000;  // C++ division truncates toward zero
    // With 1,999 ms gone, elapsed is 1 and 59 seconds remain; at 59,999 ms it is still 1, and at
    // 60,000 ms it reaches 0.
    const qint64 remaining = kCooldownSeconds - elapsed;
    return remaining > 0 ? remaining : 0;
}

}  // namespace phone_code
