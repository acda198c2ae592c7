/*
 * Reads and builds the JSON bodies of HTTP messages and carries cloud errors across them. An Error
 * goes out as a status from statusOf plus a body with its code name and message. errorOf turns
 * such an answer back into an Error, preferring the name in the body to the status. Requests and
 * responses share one body parser, which reports a malformed body as none instead of throwing.
 */
#include "cloud/functions/web.h"

#include <QJsonDocument>

namespace cloud::web {

namespace {

// An empty body, broken JSON and a valid top-level array such as [1] all give none, so callers
// cannot tell them apart.
std::optional<QJsonObject> objectOf(const QByteArray &bytes) {
    QJsonParseError error;
    const auto doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

}  // namespace

QString Request::bearerToken() const {
    // The outer trim runs first, so a bare "Bearer " shrinks to "Bearer", misses the prefix and
    // yields the empty text.
    const QByteArray value = header("authorization").trimmed();
    if (!value.startsWith("Bearer ")) return {};
    return QString::fromLatin1(value.mid(7).trimmed());
}

std::optional<QJsonObject> Request::jsonBody() const {
    return objectOf(body);
}

Request Request::postJson(const QString &path, const QJsonObject &body) {
    Request r;
    r.path = path;
    // The key must be in lower case, because header() lowers the name it looks up.
    r.headers.insert("content-type", "application/json");
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

Response Response::json(int status, const QJsonObject &body) {
    return Response{status, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

Response Response::error(int status, const QString &code, const QString &message) {
    return json(status, {{QStringLiteral("error"),
                          QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}});
}

Response Response::error(const Error &e) {
    return error(statusOf(e.code()), errorCodeName(e.code()), e.message());
}

std::optional<QJsonObject> Response::jsonBody() const {
    return objectOf(body);
}

int statusOf(ErrorCode code) {
    switch (code) {
        case ErrorCode::InvalidArgument:
            return 400;
        case ErrorCode::Unauthenticated:
            return 401;
        case ErrorCode::PermissionDenied:
            return 403;
        case ErrorCode::NotFound:
            return 404;
        case ErrorCode::AlreadyExists:
            return 409;
        case ErrorCode::FailedPrecondition:
            return 412;
        // Shares 409 with AlreadyExists, so only the name in the body can tell the two apart.
        case ErrorCode::Aborted:
            return 409;
        case ErrorCode::ResourceExhausted:
            return 429;
        case ErrorCode::Unavailable:
            return 503;
        case ErrorCode::DeadlineExceeded:
            return 504;
        case ErrorCode::Internal:
            return 500;
    }
    return 500;
}

Error errorOf(const Response &response) {
    const auto body = response.jsonBody();
    const QJsonObject error = body ? body->value(QStringLiteral("error")).toObject() : QJsonObject();
    const QString name = error.value(QStringLiteral("code")).toString();
    const QString message =
        error.value(QStringLiteral("message")).toString(QStringLiteral("HTTP status %1").arg(response.status));
    // The name is searched among the enum values from PermissionDenied to Internal; a code
    // declared outside that range would be read by its status.
    for (int c = int(ErrorCode::PermissionDenied); c <= int(ErrorCode::Internal); ++c)
        if (errorCodeName(ErrorCode(c)) == name) return Error(ErrorCode(c), message);
    switch (response.status) {
        case 400:
            return Error(ErrorCode::InvalidArgument, message);
        case 401:
            return Error(ErrorCode::Unauthenticated, message);
        case 403:
            return Error(ErrorCode::PermissionDenied, message);
        case 404:
            return Error(ErrorCode::NotFound, message);
        case 503:
            return Error(ErrorCode::Unavailable, message);
        // Also takes 409 without a known name, which becomes Internal with the message "HTTP
        // status 409" if the body has none.
        default:
            return Error(ErrorCode::Internal, message);
    }
}

}  // namespace cloud::web
