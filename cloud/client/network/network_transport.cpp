/*
 * Keeps one WebSocket to the cloud server open and carries requests, their answers and live
 * listens over it. The state steers the flow: an attempt goes from Connecting through Greeting to
 * Online once the server's welcome answers the hello, and a lost link stays in Waiting until a
 * timer starts the next attempt. Requests are matched to answers by id in pending_; those made
 * during an attempt are parked in held_, then sent or failed. Listens end with the connection, so
 * the caller has to listen again. start() begins this cycle and stop() ends it.
 */
#include "cloud/client/network/network_transport.h"

#include "core/utils/log.h"

#include <QCborMap>
#include <QPointer>
#include <QRandomGenerator>
#include <QSslError>

#include <algorithm>

namespace cloud {

namespace {

Error offline() {
    return Error(ErrorCode::Unavailable, QStringLiteral("the client is offline"));
}

void logNet(const QString &text) {
    logLine(QStringLiteral("[cloud] ") + text);
}

}  // namespace

NetworkTransport::NetworkTransport(NetworkOptions options, QString token)
    : options_(std::move(options)), token_(std::move(token)) {
    // Incoming messages may be twice as large as the limit request() puts on outgoing ones.
    socket_.setMaxAllowedIncomingMessageSize(quint64(wire::kMaxMessageBytes) * 2);
    if (options_.tls) socket_.setSslConfiguration(*options_.tls);
    connect(&socket_, &QWebSocket::connected, this, &NetworkTransport::onConnected);
    connect(&socket_, &QWebSocket::disconnected, this, &NetworkTransport::onDisconnected);
    connect(&socket_, &QWebSocket::binaryMessageReceived, this, &NetworkTransport::onMessage);
    // A pong renews the sign of life just as a message does, so a link with no other traffic is
    // not taken as dead.
    connect(&socket_, &QWebSocket::pong, this, [this]() { lastHeardMs_ = Clock::instance().elapsedMs(); });
    // Nothing here ignores the errors, so Qt breaks off the handshake. A retry may well meet the
    // same certificate; comparing with lastRefusal_ logs a repeated refusal once, until a welcome
    // clears the text.
    connect(&socket_, &QWebSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        const QString text = errors.isEmpty() ? QString() : errors.first().errorString();
        if (text != lastRefusal_) logNet(QStringLiteral("the server's certificate is refused: %1").arg(text));
        lastRefusal_ = text;
    });
}

NetworkTransport::~NetworkTransport() {
    // Signals are cut first, so the abort() below cannot call back into an object being destroyed.
    // Callers are failed directly and not through lose(), whose queued calls would be discarded
    // together with this object.
    socket_.disconnect(this);
    cancelTimers();
    releaseHeld(false);
    auto pending = std::move(pending_);
    for (auto &[id, p] : pending) p.fail(Error(ErrorCode::Unavailable, QStringLiteral("the link was closed")));
    socket_.abort();
}

void NetworkTransport::awaitToken() {
    if (state_ == State::Stopped) tokenAwaited_ = true;
}

void NetworkTransport::start() {
    if (state_ != State::Stopped) return;
    if (tokenAwaited_) {
        // The token wait runs alongside the connecting, not before it: with 5000 ms and a
        // connection made after 1000 ms, the hello is delayed by 4000 ms at most.
        QPointer<NetworkTransport> self(this);
        tokenTimer_ = Clock::instance().schedule(options_.tokenWaitMs, [self]() {
            if (!self) return;
            self->tokenTimer_ = 0;
            self->endTokenWait();
        });
    }
    connectNow();
}

// Reached from the timer or from setToken(), whichever comes first. If the socket is not connected
// yet nothing is sent here: onConnected() then finds the flag cleared and says hello itself.
void NetworkTransport::endTokenWait() {
    if (!tokenAwaited_) return;
    tokenAwaited_ = false;
    if (tokenTimer_) Clock::instance().cancel(tokenTimer_);
    tokenTimer_ = 0;
    if (state_ == State::Greeting && helloHeld_) sayHello();
}

void NetworkTransport::stop() {
    if (state_ == State::Stopped) return;
    cancelTimers();
    const bool wasOnline = state_ == State::Online;
    // Set before abort(), because the disconnected signal it can raise would otherwise make
    // onDisconnected() schedule a new attempt.
    state_ = State::Stopped;
    socket_.abort();
    releaseHeld(false);
    lose(QStringLiteral("the link was closed"));
    if (wasOnline) announce(false);
}

