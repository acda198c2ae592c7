#include "cloud/server/http_guard.h"

#include "cloud/server/http_head.h"
#include "core/utils/log.h"

#include <QTcpSocket>
#include <QTimer>

namespace cloud::server {

HttpGuard::HttpGuard(QTcpSocket *socket, Limits limits, std::function<bool(const QString &)> signedIn, Handoff handoff)
    : QObject(socket), socket_(socket), limits_(limits), signedIn_(std::move(signedIn)), handoff_(std::move(handoff)) {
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
    // What came with the connection is looked at once its taker has let go.
    QTimer::singleShot(0, this, [this] {
        if (socket_->bytesAvailable() > 0) onReadyRead();
    });
}

void HttpGuard::onReadyRead() {
    if (done_) return;
    // Held back, the socket keeps all it received; once the HTTP server has it, it reads all
    // that is there after this. Either way only the new bytes are looked at.
    const QByteArray there = socket_->peek(socket_->bytesAvailable());
    QByteArray data = there.mid(seen_);
    seen_ = held_ ? there.size() : 0;
    bool handOver = false;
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
            break;
        }
        // Counted however the head arrived: in pieces or in one send.
        if (end + 4 > limits_.headerBytes) {
            refuse("431 Request Header Fields Too Large");
            return;
        }
        data = head_.mid(end + 4);
        const QByteArray head = head_.left(end);
        head_.clear();
        const bool first = held_ && !handOver;
        const HttpHead parsed = HttpHead::parse(head);
        const bool noBody = (parsed.value("content-length").isEmpty() || parsed.value("content-length") == "0") &&
                            parsed.value("transfer-encoding").isEmpty();
        if (first && parsed.asksForWebSocket() && noBody) {
            // Held back, nothing was read: the head is the socket's first bytes.
            done_ = true;
            stall_->stop();
            disconnect(socket_, nullptr, this, nullptr);
            if (handoff_.upgrade) handoff_.upgrade(socket_, end + 4);
            deleteLater();
            return;
        }
        if (!admit(parsed)) return;
        if (first) handOver = true;
    }
    if (done_) return;
    armStallTimer();
    if (handOver) {
        held_ = false;
        // The HTTP server reads what this looked at; the guard skips it once more, then reads along.
        seen_ = there.size();
        if (handoff_.http) handoff_.http(socket_);
    }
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

bool HttpGuard::admit(const HttpHead &head) {
    if (!head.value("transfer-encoding").isEmpty() && head.value("transfer-encoding").toLower() != "identity") {
        refuse("411 Length Required");
        return false;
    }
    const QByteArray contentLength = head.value("content-length");
    const QByteArray authorization = head.value("authorization");
    bool ok = true;
    const qint64 length = contentLength.isEmpty() ? 0 : contentLength.toLongLong(&ok);
    if (!ok || length < 0) {
        refuse("400 Bad Request");
        return false;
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
