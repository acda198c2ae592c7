#pragma once

#include "cloud/auth/rate_limiter.h"
#include "cloud/auth/sms_sender.h"
#include "cloud/engine/engine.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace cloud::auth {

struct PhoneVerificationSettings {
    // Numbers with a fixed code: nothing is sent and the per-number limit does not apply.
    QMap<QString, QString> testNumbers;
    qint64 codeLifetimeMs = 5 * 60 * 1000;
    int maxWrongCodes = 5;
    int codesPerNumber = 5;
    int codesPerAddress = 20;
    qint64 limitWindowMs = 60 * 60 * 1000;
};

struct CodeSent {
    QString verificationId;
    qint64 resendToken = 0;
};

// Sign-in codes for phone numbers: a 6-digit code per verification, handed to the SMS
// sender, checked once. Verifications live as server documents
// "_system/auth/phoneVerifications/<id>" holding a hash of the code, never the code.
class PhoneVerification {
public:
    PhoneVerification(engine::Engine &engine, std::shared_ptr<SmsSender> sender,
                      PhoneVerificationSettings settings = {});

    // Sends a new code to `phoneNumber` ("+<country code><number>"), asked from `address`.
    // A resend token of an earlier verification of the same number renews that verification
    // (same id, new code). Fails with AuthFailure invalid-phone-number, too-many-requests, or
    // internal-error when the sender failed.
    QCoro::Task<CodeSent> sendCode(QString phoneNumber, QString address, std::optional<qint64> resendToken);
    // The verified phone number; the verification is spent. Fails with AuthFailure
    // invalid-verification-code or session-expired (unknown, expired, or too many wrong codes).
    QString checkCode(const QString &verificationId, const QString &code);

    static bool isPhoneNumber(const QString &text);

private:
    std::optional<RemoteDocument> resendable(const QString &phoneNumber, std::optional<qint64> resendToken) const;

    engine::Engine &engine_;
    std::shared_ptr<SmsSender> sender_;
    PhoneVerificationSettings settings_;
    RateLimiter perNumber_;
    RateLimiter perAddress_;
};

}  // namespace cloud::auth
