/*
 * Two ways to carry one request to the cloud: a direct call of the handler in this process, or
 * HTTP through Qt's network access manager. Both turn a missing answer into the same cloud errors,
 * so callers need not know which link they have.
 */
#include "cloud/client/services/web_link.h"

#include "core/utils/async.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkReply>

namespace cloud {

namespace {

Error timedOut() {
    return Error(ErrorCode::DeadlineExceeded, QStringLiteral("the cloud did not answer in time"));
}

}  // namespace

QCoro::Task<web::Response> InProcessWebLink::send(web::Request request, qint64 timeoutMs) {
    if (!online_) throw Error(ErrorCode::Unavailable, QStringLiteral("the device is offline"));
    // Replaces whatever address the caller put in the request.
    request.remoteAddress = address_;
    auto answer = async::withTimeout(handler_(std::move(request)), timeoutMs);
    auto response = co_await answer;
    if (!response) throw timedOut();
    co_return std::move(*response);
}

QCoro::Task<web::Response> HttpWebLink::send(web::Request request, qint64 timeoutMs) {
    QUrl url = base_;
    // The request path is already percent-encoded; tolerant mode keeps "a%2Fb" as it is, where the
    // default mode would turn it into "a%252Fb".
    url.setPath(base_.path(QUrl::FullyEncoded) + request.path, QUrl::TolerantMode);
    url.setQuery(request.query);
    QNetworkRequest r(url);
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it) r.setRawHeader(it.key(), it.value());
    // Qt counts time without progress, so a slow but steady transfer may last longer.
    r.setTransferTimeout(int(timeoutMs));
    QNetworkReply *reply = nullptr;
    if (request.method == "GET")
        reply = network_.get(r);
    else if (request.method == "DELETE")
        reply = network_.deleteResource(r);
    else
        reply = network_.sendCustomRequest(r, request.method, request.body);
    std::unique_ptr<QNetworkReply> owned(reply);
    co_await qCoro(reply).waitForFinished();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 404 has a status and is returned below; no status means no HTTP answer came.
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            throw timedOut();
        throw Error(ErrorCode::Unavailable, reply->errorString());
    }
    co_return web::Response{status.toInt(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                            reply->readAll()};
}

}  // namespace cloud

namespace cloud {

bool HttpWebLink::carriesIdentity() const {
    if (base_.scheme() == QLatin1String("https")) return true;
    const QString host = base_.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

}  // namespace cloud
