#pragma once

#include "cloud/client/services/web_link.h"
#include "cloud/client/transport.h"

#include <QJsonObject>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace cloud {

// An answer of a JSON endpoint: its status and its body when that is a JSON object.
struct EndpointAnswer {
    int status = 0;
    std::optional<QJsonObject> body;
};

// Server functions as the device calls them: callables (a map in, a map out, with the
// signed-in user's identity that the link carries) and plain JSON POST endpoints.
class FunctionsClient {
public:
    FunctionsClient(std::shared_ptr<Transport> transport, std::shared_ptr<WebLink> web)
        : transport_(std::move(transport)), web_(std::move(web)) {}

    // The answer's data as a map (empty when it is none). Fails with cloud::Error: the
    // server's code and message, unavailable offline, deadline-exceeded after `timeoutMs`.
    QCoro::Task<QVariantMap> call(QString name, QVariantMap data = {}, std::optional<qint64> timeoutMs = std::nullopt);
    // POSTs `body` to the endpoint `name` ("staffLogin"). Fails with cloud::Error
    // unavailable or deadline-exceeded; any status is an answer.
    QCoro::Task<EndpointAnswer> post(QString name, QJsonObject body, qint64 timeoutMs);
    // The same with a body already encoded (its keys in the caller's order) and, when not
    // empty, the caller's identity token as "Authorization: Bearer <token>" (left out over a
    // link that may not carry it: plain http to another machine).
    QCoro::Task<EndpointAnswer> post(QString name, QByteArray jsonBody, QString idToken, qint64 timeoutMs);

private:
    std::shared_ptr<Transport> transport_;
    std::shared_ptr<WebLink> web_;
};

}  // namespace cloud
