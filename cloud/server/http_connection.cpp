/*
 * Serves HTTP on one socket as a small state machine, driven by the socket's readyRead, a stall
 * timer and zero-delay turns. The first head is only peeked at, and either the socket is handed
 * over or reading begins. Each request is then gathered in one buffer, judged by its head,
 * completed with its body and handed out; reading rests until answer() resumes it. Refusing,
 * stalling and closing end in Done, which no path leaves, so late signals and answers find nothing
 * to do.
 */
#include "cloud/server/http_connection.h"

#include "cloud/server/http_head.h"
#include "core/utils/log.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace cloud::server {

namespace {

// What waits in the socket while a request is answered: the rest waits unread in the kernel.
constexpr qint64 kReadBufferBytes = 256 * 1024;

QByteArray reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 402:
            return "Payment Required";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "Length Required";
        case 412:
            return "Precondition Failed";
        case 413:
            return "Payload Too Large";
        case 415:
            return "Unsupported Media Type";
        case 416:
            return "Range Not Satisfiable";
        case 422:
            return "Unprocessable Entity";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        case 507:
            return "Insufficient Storage";
        default:
            // Codes not listed still get a phrase by their class: 505 gives Error, 418 Refused,
            // 307 Answered.
            return status >= 500 ? "Error" : status >= 400 ? "Refused" : "Answered";
    }
}