// heldTimer_ is left to releaseHeld(), which both callers run afterwards. Zero stands for no
// timer.
void NetworkTransport::cancelTimers() {
    if (reconnectTimer_) Clock::instance().cancel(reconnectTimer_);
    if (pingTimer_) Clock::instance().cancel(pingTimer_);
    if (tokenTimer_) Clock::instance().cancel(tokenTimer_);
    reconnectTimer_ = pingTimer_ = tokenTimer_ = 0;
    tokenAwaited_ = false;
}

void NetworkTransport::releaseHeld(bool online) {
    if (heldTimer_) Clock::instance().cancel(heldTimer_);
    heldTimer_ = 0;
    // Moved out first: failing a call can wake its caller, which may make a new request and grow
    // held_ during the loop.
    auto held = std::move(held_);
    held_.clear();
    for (auto &go : held) go(online);
}

void NetworkTransport::connectNow() {
    reconnectTimer_ = 0;
    state_ = State::Connecting;
    helloHeld_ = false;
    socket_.open(options_.url);
}

void NetworkTransport::onConnected() {
    if (state_ != State::Connecting) return;
    state_ = State::Greeting;
    // Connected, not greeted: calls still wait, and a server that is not there fails them at once.
    if (tokenAwaited_) {
        helloHeld_ = true;
        return;
    }
    sayHello();
}

void NetworkTransport::sayHello() {
    helloHeld_ = false;
    // Kept so the welcome can tell whether token_ changed while the hello was under way. The
    // hello's id 0 stays clear of requests, whose ids begin at 1.
    greetedWith_ = token_;
    send({wire::kind::hello, 0,
          QCborMap{{QStringLiteral("version"), wire::kProtocolVersion}, {QStringLiteral("token"), token_}}});
}

void NetworkTransport::onDisconnected() {
    if (state_ == State::Stopped) return;
    const bool wasOnline = state_ == State::Online;
    if (pingTimer_) Clock::instance().cancel(pingTimer_);
    pingTimer_ = 0;
    // Set before the failures below, so a caller that retries on failure is refused at once and
    // not held for an attempt that is already over.
    state_ = State::Waiting;
    releaseHeld(false);
    lose(QStringLiteral("the connection was lost"));
    if (wasOnline) {
        logNet(QStringLiteral("connection to %1 lost").arg(options_.url.toString(QUrl::RemoveUserInfo)));
        announce(false);
    }
    scheduleReconnect();
}

// abort() leads to onDisconnected(), which fails the calls and schedules the reconnect.
void NetworkTransport::dropConnection() {
    if (state_ == State::Stopped || state_ == State::Waiting) return;
    socket_.abort();
}

// Doubles with each failure up to the cap: with 250 and 1500, no failure gives 250 ms, one 500,
// two 1000, and three 1500 in place of 2000. The clamp keeps the shift within range however long
// the server is away.
qint64 NetworkTransport::reconnectWaitMs(int failed, const NetworkOptions &options) {
    const int shift = std::clamp(failed, 0, 16);
    return std::min<qint64>(qint64(options.reconnectMinMs) << shift, options.reconnectMaxMs);
}

void NetworkTransport::scheduleReconnect() {
    const qint64 base = reconnectWaitMs(attempts_++, options_);
    // Up to a quarter is added at random, so devices cut off together do not all return at one
    // moment: a base of 1500 gives 1500 to 1875 ms. bounded() excludes its upper end, hence the +
    // 1.
    const qint64 spread = base / 4 > 0 ? QRandomGenerator::global()->bounded(base / 4 + 1) : 0;
    QPointer<NetworkTransport> self(this);
    reconnectTimer_ = Clock::instance().schedule(base + spread, [self]() {
        if (self && self->state_ == State::Waiting) self->connectNow();
    });
}

void NetworkTransport::schedulePing() {
    QPointer<NetworkTransport> self(this);
    pingTimer_ = Clock::instance().schedule(options_.pingIntervalMs, [self]() {
        if (!self || self->state_ != State::Online) return;
        self->pingTimer_ = 0;
        // With an interval of 15000 ms, a silence of more than 30000 ms cuts the link; exactly
        // 30000 is still tolerated.
        if (Clock::instance().elapsedMs() - self->lastHeardMs_ > 2 * qint64(self->options_.pingIntervalMs)) {
            logNet(QStringLiteral("the server stopped answering; reconnecting"));
            self->socket_.abort();
            return;
        }
        self->socket_.ping();
        self->schedulePing();
    });
}

void NetworkTransport::announce(bool online) {
    // Queued, so the handler runs from the event loop after the state change is complete. It is
    // looked up at that moment, so a handler set in the meantime is the one called.
    QPointer<NetworkTransport> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, online]() {
            if (self && self->connectionHandler_) self->connectionHandler_(online);
        },
        Qt::QueuedConnection);
}

