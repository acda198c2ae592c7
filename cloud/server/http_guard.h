#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

class QTcpSocket;
class QTimer;

namespace cloud::server {

// Reads along with the HTTP server on one connection, ahead of it: a request whose declared
// body is larger than its sender may send (a little when not signed in), or whose head is larger
// than the limit however it arrives, is answered and the connection closed before the body is
// taken in; a head or body that stalls is dropped. Only a completed WebSocket handshake (a GET
// with no body) is left to the WebSocket's own limits.
class HttpGuard final : public QObject {
public:
    struct Limits {
        qint64 anonymousBodyBytes = 0;
        qint64 signedInBodyBytes = 0;
        qint64 headerBytes = 64 * 1024;
        int stallMs = 10'000;  // a request's head or body that stops coming for this long is dropped
    };
    // Lives as long as `socket` (its child); `signedIn` tells whether a bearer token is good.
    HttpGuard(QTcpSocket *socket, Limits limits, std::function<bool(const QString &token)> signedIn);

private:
    void onReadyRead();
    // Looks at one request's head; false when the connection was refused.
    bool admit(const QByteArray &head);
    void refuse(const char *status);
    void armStallTimer();

    QTimer *stall_ = nullptr;
    QTcpSocket *socket_;
    Limits limits_;
    std::function<bool(const QString &)> signedIn_;
    QByteArray head_;
    qint64 bodyLeft_ = 0;
    bool done_ = false;  // a WebSocket now, or refused
};

}  // namespace cloud::server