bool isToken(const QByteArray &word) {
    if (word.isEmpty()) return false;
    for (const char c : word)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

bool allDigits(const QByteArray &text) {
    // Eighteen digits fit a qint64, whose largest value has nineteen, so toLongLong() cannot
    // overflow on what passes. An empty text, a sign or a blank fails.
    if (text.isEmpty() || text.size() > 18) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, Limits limits, std::function<bool(const QString &)> signedIn,
                               Handoff handoff, QString address)
    : QObject(socket),
      socket_(socket),
      limits_(limits),
      signedIn_(std::move(signedIn)),
      handoff_(std::move(handoff)),
      address_(std::move(address)) {
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    stall_ = new QTimer(this);
    stall_->setSingleShot(true);
    connect(stall_, &QTimer::timeout, this, [this] {
        if (state_ == State::Done || state_ == State::Answering) return;
        state_ = State::Done;
        logLine(QStringLiteral("[cloud-server] HTTP request from %1 dropped: it stalled").arg(address_));
        socket_->abort();
    });
    // The first request's head must come.
    stall_->start(limits_.stallMs);
    // What came with the connection is looked at once its taker has let go.
    QTimer::singleShot(0, this, [this] {
        // readyRead tells of new bytes only; those that came before the connect above would
        // otherwise wait for more to follow.
        if (socket_->bytesAvailable() > 0) onReadyRead();
    });
}

void HttpConnection::onReadyRead() {
    // On true the state is already Reading, so the same call goes on to read what was just peeked
    // at.
    if (state_ == State::Holding && !holdFirstHead()) return;
    if (state_ == State::Reading) readRequests();
}

bool HttpConnection::holdFirstHead() {
    // Held back, the socket keeps all it received: the head is looked at, not read.
    const QByteArray there = socket_->peek(std::min<qint64>(socket_->bytesAvailable(), limits_.headerBytes + 4));
    const qsizetype end = there.indexOf("\r\n\r\n");
    if (end < 0) {
        // The peek reaches past the limit, so more than headerBytes without an end proves the head
        // too long; up to that it may still finish.
        if (there.size() > limits_.headerBytes) refuse("431 Request Header Fields Too Large");
        return false;
    }
    // The closing blank line counts too: with a limit of 65536 it may start at 65532 at the
    // latest.
    if (end + 4 > limits_.headerBytes) {
        refuse("431 Request Header Fields Too Large");
        return false;
    }
    const HttpHead parsed = HttpHead::parse(there.left(end));
    const bool noBody = (parsed.value("content-length").isEmpty() || parsed.value("content-length") == "0") &&
                        parsed.value("transfer-encoding").isEmpty();
    // An upgrade that declares a body is not handed over: it goes on to admit(), which refuses it.
    if (parsed.asksForWebSocket() && noBody) {
        // Timer and signals are cut before the handoff, so nothing here can read from or abort a
        // socket that is now the taker's.
        state_ = State::Done;
        stall_->stop();
        disconnect(socket_, nullptr, this, nullptr);
        if (handoff_.upgrade) handoff_.upgrade(socket_, end + 4);
        deleteLater();
        return false;
    }
    // Served here from now on: read as it comes, a request at a time.
    state_ = State::Reading;
    socket_->setReadBufferSize(kReadBufferBytes);
    return true;
}

// Goes round once per stretch of bytes and leaves in one of two ways: a request was handed out or
// refused, or bytes ran out and the stall timer is set. It must ask the socket again itself, as
// readyRead is not repeated for bytes already there.
void HttpConnection::readRequests() {
    while (state_ == State::Reading) {
        // Only as much is read as the request being read may still need.
        const qint64 room = headTaken_ ? bodyBytes_ - in_.size() : limits_.headerBytes + 4 - in_.size();
        // Room is zero or less when earlier reads already cover the body: with 300 bytes held for
        // a body of 10 nothing is read.
        if (room > 0 && socket_->bytesAvailable() > 0) in_.append(socket_->read(room));
        if (!headTaken_) {
            // Blank lines between requests are let pass.
            while (in_.startsWith("\r\n")) in_.remove(0, 2);
            const qsizetype end = in_.indexOf("\r\n\r\n");
            if (end < 0) {
                if (in_.size() > limits_.headerBytes) refuse("431 Request Header Fields Too Large");
                break;
            }
            if (end + 4 > limits_.headerBytes) {
                refuse("431 Request Header Fields Too Large");
                return;
            }
            const HttpHead head = HttpHead::parse(in_.left(end));
            // What stays is the start of the body, and perhaps requests sent behind it.
            in_.remove(0, end + 4);
            if (!admit(head)) return;
            headTaken_ = true;
            // A sender that waits to hear its body is welcome (curl, for larger bodies) is told so.
            if (bodyBytes_ > in_.size() && head.hasToken("expect", "100-continue"))
                socket_->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        if (in_.size() < bodyBytes_) {
            // The first pass reads by the head's room, so a long body is only begun. With a 65536
            // limit, a 300-byte head and a 200000-byte body, it brings at most 65540 bytes; the
            // next pass then asks for the 134760 left.
            if (socket_->bytesAvailable() > 0) continue;
            break;
        }
        web::Request request;
        request.method = method_;
        const QUrl url = QUrl::fromEncoded(target_);
        request.path = url.path(QUrl::FullyEncoded);
        request.query = QUrlQuery(url);
        request.headers = std::move(fields_);
        request.body = in_.left(bodyBytes_);
        request.remoteAddress = address_;
        // Bytes behind the body begin the next request and wait here until answer() resumes
        // reading.
        in_.remove(0, bodyBytes_);
        headTaken_ = false;
        // Moved from above, the hash is in no promised state until cleared.
        fields_.clear();
        // Settled before the handoff, since the taker may call answer() inside it: that call must
        // find Answering, and the state it leaves must not be overwritten afterwards.
        state_ = State::Answering;
        stall_->stop();
        if (handoff_.request) handoff_.request(this, std::move(request));
        return;
    }
    armStallTimer();
}

void HttpConnection::answer(const web::Response &response) {
    // An answer names no request, it goes to the one that is out. A second call before the next
    // request is handed out does nothing.
    if (state_ != State::Answering) return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonOf(response.status) + "\r\n";
    out +=
        "Content-Type: " + response.contentType + "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n";
    // A HEAD answer still declares the length its body would have; only the body is left out.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!keepAlive_) out += "Connection: close\r\n";
    out += "\r\n";
    if (!headOnly_) out += response.body;
    socket_->write(out);
    if (!keepAlive_) {
        state_ = State::Done;
        // Unlike abort(), this lets the answer just written go out before the connection closes.
        socket_->disconnectFromHost();
        return;
    }
    state_ = State::Reading;
    // The next request, if one came meanwhile, is read from the next turn (not inside this answer).
    QTimer::singleShot(0, this, [this] {
        // A readyRead may come first and hand out the next request; this turn then does nothing.
        if (state_ == State::Reading) readRequests();
    });
}

void HttpConnection::armStallTimer() {
    // An oversized head breaks out of the reading loop in Done, and the timer must not start again
    // for it.
    if (state_ != State::Reading) return;
    // A body is owed: it must keep coming. A head begun: it must end within the limit of its
    // first byte. Between requests nothing is owed.
    if (headTaken_) {
        // Starting a running timer begins it anew, so each arrival of body bytes gets the whole
        // stallMs.
        stall_->start(limits_.stallMs);
    } else if (!in_.isEmpty()) {
        if (!stall_->isActive()) stall_->start(limits_.stallMs);
    } else {
        stall_->stop();
    }
}

// Judges the request by its head alone, and each check leans on those before it: the length is
// converted only once it is known to be a single run of digits. The members readRequests() and
// answer() use are set only after every check has passed.
bool HttpConnection::admit(const HttpHead &head) {
    const QByteArray version = head.version;
    if (!isToken(head.method) || !head.target.startsWith('/') || !head.wellFormed ||
        (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        refuse("400 Bad Request");
        return false;
    }
    // Bodies are measured by Content-Length alone, so a chunked one is refused; identity means no
    // coding and passes.
    if (!head.value("transfer-encoding").isEmpty() && head.value("transfer-encoding").toLower() != "identity") {
        refuse("411 Length Required");
        return false;
    }
    const QByteArray contentLength = head.value("content-length");
    for (const auto &[name, value] : head.fields) {
        // Compared as text: 5 and 05 count as two lengths.
        if (name == "content-length" && value != contentLength) {
            refuse("400 Bad Request");  // two lengths: which one the body has is anyone's guess
            return false;
        }
    }
    if (!contentLength.isEmpty() && !allDigits(contentLength)) {
        refuse("400 Bad Request");
        return false;
    }
    const qint64 length = contentLength.isEmpty() ? 0 : contentLength.toLongLong();
    const QByteArray authorization = head.value("authorization");
    // Up to the anonymous limit the token is not looked at here; the handler gets it among the
    // headers.
    if (length > limits_.anonymousBodyBytes &&
        !(authorization.startsWith("Bearer ") && signedIn_(QString::fromLatin1(authorization.mid(7).trimmed())))) {
        refuse("401 Unauthorized");
        return false;
    }
    // Reached with such a length only when signed in, or when the anonymous limit is the larger
    // one; other senders have already heard 401.
    if (length > limits_.signedInBodyBytes) {
        refuse("413 Payload Too Large");
        return false;
    }
    if (head.asksForWebSocket()) {
        refuse("400 Bad Request");  // an upgrade comes as a connection's first head, without a body
        return false;
    }
    method_ = head.method;
    target_ = head.target;
    fields_.clear();
    // Of a repeated field the first value is kept.
    for (const auto &[name, value] : head.fields)
        if (!fields_.contains(name)) fields_.insert(name, value);
    bodyBytes_ = length;
    headOnly_ = head.method == "HEAD";
    // HTTP/1.1 stays open unless told to close, HTTP/1.0 closes unless asked to stay.
    keepAlive_ =
        version == "HTTP/1.1" ? !head.hasToken("connection", "close") : head.hasToken("connection", "keep-alive");
    return true;
}

void HttpConnection::refuse(const char *status) {
    // Set before the socket is touched, as abort() can emit signals at once and whatever they call
    // must find the connection done.
    state_ = State::Done;
    stall_->stop();
    logLine(QStringLiteral("[cloud-server] HTTP request from %1 refused: %2").arg(address_, QLatin1String(status)));
    socket_->write(QByteArray("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // abort() discards what Qt still buffers, so the answer is first pushed to the kernel as far
    // as it takes it.
    socket_->flush();
    socket_->abort();
}

}  // namespace cloud::server