// Every request in flight fails and every listen ends: the client takes both as offline.
void NetworkTransport::lose(const QString &why) {
    const Error lost(ErrorCode::Unavailable, why);
    // Emptied before any caller is failed, so whatever a caller does in response cannot disturb
    // the loop.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto &[id, p] : pending) p.fail(lost);
    auto listens = std::move(listens_);
    listens_.clear();
    for (auto &[id, l] : listens) {
        ErrorHandler handler = l.onError;
        QMetaObject::invokeMethod(
            this, [handler, lost]() { handler(lost); }, Qt::QueuedConnection);
    }
}

bool NetworkTransport::send(const wire::Message &m) {
    return socket_.sendBinaryMessage(wire::encode(m)) > 0;
}

void NetworkTransport::setToken(QString token) {
    token_ = std::move(token);
    // An empty token does not end the wait. A real one does, and the hello carries it, so no
    // separate auth message is needed.
    if (tokenAwaited_ && !token_.isEmpty()) {
        endTokenWait();
        return;
    }
    // Before the welcome the hello's token stands; the welcome sends a newer one.
    if (state_ != State::Online) return;
    sendToken();
}

void NetworkTransport::sendToken() {
    greetedWith_ = token_;
    const qint64 id = nextRequest_++;
    // Nobody awaits this answer, but it still needs an entry for onMessage() to match; success is
    // ignored and a refusal is logged.
    pending_[id] = Pending{[](const QCborValue &) {},
                           [](const Error &e) { logNet(QStringLiteral("token refused: %1").arg(e.toString())); }};
    send({wire::kind::auth, id, QCborValue(token_)});
}

void NetworkTransport::onMessage(const QByteArray &bytes) {
    lastHeardMs_ = Clock::instance().elapsedMs();
    wire::Message m;
    try {
        m = wire::decode(bytes);
        if (m.kind == wire::kind::welcome) {
            if (state_ != State::Greeting) return;
            state_ = State::Online;
            attempts_ = 0;
            lastRefusal_.clear();
            // A sign-in that finished while the hello was on its way (a restored session's
            // refresh at start) goes now, before anything asks again.
            if (token_ != greetedWith_) sendToken();
            schedulePing();
            releaseHeld(true);
            announce(true);
        } else if (m.kind == wire::kind::ok || m.kind == wire::kind::fail) {
            auto it = pending_.find(m.id);
            if (it == pending_.end()) return;
            // Taken out before it is answered, since resolving may wake a caller that sends
            // another request.
            Pending p = std::move(it->second);
            pending_.erase(it);
            if (m.kind == wire::kind::fail) {
                p.fail(wire::decodeError(m.body));
                return;
            }
            // resolve() also decodes the body. When the decoder throws Error, the caller gets that
            // error and is not left waiting.
            try {
                p.resolve(m.body);
            } catch (const Error &e) {
                p.fail(e);
            }
        } else if (m.kind == wire::kind::change) {
            auto it = listens_.find(m.id);
            if (it == listens_.end()) return;
            // A copy, because the handler may call unlisten() and so erase the entry it came from.
            const ChangeHandler handler = it->second.onChange;
            handler(wire::decodeChange(m.body));
        } else if (m.kind == wire::kind::listenError) {
            auto it = listens_.find(m.id);
            if (it == listens_.end()) return;
            const ErrorHandler handler = it->second.onError;
            // Removed before the handler runs, so a later unlisten() of this id sends nothing.
            listens_.erase(it);
            handler(wire::decodeError(m.body));
        } else if (m.kind == wire::kind::refused) {
            const Error e = wire::decodeError(m.body);
            if (e.toString() != lastRefusal_)
                logNet(QStringLiteral("the server refused the link: %1").arg(e.toString()));
            lastRefusal_ = e.toString();
        }
    } catch (const std::exception &e) {
        logNet(QStringLiteral("unreadable message from the server: %1").arg(QString::fromUtf8(e.what())));
    }
}

