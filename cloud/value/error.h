#pragma once

#include <QString>

#include <exception>
#include <string>

namespace cloud {

// The failure kinds every cloud call reports; the application matches on these.
enum class ErrorCode {
    PermissionDenied,
    Unavailable,
    DeadlineExceeded,
    Unauthenticated,
    NotFound,
    AlreadyExists,
    InvalidArgument,
    FailedPrecondition,
    Aborted,
    ResourceExhausted,  // a bound of the restaurant's own is reached (its file storage)
    Internal,
};

// "permission-denied", "unavailable", ...
QString errorCodeName(ErrorCode code);

// Thrown by every cloud operation that fails; what() reads "<code>: <message>".
class Error : public std::exception {
public:
    // `retryAfterMs`: for a refusal that passes (unavailable), how long the caller should wait
    // before it sends the request again (0: no hint).
    Error(ErrorCode code, QString message, int retryAfterMs = 0);

    ErrorCode code() const { return code_; }
    const QString &message() const { return message_; }
    int retryAfterMs() const { return retryAfterMs_; }
    QString toString() const;
    const char *what() const noexcept override { return what_.c_str(); }

private:
    ErrorCode code_;
    QString message_;
    int retryAfterMs_ = 0;
    std::string what_;
};

}  // namespace cloud
