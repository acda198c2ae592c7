#pragma once

#include "cloud/value/error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <optional>

// Plain HTTP requests and answers between devices and the cloud's services (sign-in, file
// storage, function endpoints), whether they travel over the network or stay in-process.
namespace cloud::web {

struct Request {
    QByteArray method = "POST";
    QString path;  // "/functions/staffLogin", "/storage/o/<encoded>"
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QString remoteAddress;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The token of "Authorization: Bearer <token>", or the empty text.
    QString bearerToken() const;
    // The body as a JSON object; none when it is not one.
    std::optional<QJsonObject> jsonBody() const;
    static Request postJson(const QString &path, const QJsonObject &body);
};

struct Response {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;

    static Response json(int status, const QJsonObject &body);
    // {"error": {"code": "<code>", "message": "<message>"}} under the status of the code.
    static Response error(const Error &error);
    static Response error(int status, const QString &code, const QString &message);
    std::optional<QJsonObject> jsonBody() const;
};

using Handler = std::function<QCoro::Task<Response>(Request)>;

// The HTTP status a cloud error travels under.
int statusOf(ErrorCode code);
// The error an answer carries ({"error": {"code", "message"}}), for an answer that is not
// 200; an unknown code reads by its status.
Error errorOf(const Response &response);

}  // namespace cloud::web
