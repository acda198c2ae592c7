/*
 * Callables go through the transport and JSON posts go through the web link under /functions/, one
 * request for each call. Both post forms hand back status and body without judging the status, so
 * the caller must check it.
 */
#include "cloud/client/services/functions_client.h"

#include "core/utils/async.h"

namespace cloud {

QCoro::Task<QVariantMap> FunctionsClient::call(QString name, QVariantMap data, std::optional<qint64> timeoutMs) {
    // The name is copied here rather than moved because the time-out error below still quotes it.
    auto calling = transport_->callFunction(name, data);
    QVariant answer;
    if (timeoutMs) {
        auto bounded = async::withTimeout(std::move(calling), *timeoutMs);
        auto got = co_await bounded;
        if (!got) throw Error(ErrorCode::DeadlineExceeded, QStringLiteral("%1 did not answer in time").arg(name));
        answer = *got;
    } else {
        answer = co_await calling;
    }
    // An answer that is no map, such as the number 5, becomes an empty map, so callers cannot tell
    // it from a real empty one.
    co_return answer.toMap();
}

QCoro::Task<EndpointAnswer> FunctionsClient::post(QString name, QJsonObject body, qint64 timeoutMs) {
    auto sending = web_->send(web::Request::postJson(QStringLiteral("/functions/") + name, body), timeoutMs);
    const web::Response response = co_await sending;
    co_return EndpointAnswer{response.status, response.jsonBody()};
}

// QJsonObject sorts its keys, so a caller that needs its own order passes finished bytes, which go
// out unchanged.
QCoro::Task<EndpointAnswer> FunctionsClient::post(QString name, QByteArray jsonBody, QString idToken,
                                                  qint64 timeoutMs) {
    web::Request request;
    request.path = QStringLiteral("/functions/") + name;
    request.headers.insert("content-type", "application/json");
    // The owner's token never crosses the network in clear text.
    if (!idToken.isEmpty() && web_->carriesIdentity())
        request.headers.insert("authorization", "Bearer " + idToken.toLatin1());
    request.body = std::move(jsonBody);
    auto sending = web_->send(std::move(request), timeoutMs);
    const web::Response response = co_await sending;
    co_return EndpointAnswer{response.status, response.jsonBody()};
}

}  // namespace cloud
