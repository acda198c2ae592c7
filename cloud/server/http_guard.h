#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

class QTcpSocket;
class QTimer;

namespace cloud::server {

struct HttpHead;

// Reads each request's head on one connection ahead of the HTTP server: a request whose declared
// body is larger than its sender may send (a little when not signed in), or whose head is larger
// than the limit however it arrives, is answered and the connection closed before the body is
// taken in; a head or body that stalls is dropped.
//
// A new connection is held back from the HTTP server until its first head is whole: a WebSocket
// upgrade then goes to `upgrade` (the head still unread on the socket), anything else to `http`
// with its bytes unread. A later upgrade on a kept-alive HTTP connection is the HTTP server's to refuse.
class HttpGuard final : public QObject {
public:
    struct Limits {
        qint64 anonymousBodyBytes = 0;
        qint64 signedInBodyBytes = 0;
        qint64 headerBytes = 64 * 1024;
        int stallMs = 10'000;  // a request's head or body that stops coming for this long is dropped
    };
    struct Handoff {
        // The first head asks for a WebSocket: it is `headBytes` long. The guard is done then.
        std::function<void(QTcpSocket *, qint64 headBytes)> upgrade;
        std::function<void(QTcpSocket *)> http;
    };
    // Lives as long as `socket` (its child); `signedIn` tells whether a bearer token is good.
    HttpGuard(QTcpSocket *socket, Limits limits, std::function<bool(const QString &token)> signedIn, Handoff handoff);

private:
    void onReadyRead();
    // Looks at one request's head; false when the connection was refused.
    bool admit(const HttpHead &head);
    void refuse(const char *status);
    void armStallTimer();

    QTimer *stall_ = nullptr;
    QTcpSocket *socket_;
    Limits limits_;
    std::function<bool(const QString &)> signedIn_;
    Handoff handoff_;
    // Held back from the HTTP server: nothing reads the socket, so what was looked at stays in it.
    bool held_ = true;
    qint64 seen_ = 0;
    QByteArray head_;
    qint64 bodyLeft_ = 0;
    bool done_ = false;  // a WebSocket now, or refused
};

}  // namespace cloud::server
