#pragma once

#include "cloud/engine/engine.h"
#include "cloud/server/token_verifier.h"
#include "cloud/wire/wire_protocol.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslConfiguration>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace cloud::server {

class ServerSession;

struct ServerOptions {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 0;  // 0: any free port
    std::optional<QSslConfiguration> tls;
    qint64 maxMessageBytes = wire::kMaxMessageBytes;
    // A device that reads its changes slower than this many bytes pile up is cut off; it
    // reconnects and starts afresh.
    qint64 maxPendingBytes = 64 * 1024 * 1024;
    // A connection that has not said hello by then is closed.
    int helloTimeoutMs = 10000;
    // Listeners one connection may hold at once.
    int maxListensPerConnection = 1000;
};

// Answers one HTTP request; the responder may be kept and answered later (async work).
using HttpHandler = std::function<void(const QHttpServerRequest &request, QHttpServerResponder responder)>;

// The engine served over WebSocket (TLS when configured) on one port, which also carries
// the HTTP routes that other services plug in (function endpoints, file downloads).
class CloudServer final : public QAbstractHttpServer {
public:
    CloudServer(std::shared_ptr<engine::Engine> engine, std::shared_ptr<const TokenVerifier> verifier,
                ServerOptions options = {});
    ~CloudServer() override;

    // Starts listening; fails with unavailable when the address cannot be taken.
    void start();
    // The port it listens on (after start).
    quint16 port() const { return port_; }
    // Ends every connection and stops listening.
    void stop();

    // Requests whose method matches and whose path starts with `pathPrefix` go to `handler`
    // (the longest matching prefix wins); others are answered 404.
    void addHttpRoute(QHttpServerRequest::Method method, const QString &pathPrefix, HttpHandler handler);

    void setTokenVerifier(std::shared_ptr<const TokenVerifier> verifier) { verifier_ = std::move(verifier); }
    const TokenVerifier &tokenVerifier() const { return *verifier_; }
    engine::Engine &engine() { return *engine_; }
    const ServerOptions &options() const { return options_; }
    std::size_t connectionCount() const { return sessions_.size(); }

    // Commits arriving together are applied as one group at the next turn of the event loop,
    // so the storage makes them durable in one step; each session hears of its own.
    void queueCommit(ServerSession *session, qint64 id, Caller caller, CommitRequest request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route {
        QHttpServerRequest::Method method;
        QString prefix;
        HttpHandler handler;
    };

    struct QueuedCommit {
        QPointer<ServerSession> session;
        qint64 id = 0;
        engine::Engine::CommitCall call;
    };

    void acceptConnections();
    void forget(ServerSession *session);
    void flushCommits();

    std::shared_ptr<engine::Engine> engine_;
    std::shared_ptr<const TokenVerifier> verifier_;
    ServerOptions options_;
    quint16 port_ = 0;
    quint64 nextConnection_ = 1;
    std::vector<Route> routes_;
    std::set<ServerSession *> sessions_;
    std::vector<QueuedCommit> queuedCommits_;
    bool flushScheduled_ = false;
};

}  // namespace cloud::server
