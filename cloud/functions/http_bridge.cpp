/*
 * Carries a request from Qt's HTTP server to a handler coroutine and writes its response back.
 * serveHttp copies the request into a plain value and starts a coroutine that nobody waits for;
 * answer awaits the handler, turns a standard exception into an error response and writes the
 * result.
 */
#include "cloud/functions/http_bridge.h"

#include "core/utils/log.h"

#include <memory>

namespace cloud::functions {

namespace {

QByteArray methodName(QHttpServerRequest::Method m) {
    switch (m) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        default:
            return "OTHER";
    }
}

// The parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once the handler suspends and serveHttp has returned.
QCoro::Task<void> answer(web::Handler handler, web::Request request, std::shared_ptr<QHttpServerResponder> responder) {
    web::Response response;
    try {
        auto running = handler(std::move(request));
        response = co_await running;
    } catch (const std::exception &e) {
        // The details go to the log only; the client gets a general text.
        logLine(QStringLiteral("[Functions] HTTP request failed: %1").arg(QString::fromUtf8(e.what())));
        response = web::Response::error(Error(ErrorCode::Internal, QStringLiteral("the request failed")));
    }
    responder->write(
        response.body,
        {{"Content-Type", response.contentType}, {"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}},
        QHttpServerResponder::StatusCode(response.status));
}

}  // namespace

web::Request requestOf(const QHttpServerRequest &request) {
    web::Request r;
    r.method = methodName(request.method());
    // The path stays percent-encoded, so a "%2F" inside a segment isn't mistaken for a separator.
    r.path = request.url().path(QUrl::FullyEncoded);
    r.query = request.query();
    for (const auto &[name, value] : request.headers()) r.headers.insert(name.toLower(), value);
    r.body = request.body();
    r.remoteAddress = request.remoteAddress().toString();
    return r;
}

void serveHttp(const web::Handler &handler, const QHttpServerRequest &request, QHttpServerResponder responder) {
    auto kept = std::make_shared<QHttpServerResponder>(std::move(responder));
    // The lambda captures nothing and gets all it needs as arguments: captures would die with the
    // temporary lambda at the end of this statement, while the coroutine may still be suspended.
    [](web::Handler h, web::Request r, std::shared_ptr<QHttpServerResponder> k) -> QCoro::Task<void> {
        try {
            auto running = answer(std::move(h), std::move(r), std::move(k));
            co_await running;
        } catch (...) {
            // No caller awaits this task, so an exception that gets this far is logged here or
            // nobody learns of it.
            logLine(QStringLiteral("[Functions] an HTTP answer could not be written"));
        }
    }(handler, requestOf(request), kept);
}

}  // namespace cloud::functions
