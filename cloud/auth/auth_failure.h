#pragma once

#include <QString>

#include <exception>
#include <string>

namespace cloud::auth {

// The codes a refused sign-in step carries; the device words its message by them.
namespace codes {
inline const QString invalidPhoneNumber = QStringLiteral("invalid-phone-number");
inline const QString tooManyRequests = QStringLiteral("too-many-requests");
inline const QString invalidVerificationCode = QStringLiteral("invalid-verification-code");
inline const QString sessionExpired = QStringLiteral("session-expired");
inline const QString invalidCustomToken = QStringLiteral("invalid-custom-token");
inline const QString userTokenExpired = QStringLiteral("user-token-expired");
inline const QString invalidArgument = QStringLiteral("invalid-argument");
inline const QString networkRequestFailed = QStringLiteral("network-request-failed");
inline const QString internalError = QStringLiteral("internal-error");
}  // namespace codes

// A refused sign-in step: a code from `codes` and a message for the log or the user.
class AuthFailure : public std::exception {
public:
    AuthFailure(QString code, QString message)
        : code_(std::move(code)),
          message_(std::move(message)),
          what_((code_ + QStringLiteral(": ") + message_).toStdString()) {}
    const QString &code() const { return code_; }
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return what_.c_str(); }

private:
    QString code_;
    QString message_;
    std::string what_;
};

}  // namespace cloud::auth
