/*
 * Gives each failure kind its text name and builds the Error that carries it, with a message and
 * an optional wait hint.
 */
#include "cloud/value/error.h"

#include <algorithm>

namespace cloud {

// The switch has no default, so a compiler can warn when a new enumerator lacks a name; the last
// return covers a number cast to the enum that matches none.
QString errorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::PermissionDenied:
            return QStringLiteral("permission-denied");
        case ErrorCode::Unavailable:
            return QStringLiteral("unavailable");
        case ErrorCode::DeadlineExceeded:
            return QStringLiteral("deadline-exceeded");
        case ErrorCode::Unauthenticated:
            return QStringLiteral("unauthenticated");
        case ErrorCode::NotFound:
            return QStringLiteral("not-found");
        case ErrorCode::AlreadyExists:
            return QStringLiteral("already-exists");
        case ErrorCode::InvalidArgument:
            return QStringLiteral("invalid-argument");
        case ErrorCode::FailedPrecondition:
            return QStringLiteral("failed-precondition");
        case ErrorCode::Aborted:
            return QStringLiteral("aborted");
        case ErrorCode::ResourceExhausted:
            return QStringLiteral("resource-exhausted");
        case ErrorCode::Internal:
            return QStringLiteral("internal");
    }
    return QStringLiteral("internal");
}

// what_ is built by toString(), which reads code_ and message_, so those two must stay declared
// before it in the class. Keeping the text as a member lets the noexcept what() return a pointer
// that lives as long as the Error. A negative wait becomes 0, meaning no hint.
Error::Error(ErrorCode code, QString message, int retryAfterMs)
    : code_(code), message_(std::move(message)), retryAfterMs_(std::max(0, retryAfterMs)), what_(toString().toStdString()) {}

QString Error::toString() const {
    return errorCodeName(code_) + QStringLiteral(": ") + message_;
}

}  // namespace cloud
