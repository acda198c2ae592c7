#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

class QTcpSocket;

namespace cloud::server {

// Reads along with the HTTP server on one connection, ahead of it: a request whose declared
// body is larger than its sender may send (a little when not signed in) is answered and the
// connection closed before the body is taken in. WebSocket connections are left to their own limits.
class HttpGuard final : public QObject {
public:
    struct Limits {
        qint64 anonymousBodyBytes = 0;
        qint64 signedInBodyBytes = 0;
        qint64 headerBytes = 64 * 1024;
    };
    // Lives as long as `socket` (its child); `signedIn` tells whether a bearer token is good.
    HttpGuard(QTcpSocket *socket, Limits limits, std::function<bool(const QString &token)> signedIn);

private:
    void onReadyRead();
    // Looks at one request's head; false when the connection was refused.
    bool admit(const QByteArray &head);
    void refuse(const char *status);

    QTcpSocket *socket_;
    Limits limits_;
    std::function<bool(const QString &)> signedIn_;
    QByteArray head_;
    qint64 bodyLeft_ = 0;
    bool done_ = false;  // a WebSocket now, or refused
};

}  // namespace cloud::server
