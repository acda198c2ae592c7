#include "cloud/server/server_session.h"

#include "cloud/engine/staff_standing.h"
#include "cloud/server/cloud_server.h"
#include "cloud/server/frame_socket.h"
#include "cloud/value/document_limits.h"
#include "cloud/wire/message_scan.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QCborMap>
#include <QScopeGuard>

namespace cloud::server {

namespace {

constexpr size_t kMaxHeldMessages = 10000;
constexpr qint64 kMaxHeldBytes = 64 * 1024 * 1024;
// What one connection may have with the workers at once; what comes meanwhile waits its turn here.
constexpr int kMaxInFlight = 256;
constexpr qint64 kMaxInFlightBytes = 16 * 1024 * 1024;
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

// Kinds answered in their turn on the worker, with nothing held behind them. Any other (a
// commit, a token change, or a head the loop cannot read) is answered before what follows.
bool answeredInTurn(const QString &kind) {
    return kind == wire::kind::get || kind == wire::kind::query || kind == wire::kind::count ||
           kind == wire::kind::listen || kind == wire::kind::unlisten || kind == wire::kind::call;
}

Error malformed(const QString &what) {
    return Error(ErrorCode::InvalidArgument, QStringLiteral("malformed message: %1").arg(what));
}

}  // namespace

ServerSession::ServerSession(CloudServer &server, std::unique_ptr<FrameSocket> socket, quint64 number,
                             QString address, std::shared_ptr<LoopRelay> loop,
                             std::function<void(ServerSession *)> onClosed)
    : server_(server),
      loop_(std::move(loop)),
      socket_(std::move(socket)),
      number_(number),
      address_(std::move(address)),
      onClosed_(std::move(onClosed)) {
    peer_ = QStringLiteral("%1:%2").arg(address_).arg(socket_->peerPort());
    // Oversized messages are answered by the worker's count; far bigger ones are cut off at their
    // header. Until its hello, only a hello's worth is even received.
    socket_->setMaxMessageBytes(wire::kMaxHelloBytes * 2);
    FrameSocket::Handlers handlers;
    handlers.begins = [this] { return mayBegin(); };
    handlers.message = [this](const QByteArray &bytes) { onMessage(bytes); };
    handlers.text = [this] {
        refuse(Error(ErrorCode::InvalidArgument, QStringLiteral("text messages are not part of the protocol")));
    };
    handlers.drained = [this] { countPending(); };
    handlers.closed = [this] { closed(); };
    socket_->setHandlers(std::move(handlers));
    helloTimer_ = after(server_.options().helloTimeoutMs, [](ServerSession &s) {
        s.helloTimer_ = 0;
        if (!s.welcomed_) s.refuse(Error(ErrorCode::DeadlineExceeded, QStringLiteral("no hello in time")));
    });
}

ServerSession::~ServerSession() {
    endHelloWait();
    server_.notePending(-std::exchange(pending_, 0), 0);
    if (helloTimer_) Clock::instance().cancel(helloTimer_);
    if (standingTimer_) Clock::instance().cancel(standingTimer_);
    if (deferredTimer_) Clock::instance().cancel(deferredTimer_);
    endListens();
    socket_->setHandlers({});
}

uint64_t ServerSession::after(int64_t ms, std::function<void(ServerSession &)> fn) {
    return Clock::instance().schedule(ms, [self = ref(), fn = std::move(fn)] { self.post(fn); });
}

void ServerSession::endHelloWait() {
    if (std::exchange(awaitingHello_, false)) server_.endHelloWait(address_);
}

void ServerSession::closed() {
    logServer(QStringLiteral("connection %1 from %2 closed (%3)").arg(number_).arg(peer_, describe(caller_)));
    endHelloWait();
    countPending();
    endListens();
    if (auto done = std::exchange(onClosed_, {})) done(this);
}

void ServerSession::endListens() {
    // Listeners still being opened are ended as their opening comes back (see listened()).
    for (const auto &[id, l] : listens_) {
        if (l.engineId == 0) continue;
        CloudServer *server = &server_;
        server_.post(caller_, [server, engineId = l.engineId] { server->engine().unlisten(engineId); });
    }
    listens_.clear();
    waitingListens_.clear();
    deferred_.clear();
    flushing_.clear();
}

bool ServerSession::countPending() {
    const qint64 now = socket_->bytesToWrite();
    const qint64 delta = now - pending_;
    pending_ = now;
    return server_.notePending(delta, pending_) && pending_ <= server_.options().maxPendingBytes;
}

void ServerSession::sendBytes(const QByteArray &bytes) {
    if (!socket_->isOpen()) return;
    socket_->send(bytes);
    // One message alone is let through whatever its size: a device that reads gets even the largest.
    if (!countPending() && pending_ > bytes.size()) cutOff();
}

bool ServerSession::hold() {
    if (std::exchange(holding_, true)) return false;
    socket_->hold();
    return true;
}

void ServerSession::release() {
    if (!std::exchange(holding_, false)) return;
    socket_->release();
    countPending();
}

void ServerSession::cutOff() {
    if (std::exchange(cutOff_, true)) return;
    logServer(QStringLiteral("connection %1 from %2 reads too slowly: %3 bytes unsent; closed, its device catches "
                             "up when it reads again")
                  .arg(number_)
                  .arg(peer_)
                  .arg(pending_));
    // What it has not been sent is dropped at once; it reads the refusal right after what is on its
    // way, and listens again from where its cache stands.
    socket_->dropUnsent();
    countPending();
    refuse(Error(ErrorCode::Unavailable,
                 QStringLiteral("this device did not read its changes in time; it reconnects and catches up")));
}

void ServerSession::fail(qint64 id, const Error &e) {
    send({wire::kind::fail, id, wire::encodeError(e)});
}

void ServerSession::refuse(const Error &e) {
    logServer(QStringLiteral("connection %1 from %2 refused: %3").arg(number_).arg(peer_, e.toString()));
    send({wire::kind::refused, 0, wire::encodeError(e)});
    socket_->close(FrameSocket::kPolicyViolated, e.message().left(100));
}

bool ServerSession::mayBegin() {
    // A restaurant over its message budget is refused before the message's payload is read.
    if (!welcomed_ || server_.admitMessage(caller_)) return true;
    refuse(Error(ErrorCode::Unavailable, QStringLiteral("this restaurant sends faster than the server reads")));
    return false;
}

void ServerSession::onMessage(const QByteArray &bytes) {
    if (!welcomed_) {
        greet(bytes);
        return;
    }
    if (barriers_ == 0 && held_.empty() && inFlight_ < kMaxInFlight && inFlightBytes_ < kMaxInFlightBytes) {
        submit(bytes);
        return;
    }
    if (held_.size() >= kMaxHeldMessages || heldBytes_ + bytes.size() > kMaxHeldBytes) {
        refuse(Error(ErrorCode::FailedPrecondition, QStringLiteral("too many requests in flight")));
        return;
    }
    heldBytes_ += bytes.size();
    held_.push_back(bytes);
}

void ServerSession::takeUpHeld() {
    while (barriers_ == 0 && !held_.empty() && inFlight_ < kMaxInFlight && inFlightBytes_ < kMaxInFlightBytes &&
           socket_->isOpen()) {
        const QByteArray next = std::move(held_.front());
        held_.pop_front();
        heldBytes_ -= next.size();
        submit(next);
    }
}

QByteArray ServerSession::commitAnswer(qint64 id, const std::variant<CommitResult, Error> &outcome) {
    if (const auto *result = std::get_if<CommitResult>(&outcome))
        return wire::encode({wire::kind::ok, id, wire::encodeCommitResult(*result)});
    return wire::encode({wire::kind::fail, id, wire::encodeError(std::get<Error>(outcome))});
}

void ServerSession::committed(const QByteArray &answer) {
    // A commit is the one barrier with the worker, and its answer is all that comes back of it.
    --barriers_;
    --inFlight_;
    inFlightBytes_ -= barrierBytes_;
    sendBytes(answer);
    takeUpHeld();
}

void ServerSession::finished(qint64 bytes, bool releaseBarrier) {
    --inFlight_;
    inFlightBytes_ -= bytes;
    if (releaseBarrier) --barriers_;
    takeUpHeld();
}

void ServerSession::greet(const QByteArray &bytes) {
    // Before its hello a connection may send only what a hello needs, counted before anything is built.
    wire::Message m;
    try {
        if (const auto over = wire::scanMessage(bytes, {wire::kMaxHelloBytes, wire::kMaxHelloItems, 4})) {
            refuse(*over);
            return;
        }
        m = wire::decode(bytes);
    } catch (const Error &e) {
        refuse(e);
        return;
    }
    if (m.kind != wire::kind::hello) {
        refuse(Error(ErrorCode::FailedPrecondition, QStringLiteral("hello first")));
        return;
    }
    hello(m);
}

void ServerSession::submit(const QByteArray &bytes) {
    Job job{ref(),
            &server_,
            caller_,
            bytes,
            wire::peekKind(bytes),
            0,
            false,
            number_,
            peer_,
            nullptr};
    job.barrier = !answeredInTurn(job.kind);
    if (job.kind == wire::kind::listen) {
        const qint64 listenId = wire::peekId(bytes);
        unlisten(listenId);
        const int most = server_.options().maxListensPerConnection;
        if (qint64(listens_.size()) >= most) {
            send({wire::kind::listenError, listenId,
                  wire::encodeError(Error(ErrorCode::FailedPrecondition,
                                          QStringLiteral("more than %1 listeners on one connection").arg(most)))});
            return;
        }
        job.serial = nextSerial_++;
        job.outbox = outbox();
        listens_[listenId] = Listening{job.serial, 0};
    }
    if (job.barrier) {
        ++barriers_;
        barrierBytes_ = bytes.size();
    }
    ++inFlight_;
    inFlightBytes_ += bytes.size();
    server_.post(caller_, [job = std::move(job)] { work(job); });
}

void ServerSession::work(const Job &job) {
    CloudServer &server = *job.server;
    const SessionRef &self = job.session;
    const auto back = [&self](std::function<void(ServerSession &)> fn) { self.post(std::move(fn)); };
    const qint64 size = job.bytes.size();
    bool committing = false;  // its answer, by committed(), ends it
    const auto end = qScopeGuard([&] {
        if (!committing) back([size, release = job.barrier](ServerSession &s) { s.finished(size, release); });
    });
    const qint64 id = wire::peekId(job.bytes);
    const Caller &caller = job.caller;
    const bool reserved = job.kind == wire::kind::listen;
    // Ends the listen the loop set aside for this message: told to the device as the listen's
    // error, or only forgotten when the message is failed as a whole.
    const auto dropListen = [&](std::optional<Error> e) {
        back([id, serial = job.serial, e](ServerSession &s) { s.listenFailed(id, serial, e); });
    };

    // Counted before anything is built: a hostile message costs a walk over its bytes, never a
    // value tree.
    wire::Message m;
    try {
        qint64 items = 0;
        const auto over = wire::scanMessage(
            job.bytes, {server.options().maxMessageBytes, wire::kMaxMessageItems, wire::kMaxMessageDepth}, &items);
        server.chargeMessage(caller, items);
        if (over) {
            logServer(QStringLiteral("%1: %2").arg(job.who(), over->toString()));
            if (reserved) dropListen(std::nullopt);
            back([id, e = *over](ServerSession &s) { s.fail(id, e); });
            return;
        }
        if (items > 64 && job.kind == wire::kind::commit && !server.mayDecodeCommit(caller, items)) {
            // Refused before its fields are built: a restaurant over its budget costs a count only.
            back([id](ServerSession &s) {
                s.fail(id,
                       Error(ErrorCode::Unavailable, QStringLiteral("this restaurant is writing faster than the "
                                                                    "server takes; the write is sent again shortly")));
            });
            return;
        }
        m = wire::decode(job.bytes);
    } catch (const Error &e) {
        back([e](ServerSession &s) { s.refuse(e); });
        return;
    }
    try {
        // The loop chose how to wait for this message by its head: a body that says otherwise is refused.
        if ((!job.kind.isEmpty() && m.kind != job.kind) || (m.kind == wire::kind::listen && !reserved))
            throw malformed(QStringLiteral("its kind"));
        engine::Engine &engine = server.engine();
        // A read's answer, charged to the restaurant for its bytes and the fields it carries.
        const auto answerRead = [&](QCborValue body, qint64 fields) {
            const QByteArray bytes = wire::encode({wire::kind::ok, m.id, std::move(body)});
            server.chargeRead(caller, bytes.size(), fields);
            back([bytes](ServerSession &s) { s.sendBytes(bytes); });
        };
        if (m.kind == wire::kind::get) {
            if (!m.body.isString()) throw malformed(QStringLiteral("path"));
            server.admitRead(caller);
            const RemoteDocument doc = engine.getDocument(caller, m.body.toString());
            answerRead(wire::encodeDocument(doc), limits::fieldCount(doc.data));
        } else if (m.kind == wire::kind::query) {
            server.admitRead(caller);
            const QueryResult result = engine.runQuery(caller, wire::decodeQuery(m.body));
            qint64 fields = 0;
            for (const auto &d : result.documents) fields += limits::fieldCount(d.data);
            answerRead(wire::encodeQueryResult(result), fields);
        } else if (m.kind == wire::kind::count) {
            server.admitRead(caller);
            // A count reads each document it counts: a field's worth of work apiece.
            const qint64 n = engine.count(caller, wire::decodeQuery(m.body));
            answerRead(QCborValue(n), n);
        } else if (m.kind == wire::kind::commit) {
            CommitRequest request = wire::decodeCommitRequest(m.body);
            const qint64 charged = server.chargeWrites(caller, request);
            // Worked out here, in the restaurant's turn, so its turn on the commit lane is short.
            engine::Engine::CommitCall call = engine.prepare(caller, std::move(request));
            server.submitCommit(self, m.id, std::move(call), charged);
            committing = true;  // committed() answers it and lets the messages after it go
        } else if (m.kind == wire::kind::listen) {
            ListenTarget target;
            try {
                target = wire::decodeTarget(m.body);
            } catch (const Error &e) {
                dropListen(e);
                return;
            }
            workListen(job, m.id, target);
        } else if (m.kind == wire::kind::unlisten) {
            back([id = m.id](ServerSession &s) { s.unlisten(id); });
        } else if (m.kind == wire::kind::call) {
            const QCborMap body = m.body.toMap();
            if (!body.value(QStringLiteral("name")).isString()) throw malformed(QStringLiteral("function name"));
            const QString name = body.value(QStringLiteral("name")).toString();
            const QVariant data = wire::decodeValue(body.value(QStringLiteral("data")));
            async::fireAndForget(runFunction(&server, self, m.id, caller, name, data), QStringLiteral("cloud-server"));
        } else if (m.kind == wire::kind::auth) {
            back([id = m.id, token = m.body.toString()](ServerSession &s) { s.authenticate(id, token); });
        } else {
            throw Error(ErrorCode::InvalidArgument, QStringLiteral("unknown message \"%1\"").arg(m.kind.left(40)));
        }
    } catch (const Error &e) {
        if (e.code() == ErrorCode::Internal)
            logServer(QStringLiteral("%1: %2 failed: %3").arg(job.who(), m.kind, e.toString()));
        if (reserved) dropListen(std::nullopt);
        back([id = m.id, e](ServerSession &s) { s.fail(id, e); });
    } catch (const std::exception &e) {
        logServer(QStringLiteral("%1: %2 failed: %3").arg(job.who(), m.kind, QString::fromUtf8(e.what())));
        const Error failed(ErrorCode::Internal, QStringLiteral("the server failed"));
        if (reserved) dropListen(std::nullopt);
        back([id = m.id, failed](ServerSession &s) { s.fail(id, failed); });
    }
}

void ServerSession::workListen(const Job &job, qint64 listenId, const ListenTarget &target) {
    CloudServer &server = *job.server;
    const SessionRef &self = job.session;
    const quint64 serial = job.serial;
    if (server.readInDebt(job.caller)) {
        // A listen reads its target at once: over the read budget it waits for the budget.
        self.post([listenId, serial, target](ServerSession &s) {
            auto it = s.listens_.find(listenId);
            if (it == s.listens_.end() || it->second.serial != serial) return;
            s.waitingListens_.push_back({listenId, serial, target});
            s.scheduleDeferred();
        });
        return;
    }
    try {
        // The first change is the listen's answer, told here before listen() returns: its fields are
        // charged at once, so the next listen of the restaurant already finds the budget spent.
        const Caller caller = job.caller;
        CloudServer *at = &server;
        auto pending = std::make_shared<bool>(true);
        // A later change is only queued here: told inside the commit that made it, it is encoded
        // off the commit lane, and the listen's changes go out in the order told.
        const engine::ListenerId engineId = server.engine().listen(
            job.caller, target,
            [at, self, listenId, serial, pending, caller, outbox = job.outbox](const TargetChange &c) {
                if (!std::exchange(*pending, false)) {
                    outbox->tell(ToldChange{listenId, serial, c, 0, false});
                    return;
                }
                // The answer, told here on the worker before the listen opens to commits: encoded
                // and handed over here, it goes out before the worker's next answers and before
                // any change that follows it.
                qint64 paid = 0;
                for (const auto &d : c.members) paid += limits::fieldCount(d.data);
                at->chargeRead(caller, 0, paid);
                at->fanOut().tellNow(self, ToldChange{listenId, serial, c, paid, false});
            });
        self.loop->toLoop([at, session = self.session, listenId, serial, engineId, caller = job.caller] {
            if (session) {
                session->listened(listenId, serial, engineId);
                return;
            }
            at->post(caller, [at, engineId] { at->engine().unlisten(engineId); });
        });
    } catch (const Error &e) {
        self.post([listenId, serial, e](ServerSession &s) { s.listenFailed(listenId, serial, e); });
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
    holder_ = CloudServer::budgetHolder(caller_);
    welcomed_ = true;
    endHelloWait();
    socket_->setMaxMessageBytes(server_.options().maxMessageBytes * 2);
    logServer(QStringLiteral("connection %1 from %2 (%3)").arg(number_).arg(peer_, describe(caller_)));
    send({wire::kind::welcome, m.id, QCborMap{{QStringLiteral("version"), wire::kProtocolVersion}}});
    checkStanding();
}

void ServerSession::checkStanding() {
    // Listeners opened while a staff member stood keep hearing the restaurant: once the entry is
    // removed or deactivated, the connection ends, and what it asks again is refused.
    const int every = server_.options().staffStandingCheckMs;
    if (every <= 0 || standingTimer_) return;
    standingTimer_ = after(every, [](ServerSession &s) {
        s.standingTimer_ = 0;
        const QVariantMap claims = s.caller_.claims;
        const QString restaurant = claims.value(QStringLiteral("restaurantUid")).toString();
        if (restaurant.isEmpty() || restaurant == s.caller_.uid) {
            s.checkStanding();
            return;
        }
        // The entry is read on the restaurant's worker; the answer comes back here.
        CloudServer *server = &s.server_;
        server->post(s.caller_, [server, self = s.ref(), claims] {
            const bool stands = server->engine().withStorage(
                [&](const engine::Storage &storage) { return engine::StaffStanding(storage).stands(claims); });
            self.post([claims, stands](ServerSession &s) {
                if (!stands && s.caller_.claims == claims) {
                    s.refuse(Error(ErrorCode::PermissionDenied, QStringLiteral("this staff member's access has ended")));
                    return;
                }
                s.checkStanding();
            });
        });
    });
}

void ServerSession::authenticate(qint64 id, const QString &token) {
    try {
        Caller next = token.isEmpty() ? Caller{} : server_.tokenVerifier().verify(token);
        next.privileged = false;
        caller_ = std::move(next);
        holder_ = CloudServer::budgetHolder(caller_);
        answer(id, QCborValue(true));
    } catch (const Error &e) {
        fail(id, e);
    }
}

void ServerSession::listened(qint64 listenId, quint64 serial, engine::ListenerId engineId) {
    auto it = listens_.find(listenId);
    if (it != listens_.end() && it->second.serial == serial) {
        it->second.engineId = engineId;
        return;
    }
    // Ended by the device while it was being opened.
    CloudServer *server = &server_;
    server_.post(caller_, [server, engineId] { server->engine().unlisten(engineId); });
}

void ServerSession::listenFailed(qint64 listenId, quint64 serial, const std::optional<Error> &e) {
    auto it = listens_.find(listenId);
    if (it == listens_.end() || it->second.serial != serial) return;
    listens_.erase(it);
    if (e) send({wire::kind::listenError, listenId, wire::encodeError(*e)});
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

void ServerSession::heard(const std::vector<HeardChange> &batch) {
    for (const HeardChange &h : batch) {
        if (h.told.flushing)
            flushed(h);
        else
            hear(h);
    }
}

void ServerSession::hear(const HeardChange &heard) {
    const qint64 listenId = heard.told.listenId;
    auto listening = listens_.find(listenId);
    if (listening == listens_.end() || listening->second.serial != heard.told.serial) return;  // ended meanwhile
    if (heard.told.paidFields > 0) {
        // A listen's answer, let in by the budget when it was opened: it goes out now.
        deliver(heard);
        return;
    }
    // Over its read budget, a restaurant's changes wait (gathered, so they never pile up) and
    // go out once the budget has filled again; so do those heard while a gathered one is encoded.
    auto held = deferred_.find(listenId);
    if (held == deferred_.end() && !flushing_.contains(listenId)) {
        // Looked at and charged in one go: one look at the shared budget a change.
        if (heard.message.isEmpty()) {
            if (!server_.readInDebtOf(holder_)) return;  // nothing to send
        } else if (server_.chargeReadUnlessInDebt(holder_, heard.message.size(), std::max<qint64>(0, heard.fields))) {
            sendBytes(heard.message);
            return;
        }
    }
    if (held == deferred_.end())
        deferred_.emplace(listenId, heard.told.change);
    else
        gather(held->second, heard.told.change);
    scheduleDeferred();
}

void ServerSession::flushed(const HeardChange &heard) {
    const qint64 listenId = heard.told.listenId;
    auto listening = listens_.find(listenId);
    if (listening == listens_.end() || listening->second.serial != heard.told.serial) return;  // ended meanwhile
    flushing_.erase(listenId);
    deliver(heard);
    if (deferred_.contains(listenId)) scheduleDeferred();
}

void ServerSession::deliver(const HeardChange &heard) {
    if (heard.message.isEmpty()) return;
    server_.chargeReadOf(holder_, heard.message.size(), std::max<qint64>(0, heard.fields - heard.told.paidFields));
    sendBytes(heard.message);
}

const std::shared_ptr<ChangeOutbox> &ServerSession::outbox() {
    if (!outbox_) outbox_ = server_.fanOut().outbox(ref(), caller_);
    return outbox_;
}

void ServerSession::scheduleDeferred() {
    if (deferredTimer_) return;
    deferredTimer_ = after(kDeferredRetryMs, [](ServerSession &s) {
        s.deferredTimer_ = 0;
        // Each gathered change is encoded on the worker; the listen's next waits until it is sent.
        for (auto it = s.deferred_.begin(); it != s.deferred_.end() && !s.server_.readInDebt(s.caller_);) {
            const qint64 listenId = it->first;
            if (s.flushing_.contains(listenId)) {
                ++it;
                continue;
            }
            const auto listening = s.listens_.find(listenId);
            const TargetChange change = std::move(it->second);
            it = s.deferred_.erase(it);
            if (listening == s.listens_.end()) continue;
            s.flushing_.insert(listenId);
            s.outbox()->tell(ToldChange{listenId, listening->second.serial, change, 0, true});
        }
        // A few waiting listens a turn: each reads its target on the worker.
        for (int served = 0;
             served < kListensPerTurn && !s.waitingListens_.empty() && !s.server_.readInDebt(s.caller_); ++served) {
            const WaitingListen next = std::move(s.waitingListens_.front());
            s.waitingListens_.pop_front();
            Job job{s.ref(), &s.server_, s.caller_, {}, wire::kind::listen, next.serial, false, s.number_, s.peer_,
                    s.outbox()};
            s.server_.post(s.caller_, [job, next] { workListen(job, next.listenId, next.target); });
        }
        bool waiting = !s.waitingListens_.empty();
        for (const auto &[listenId, change] : s.deferred_) waiting = waiting || !s.flushing_.contains(listenId);
        if (waiting) s.scheduleDeferred();
    });
}

void ServerSession::unlisten(qint64 listenId) {
    deferred_.erase(listenId);
    flushing_.erase(listenId);
    std::erase_if(waitingListens_, [&](const WaitingListen &w) { return w.listenId == listenId; });
    auto it = listens_.find(listenId);
    if (it == listens_.end()) return;
    const engine::ListenerId engineId = it->second.engineId;
    listens_.erase(it);
    if (engineId == 0) return;  // still being opened: ended as it comes back (listened())
    CloudServer *server = &server_;
    server_.post(caller_, [server, engineId] { server->engine().unlisten(engineId); });
}

QCoro::Task<void> ServerSession::runFunction(CloudServer *server, SessionRef self, qint64 id, Caller caller,
                                             QString name, QVariant data) {
    QByteArray answer;
    try {
        auto run = server->engine().callFunction(caller, name, data);
        const QVariant result = co_await std::move(run);
        answer = wire::encode({wire::kind::ok, id, wire::encodeValue(result)});
    } catch (const Error &e) {
        answer = wire::encode({wire::kind::fail, id, wire::encodeError(e)});
    } catch (const std::exception &e) {
        logServer(QStringLiteral("function %1 failed: %2").arg(name, QString::fromUtf8(e.what())));
        answer = wire::encode({wire::kind::fail, id,
                               wire::encodeError(Error(ErrorCode::Internal, QStringLiteral("the function failed")))});
    }
    self.post([answer](ServerSession &s) { s.sendBytes(answer); });
}

}  // namespace cloud::server
