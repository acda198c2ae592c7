#include "cloud/server/server_session.h"

#include "cloud/engine/staff_standing.h"
#include "cloud/server/cloud_server.h"
#include "cloud/value/document_limits.h"
#include "cloud/wire/message_scan.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QCborMap>
#include <QPointer>

namespace cloud::server {

namespace {

constexpr size_t kMaxHeldMessages = 10000;
constexpr int kDeferredRetryMs = 100;
constexpr int kListensPerTurn = 2;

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
    if (deferredTimer_) Clock::instance().cancel(deferredTimer_);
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

void ServerSession::sendBytes(const QByteArray &bytes) {
    if (socket_->state() != QAbstractSocket::ConnectedState) return;
    socket_->sendBinaryMessage(bytes);
    if (!countPending()) {
        logServer(QStringLiteral("connection %1 from %2 reads too slowly; cut off").arg(number_).arg(peer_));
        socket_->abort();
        countPending();
    }
}

void ServerSession::answerRead(qint64 id, QCborValue body, qint64 fields) {
    const QByteArray bytes = wire::encode({wire::kind::ok, id, std::move(body)});
    server_.chargeRead(caller_, bytes.size(), fields);
    sendBytes(bytes);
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
    if (welcomed_ && !server_.admitMessage(caller_)) {
        refuse(Error(ErrorCode::Unavailable, QStringLiteral("this restaurant sends faster than the server reads")));
        return;
    }
    wire::Message m;
    try {
        qint64 items = 0;
        const auto over = wire::scanMessage(bytes, limits, &items);
        if (welcomed_) server_.chargeMessage(caller_, items);
        if (over) {
            if (!welcomed_) {
                refuse(*over);
                return;
            }
            logServer(QStringLiteral("connection %1 from %2: %3").arg(number_).arg(peer_, over->toString()));
            fail(wire::peekId(bytes), *over);
            return;
        }
        if (welcomed_ && items > 64 && wire::peekKind(bytes) == wire::kind::commit &&
            !server_.mayDecodeCommit(caller_, items)) {
            // Refused before its fields are built: a restaurant over its budget costs a count only.
            fail(wire::peekId(bytes),
                 Error(ErrorCode::Unavailable,
                       QStringLiteral("this restaurant is writing faster than the server takes; the write is sent again shortly")));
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
        server_.admitRead(caller_);
        const RemoteDocument doc = engine.getDocument(caller_, m.body.toString());
        answerRead(m.id, wire::encodeDocument(doc), limits::fieldCount(doc.data));
    } else if (m.kind == wire::kind::query) {
        server_.admitRead(caller_);
        const QueryResult result = engine.runQuery(caller_, wire::decodeQuery(m.body));
        qint64 fields = 0;
        for (const auto &d : result.documents) fields += limits::fieldCount(d.data);
        answerRead(m.id, wire::encodeQueryResult(result), fields);
    } else if (m.kind == wire::kind::count) {
        server_.admitRead(caller_);
        // A count reads each document it counts: a field's worth of work apiece.
        const qint64 n = engine.count(caller_, wire::decodeQuery(m.body));
        answerRead(m.id, QCborValue(n), n);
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
    if (server_.readInDebt(caller_) &&
        qint64(waitingListens_.size() + listens_.size()) < server_.options().maxListensPerConnection) {
        // A listen reads its target at once: over the read budget it waits for the budget.
        waitingListens_.push_back(m);
        scheduleDeferred();
        return;
    }
    try {
        const ListenTarget target = wire::decodeTarget(m.body);
        const engine::ListenerId engineId =
            server_.engine().listen(caller_, target, [this, listenId](const TargetChange &c) { hear(listenId, c); });
        listens_[listenId] = engineId;
    } catch (const Error &e) {
        send({wire::kind::listenError, listenId, wire::encodeError(e)});
    }
}

namespace {

// `next` told after `held`, as one change: each document once, where it ends.
void gather(TargetChange &held, const TargetChange &next) {
    if (next.reset) {
        held = next;
        return;
    }
    auto drop = [](std::vector<RemoteDocument> &list, const QString &path) {
        std::erase_if(list, [&](const RemoteDocument &d) { return d.path == path; });
    };
    for (const auto &d : next.members) {
        drop(held.members, d.path);
        drop(held.departed, d.path);
        held.members.push_back(d);
    }
    for (const auto &d : next.departed) {
        drop(held.members, d.path);
        drop(held.departed, d.path);
        if (!held.reset) held.departed.push_back(d);  // a reset names only what it holds
    }
    held.version = next.version;
}

}  // namespace

void ServerSession::hear(qint64 listenId, const TargetChange &change) {
    // Over its read budget, a restaurant's changes wait (gathered, so they never pile up) and
    // go out once the budget has filled again.
    auto held = deferred_.find(listenId);
    if (held != deferred_.end() || server_.readInDebt(caller_)) {
        if (held == deferred_.end())
            deferred_.emplace(listenId, change);
        else
            gather(held->second, change);
        scheduleDeferred();
        return;
    }
    deliver(listenId, change);
}

void ServerSession::deliver(qint64 listenId, const TargetChange &change) {
    const CloudServer::ChangeBody body = server_.changeBody(change);
    const QByteArray bytes = wire::encodeChangeMessage(listenId, body.bytes);
    server_.chargeRead(caller_, bytes.size(), body.fields);
    sendBytes(bytes);
}

void ServerSession::scheduleDeferred() {
    if (deferredTimer_) return;
    QPointer<ServerSession> self(this);
    deferredTimer_ = Clock::instance().schedule(kDeferredRetryMs, [self]() {
        if (!self) return;
        self->deferredTimer_ = 0;
        while (!self->deferred_.empty() && !self->server_.readInDebt(self->caller_)) {
            auto first = self->deferred_.begin();
            const qint64 listenId = first->first;
            const TargetChange change = std::move(first->second);
            self->deferred_.erase(first);
            self->deliver(listenId, change);
        }
        // A few waiting listens a turn: each reads its target, and the event loop serves everyone.
        for (int served = 0; served < kListensPerTurn && !self->waitingListens_.empty() &&
                             !self->server_.readInDebt(self->caller_);
             ++served) {
            const wire::Message listen = std::move(self->waitingListens_.front());
            self->waitingListens_.pop_front();
            self->listen(listen);
        }
        if (!self->deferred_.empty() || !self->waitingListens_.empty()) self->scheduleDeferred();
    });
}

void ServerSession::unlisten(qint64 listenId) {
    deferred_.erase(listenId);
    std::erase_if(waitingListens_, [&](const wire::Message &m) { return m.id == listenId; });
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