// Turns one exchange of messages into a task: the two Pending callbacks and the returned task
// share a Completion, and `read` converts the answer's body to T.
template <typename T>
QCoro::Task<T> NetworkTransport::request(const QString &kind, QCborValue body,
                                         std::function<T(const QCborValue &)> read) {
    const bool attempting = state_ == State::Connecting || state_ == State::Greeting;
    if (state_ != State::Online && !attempting) return failedTask<T>(std::make_exception_ptr(offline()));
    const qint64 id = nextRequest_++;
    // Encoded before choosing between sending and holding, so an oversized request fails at once
    // even during an attempt.
    QByteArray bytes = wire::encode({kind, id, std::move(body)});
    if (bytes.size() > wire::kMaxMessageBytes)
        return failedTask<T>(std::make_exception_ptr(
            Error(ErrorCode::InvalidArgument, QStringLiteral("request of %1 bytes is over the limit of %2")
                                                  .arg(bytes.size())
                                                  .arg(wire::kMaxMessageBytes))));
    auto c = std::make_shared<Completion<T>>();
    Pending pending{[c, read](const QCborValue &v) { c->resolve(read(v)); },
                    [c](const Error &e) { c->fail(std::make_exception_ptr(e)); }};
    if (!attempting) {
        pending_[id] = std::move(pending);
        socket_.sendBinaryMessage(bytes);
        return awaitCompletion(c);
    }
    // A held call enters pending_ when it is sent, so lose() does not see it before that;
    // releaseHeld() is what ends its wait.
    held_.push_back([this, id, bytes = std::move(bytes), pending = std::move(pending)](bool online) mutable {
        if (!online) {
            pending.fail(offline());
            return;
        }
        pending_[id] = std::move(pending);
        socket_.sendBinaryMessage(bytes);
    });
    // One timer serves the whole list, counting from the first held call: with 10000 ms, a call
    // added 4000 ms later waits 6000 ms at most.
    if (!heldTimer_) {
        QPointer<NetworkTransport> self(this);
        heldTimer_ = Clock::instance().schedule(options_.attemptWaitMs, [self]() {
            if (!self) return;
            self->heldTimer_ = 0;
            self->releaseHeld(false);
        });
    }
    return awaitCompletion(c);
}

QCoro::Task<RemoteDocument> NetworkTransport::getDocument(QString path) {
    return request<RemoteDocument>(wire::kind::get, QCborValue(path), wire::decodeDocument);
}

QCoro::Task<QueryResult> NetworkTransport::runQuery(QuerySpec query) {
    return request<QueryResult>(wire::kind::query, wire::encodeQuery(query), wire::decodeQueryResult);
}

QCoro::Task<qint64> NetworkTransport::count(QuerySpec query) {
    return request<qint64>(wire::kind::count, wire::encodeQuery(query), [](const QCborValue &v) -> qint64 {
        // The throw happens inside the pending callback, where onMessage() turns it into a failure
        // of this call.
        if (!v.isInteger()) throw Error(ErrorCode::Internal, QStringLiteral("malformed count"));
        return v.toInteger();
    });
}

QCoro::Task<CommitResult> NetworkTransport::commit(CommitRequest request) {
    QCborValue body;
    // This is not a coroutine, so an encoder's exception would leave the method directly; wrapped
    // in a failed task, it reaches the caller where it awaits the result.
    try {
        body = wire::encodeCommitRequest(request);
    } catch (...) {
        return failedTask<CommitResult>(std::current_exception());
    }
    // `this->` is needed because the parameter `request` hides the method of that name.
    return this->request<CommitResult>(wire::kind::commit, std::move(body), wire::decodeCommitResult);
}

QCoro::Task<QVariant> NetworkTransport::callFunction(QString name, QVariant data) {
    QCborValue body;
    try {
        body = QCborMap{{QStringLiteral("name"), name}, {QStringLiteral("data"), wire::encodeValue(data)}};
    } catch (...) {
        return failedTask<QVariant>(std::current_exception());
    }
    return request<QVariant>(wire::kind::call, std::move(body), wire::decodeValue);
}

// Returns an id even when the listen cannot start; the error is queued, so the caller has the id
// before onError runs. Listen ids have their own counter and may equal request ids, as the message
// kind decides which map is searched.
qint64 NetworkTransport::listen(ListenTarget target, ChangeHandler onChange, ErrorHandler onError) {
    const qint64 id = nextListen_++;
    if (state_ != State::Online) {
        QMetaObject::invokeMethod(
            this, [onError]() { onError(offline()); }, Qt::QueuedConnection);
        return id;
    }
    QCborValue body;
    try {
        body = wire::encodeTarget(target);
    } catch (const Error &e) {
        QMetaObject::invokeMethod(
            this, [onError, e]() { onError(e); }, Qt::QueuedConnection);
        return id;
    }
    listens_[id] = Listen{std::move(onChange), std::move(onError)};
    send({wire::kind::listen, id, body});
    return id;
}

void NetworkTransport::unlisten(qint64 id) {
    // erase() gives 0 for an id that has already ended, and then the server is not told.
    if (listens_.erase(id) && state_ == State::Online) send({wire::kind::unlisten, id, QCborValue()});
}

}  // namespace cloud
