#include "cloud/server/http_guard.h"

#include "core/utils/log.h"

#include <QList>
#include <QTcpSocket>
#include <QTimer>

namespace cloud::server {

HttpGuard::HttpGuard(QTcpSocket *socket, Limits limits, std::function<bool(const QString &)> signedIn)
    : QObject(socket), socket_(socket), limits_(limits), signedIn_(std::move(signedIn)) {
    // Connected before the HTTP server takes the socket, so this sees every byte first.
    connect(socket_, &QTcpSocket::readyRead, this, &HttpGuard::onReadyRead);
    stall_ = new QTimer(this);
    stall_->setSingleShot(true);
    connect(stall_, &QTimer::timeout, this, [this] {
        if (done_) return;
        done_ = true;
        logLine(QStringLiteral("[cloud-server] HTTP request from %1 dropped: it stalled")
                    .arg(socket_->peerAddress().toString()));
        socket_->abort();
    });
    // The first request's head must come.
    stall_->start(limits_.stallMs);
    if (socket_->bytesAvailable() > 0) onReadyRead();
}

void HttpGuard::onReadyRead() {
    if (done_) return;
    // The HTTP server reads all that is there after this; only the new bytes are looked at.
    QByteArray data = socket_->peek(socket_->bytesAvailable());
    while (!data.isEmpty() && !done_) {
        if (bodyLeft_ > 0) {
            const qint64 take = std::min<qint64>(bodyLeft_, data.size());
            bodyLeft_ -= take;
            data.remove(0, take);
            continue;
        }
        head_.append(data);
        data.clear();
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head_.size() > limits_.headerBytes) refuse("431 Request Header Fields Too Large");
            return;
        }
        // Counted however the head arrived: in pieces or in one send.
        if (end + 4 > limits_.headerBytes) {
            refuse("431 Request Header Fields Too Large");
            return;
        }
        data = head_.mid(end + 4);
        const QByteArray head = head_.left(end);
        head_.clear();
        if (!admit(head)) return;
    }
    if (!done_) armStallTimer();
}

void HttpGuard::armStallTimer() {
    // A body is owed: it must keep coming. A head begun: it must end within the limit of its
    // first byte. Between requests nothing is owed.
    if (bodyLeft_ > 0) {
        stall_->start(limits_.stallMs);
    } else if (!head_.isEmpty()) {
        if (!stall_->isActive()) stall_->start(limits_.stallMs);
    } else {
        stall_->stop();
    }
}

bool HttpGuard::admit(const QByteArray &head) {
    QByteArray contentLength, authorization;
    bool chunked = false, upgrade = false;
    const QList<QByteArray> lines = head.split('\n');
    const bool isGet = !lines.isEmpty() && lines.front().startsWith("GET ");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "upgrade" && value.toLower() == "websocket") upgrade = true;
        if (name == "content-length") contentLength = value;
        if (name == "authorization") authorization = value;
        if (name == "transfer-encoding" && value.toLower() != "identity") chunked = true;
    }
    if (chunked) {
        refuse("411 Length Required");
        return false;
    }
    bool ok = true;
    const qint64 length = contentLength.isEmpty() ? 0 : contentLength.toLongLong(&ok);
    if (!ok || length < 0) {
        refuse("400 Bad Request");
        return false;
    }
    if (upgrade && isGet && length == 0) {
        done_ = true;  // a WebSocket handshake: its frames are bounded by the WebSocket itself
        stall_->stop();
        return true;
    }
    if (length > limits_.anonymousBodyBytes &&
        !(authorization.startsWith("Bearer ") && signedIn_(QString::fromLatin1(authorization.mid(7).trimmed())))) {
        refuse("401 Unauthorized");
        return false;
    }
    if (length > limits_.signedInBodyBytes) {
        refuse("413 Payload Too Large");
        return false;
    }
    bodyLeft_ = length;
    return true;
}

void HttpGuard::refuse(const char *status) {
    done_ = true;
    logLine(QStringLiteral("[cloud-server] HTTP request from %1 refused before its body: %2")
                .arg(socket_->peerAddress().toString(), QLatin1String(status)));
    socket_->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket_->flush();
    socket_->abort();
}

}  // namespace cloud::server
