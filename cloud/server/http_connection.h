#pragma once

#include "cloud/functions/web.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;
class QTimer;

namespace cloud::server {

struct HttpHead;

// The HTTP side of one connection. Its first head is looked at without reading it: a WebSocket
// upgrade goes to `upgrade` with the head still unread on the socket; anything else is served
// here, one request at a time: a request is read, handed to `request`, and the next one is read
// only once the first is answered, so pipelined answers go out in the order asked.
//
// A request whose declared body is larger than its sender may send (a little when not signed
// in), or whose head is larger than the limit however it arrives, is answered and the
// connection closed before the body is taken in; a head or body that stalls is dropped; a
// request that is not HTTP is answered 400 and the connection closed.
class HttpConnection final : public QObject {
public:
    struct Limits {
        qint64 anonymousBodyBytes = 0;
        qint64 signedInBodyBytes = 0;
        qint64 headerBytes = 64 * 1024;
        int stallMs = 10'000;  // a request's head or body that stops coming for this long is dropped
    };
    struct Handoff {
        // The first head asks for a WebSocket: it is `headBytes` long. The connection is the taker's then.
        std::function<void(QTcpSocket *, qint64 headBytes)> upgrade;
        // A whole request, to be answered with answer() (at once or later; the connection may be
        // gone by then, so hold it by QPointer).
        std::function<void(HttpConnection *, web::Request)> request;
    };
    // Lives as long as `socket` (its child); `signedIn` tells whether a bearer token is good;
    // `address` is the device's (the socket's peer, or what its balancer said).
    HttpConnection(QTcpSocket *socket, Limits limits, std::function<bool(const QString &token)> signedIn,
                   Handoff handoff, QString address);

    // Answers the request handed out last; the next one is read after it.
    void answer(const web::Response &response);

private:
    enum class State {
        Holding,    // the first head is looked at, nothing read
        Reading,    // reading a request
        Answering,  // a request is out; what comes meanwhile waits in the socket
        Done,       // a WebSocket now, refused or closing
    };
    void onReadyRead();
    // Whether the first head is there and is no upgrade (the connection is served here then).
    bool holdFirstHead();
    void readRequests();
    // Looks at one request's head; false when the connection was refused.
    bool admit(const HttpHead &head);
    void refuse(const char *status);
    void armStallTimer();

    QTimer *stall_ = nullptr;
    QTcpSocket *socket_;
    Limits limits_;
    std::function<bool(const QString &)> signedIn_;
    Handoff handoff_;
    QString address_;
    State state_ = State::Holding;
    QByteArray in_;           // read and not yet taken up
    bool headTaken_ = false;  // the head of the request being read is taken; its body follows
    QByteArray method_, target_;
    QHash<QByteArray, QByteArray> fields_;
    qint64 bodyBytes_ = 0;
    bool keepAlive_ = true;  // of the request being answered
    bool headOnly_ = false;  // a HEAD request: the answer has no body
};

}  // namespace cloud::server
