#include "cloud/server/server_session.h"

#include "cloud/engine/staff_standing.h"
#include "cloud/server/cloud_server.h"
#include "cloud/wire/message_scan.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QCborMap>
#include <QPointer>

namespace cloud::server {

namespace {

constexpr size_t kMaxHeldMessages = 10000;

void logServer(const QString &text) {
    logLine(QStringLiteral("[cloud-server] ") + text);
}

QString describe(const Caller &c) {
    if (c.uid.isEmpty()) return QStringLiteral("signed out");
    QString role = c.claims.value(QStringLiteral("role")).toString();
    return role.isEmpty() ? QStringLiteral("uid %1").arg(c.uid) : QStringLiteral("uid %1 (%2)").arg(c.uid, role);
}

}  // namespace

ServerSession::ServerSession(CloudServer &server, std::unique_ptr<QWebSocket> socket, quint64 number,
                             std::function<void(ServerSession *)> onClosed)
    : server_(server), socket_(std::move(socket)), number_(number), onClosed_(std::move(onClosed)) {
    address_ = socket_->peerAddress().toString();
    peer_ = QStringLiteral("%1:%2").arg(address_).arg(socket_->peerPort());
    // Oversized messages are answered by onMessage; far bigger ones are cut off by the socket.
    // Until its hello, only a hello's worth is even received.
    socket_->setMaxAllowedIncomingMessageSize(quint64(wire::kMaxHelloBytes) * 2);
    connect(socket_.get(), &QWebSocket::binaryMessageReceived, this, &ServerSession::onMessage);
    connect(socket_.get(), &QWebSocket::textMessageReceived, this, [this](const QString &) {
        refuse(Error(ErrorCode::InvalidArgument, QStringLiteral("text messages are not part of the protocol")));
    });
    connect(socket_.get(), &QWebSocket::disconnected, this, &ServerSession::closed);
    connect(socket_.get(), &QWebSocket::bytesWritten, this, [this](qint64) { countPending(); });
    QPointer<ServerSession> self(this);
    helloTimer_ = Clock::instance().schedule(server_.options().helloTimeoutMs, [self]() {
        if (!self) return;
        self->helloTimer_ = 0;
        if (!self->welcomed_) self->refuse(Error(ErrorCode::DeadlineExceeded, QStringLiteral("no hello in time")));
    });
}

ServerSession::~ServerSession() {
    server_.notePending(-std::exchange(pending_, 0), 0);
    if (helloTimer_) Clock::instance().cancel(helloTimer_);
    if (standingTimer_) Clock::instance().cancel(standingTimer_);
    for (const auto &[id, engineId] : listens_) server_.engine().unlisten(engineId);
    socket_->disconnect(this);
}

void ServerSession::closed() {
    logServer(QStringLiteral("connection %1 from %2 closed (%3)").arg(number_).arg(peer_, describe(caller_)));
    countPending();
    for (const auto &[id, engineId] : listens_) server_.engine().unlisten(engineId);
    listens_.clear();
    if (auto done = std::exchange(onClosed_, {})) done(this);
}

bool ServerSession::countPending() {
    const qint64 now = socket_->state() == QAbstractSocket::ConnectedState ? socket_->bytesToWrite() : 0;
    const qint64 delta = now - pending_;
    pending_ = now;
    return server_.notePending(delta, pending_) && pending_ <= server_.options().maxPendingBytes;
}

void ServerSession::send(const wire::Message &m) {
    if (socket_->state() != QAbstractSocket::ConnectedState) return;
    socket_->sendBinaryMessage(wire::encode(m));
    if (!countPending()) {
        logServer(QStringLiteral("connection %1 from %2 reads too slowly; cut off").arg(number_).arg(peer_));
        socket_->abort();
        countPending();
    }
}

void ServerSession::fail(qint64 id, const Error &e) {
    send({wire::kind::fail, id, wire::encodeError(e)});
}

void ServerSession::refuse(const Error &e) {
    logServer(QStringLiteral("connection %1 from %2 refused: %3").arg(number_).arg(peer_, e.toString()));
    send({wire::kind::refused, 0, wire::encodeError(e)});
    socket_->close(QWebSocketProtocol::CloseCodePolicyViolated, e.message().left(100));
}

void ServerSession::onMessage(const QByteArray &bytes) {
    if (awaitingCommits_ == 0) {
        handle(bytes);
        return;
    }
    if (held_.size() >= kMaxHeldMessages) {
        refuse(Error(ErrorCode::FailedPrecondition, QStringLiteral("too many requests in flight")));
        return;
    }
    held_.push_back(bytes);
}

void ServerSession::committed(qint64 id, const std::variant<CommitResult, Error> &outcome) {
    --awaitingCommits_;
    if (const auto *result = std::get_if<CommitResult>(&outcome))
        answer(id, wire::encodeCommitResult(*result));
    else
        fail(id, std::get<Error>(outcome));
    while (awaitingCommits_ == 0 && !held_.empty()) {
        const QByteArray next = std::move(held_.front());
        held_.pop_front();
        handle(next);
    }
}

void ServerSession::handle(const QByteArray &bytes) {
    // Counted before anything is built: a hostile message costs a walk over its bytes, never a
    // value tree. Before its hello a connection may send only what a hello needs.
    const wire::MessageLimits limits =
        welcomed_ ? wire::MessageLimits{server_.options().maxMessageBytes, wire::kMaxMessageItems, wire::kMaxMessageDepth}
                  : wire::MessageLimits{wire::kMaxHelloBytes, wire::kMaxHelloItems, 4};
    wire::Message m;
    try {
        if (const auto over = wire::scanMessage(bytes, limits)) {
            if (!welcomed_) {
                refuse(*over);
                return;
            }
            logServer(QStringLiteral("connection %1 from %2: %3").arg(number_).arg(peer_, over->toString()));
            fail(wire::peekId(bytes), *over);
            return;
        }
        m = wire::decode(bytes);
    } catch (const Error &e) {
        refuse(e);
        return;
    }
    try {
        dispatch(m);
    } catch (const Error &e) {
        if (e.code() == ErrorCode::Internal)
            logServer(
                QStringLiteral("connection %1 from %2: %3 failed: %4").arg(number_).arg(peer_, m.kind, e.toString()));
        fail(m.id, e);
    } catch (const std::exception &e) {
        logServer(QStringLiteral("connection %1 from %2: %3 failed: %4")
                      .arg(number_)
                      .arg(peer_, m.kind, QString::fromUtf8(e.what())));
        fail(m.id, Error(ErrorCode::Internal, QStringLiteral("the server failed")));
    }
}

void ServerSession::dispatch(const wire::Message &m) {
    if (!welcomed_) {
        if (m.kind == wire::kind::hello)
            hello(m);
        else
            refuse(Error(ErrorCode::FailedPrecondition, QStringLiteral("hello first")));
        return;
    }
    engine::Engine &engine = server_.engine();
    if (m.kind == wire::kind::get) {
        if (!m.body.isString()) throw Error(ErrorCode::InvalidArgument, QStringLiteral("malformed message: path"));
        answer(m.id, wire::encodeDocument(engine.getDocument(caller_, m.body.toString())));
    } else if (m.kind == wire::kind::query) {
        answer(m.id, wire::encodeQueryResult(engine.runQuery(caller_, wire::decodeQuery(m.body))));
    } else if (m.kind == wire::kind::count) {
        answer(m.id, QCborValue(engine.count(caller_, wire::decodeQuery(m.body))));
    } else if (m.kind == wire::kind::commit) {
        CommitRequest request = wire::decodeCommitRequest(m.body);
        server_.chargeWrites(caller_, request);
        server_.queueCommit(this, m.id, caller_, std::move(request));
        ++awaitingCommits_;
    } else if (m.kind == wire::kind::listen) {
        listen(m);
    } else if (m.kind == wire::kind::unlisten) {
        unlisten(m.id);
    } else if (m.kind == wire::kind::call) {
        const QCborMap body = m.body.toMap();
        if (!body.value(QStringLiteral("name")).isString())
            throw Error(ErrorCode::InvalidArgument, QStringLiteral("malformed message: function name"));
        async::fireAndForget(
            runFunction(QPointer<ServerSession>(this), m.id, caller_, body.value(QStringLiteral("name")).toString(),
                        wire::decodeValue(body.value(QStringLiteral("data")))),
            QStringLiteral("cloud-server"));
    } else if (m.kind == wire::kind::auth) {
        authenticate(m);
    } else {
        throw Error(ErrorCode::InvalidArgument, QStringLiteral("unknown message \"%1\"").arg(m.kind.left(40)));
    }
}

void ServerSession::hello(const wire::Message &m) {
    const QCborMap body = m.body.toMap();
    const QCborValue given = body.value(QStringLiteral("version"));
    const qint64 version = given.isInteger() ? given.toInteger() : -1;
    if (version != wire::kProtocolVersion) {
        refuse(Error(
            ErrorCode::FailedPrecondition,
            QStringLiteral("protocol version %1 is not spoken here (%2 is)").arg(version).arg(wire::kProtocolVersion)));
        return;
    }
    const QString token = body.value(QStringLiteral("token")).toString();
    try {
        caller_ = token.isEmpty() ? Caller{} : server_.tokenVerifier().verify(token);
    } catch (const Error &e) {
        refuse(e);
        return;
    }
    caller_.privileged = false;  // no token makes a device the server itself
    welcomed_ = true;
    socket_->setMaxAllowedIncomingMessageSize(quint64(server_.options().maxMessageBytes) * 2);
    logServer(QStringLiteral("connection %1 from %2 (%3)").arg(number_).arg(peer_, describe(caller_)));
    send({wire::kind::welcome, m.id, QCborMap{{QStringLiteral("version"), wire::kProtocolVersion}}});
    checkStanding();
}

void ServerSession::checkStanding() {
    // Listeners opened while a staff member stood keep hearing the restaurant: once the entry is
    // removed or deactivated, the connection ends, and what it asks again is refused.
    const int every = server_.options().staffStandingCheckMs;
    if (every <= 0 || standingTimer_) return;
    QPointer<ServerSession> self(this);
    standingTimer_ = Clock::instance().schedule(every, [self]() {
        if (!self) return;
        self->standingTimer_ = 0;
        const QVariantMap &claims = self->caller_.claims;
        const QString restaurant = claims.value(QStringLiteral("restaurantUid")).toString();
        if (!restaurant.isEmpty() && restaurant != self->caller_.uid &&
            !engine::StaffStanding(self->server_.engine().storage()).stands(claims)) {
            self->refuse(Error(ErrorCode::PermissionDenied, QStringLiteral("this staff member's access has ended")));
            return;
        }
        self->checkStanding();
    });
}

void ServerSession::authenticate(const wire::Message &m) {
    const QString token = m.body.toString();
    Caller next = token.isEmpty() ? Caller{} : server_.tokenVerifier().verify(token);
    next.privileged = false;
    caller_ = std::move(next);
    answer(m.id, QCborValue(true));
}

void ServerSession::listen(const wire::Message &m) {
    const qint64 listenId = m.id;
    unlisten(listenId);
    if (qint64(listens_.size()) >= server_.options().maxListensPerConnection) {
        send({wire::kind::listenError, listenId,
              wire::encodeError(
                  Error(ErrorCode::FailedPrecondition, QStringLiteral("more than %1 listeners on one connection")
                                                           .arg(server_.options().maxListensPerConnection)))});
        return;
    }
    try {
        const ListenTarget target = wire::decodeTarget(m.body);
        const engine::ListenerId engineId =
            server_.engine().listen(caller_, target, [this, listenId](const TargetChange &c) {
                send({wire::kind::change, listenId, wire::encodeChange(c)});
            });
        listens_[listenId] = engineId;
    } catch (const Error &e) {
        send({wire::kind::listenError, listenId, wire::encodeError(e)});
    }
}

void ServerSession::unlisten(qint64 listenId) {
    auto it = listens_.find(listenId);
    if (it == listens_.end()) return;
    server_.engine().unlisten(it->second);
    listens_.erase(it);
}

QCoro::Task<void> ServerSession::runFunction(QPointer<ServerSession> self, qint64 id, Caller caller, QString name,
                                             QVariant data) {
    std::optional<Error> error;
    QVariant result;
    try {
        auto run = self->server_.engine().callFunction(caller, name, data);
        result = co_await run;
    } catch (const Error &e) {
        error = e;
    } catch (const std::exception &e) {
        logServer(QStringLiteral("function %1 failed: %2").arg(name, QString::fromUtf8(e.what())));
        error = Error(ErrorCode::Internal, QStringLiteral("the function failed"));
    }
    if (!self) co_return;  // the device left meanwhile
    if (error) {
        self->fail(id, *error);
        co_return;
    }
    try {
        self->answer(id, wire::encodeValue(result));
    } catch (const Error &e) {
        self->fail(id, e);
    }
}

}  // namespace cloud::server
