#include "cloud/server/cloud_server.h"

#include "cloud/auth/rate_limiter.h"
#include "cloud/server/server_session.h"
#include "cloud/value/document_limits.h"
#include "core/utils/log.h"

#include "cloud/server/frame_socket.h"
#include "cloud/server/guarded_server.h"
#include "cloud/server/http_connection.h"
#include "cloud/server/http_head.h"
#include "cloud/server/websocket_handshake.h"

#include <QMetaEnum>
#include <QSslServer>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <mutex>

namespace cloud::server {

namespace {

// A network with fewer connections waiting for their hello than this may use the reserve.
constexpr int kFewWaiting = 4;

}  // namespace

CloudServer::CloudServer(std::shared_ptr<engine::Engine> engine, std::shared_ptr<const TokenVerifier> verifier,
                         ServerOptions options)
    : engine_(std::move(engine)),
      verifier_(std::move(verifier)),
      options_(std::move(options)),
      admission_(options_.waitingCommits),
      writeBudget_(options_.writeFieldsPerSecond, options_.writeFieldsBurst),
      readBudget_(options_.readBytesPerSecond, options_.readBytesBurst),
      messageBudget_(options_.messageItemsPerSecond, options_.messageItemsBurst),
      relay_(std::make_shared<LoopRelay>(this)),
      workers_(std::make_unique<TenantQueues>(options_.workerThreads > 0 ? options_.workerThreads
                                                                         : std::max(2, QThread::idealThreadCount()))),
      fanOut_(std::make_unique<FanOut>(*this)) {
    if (!verifier_) verifier_ = std::make_shared<NoSignInVerifier>();
    // What runs after a commit (triggers) runs on the restaurant's worker too.
    engine_->setTurnRunner(this, [queues = workers_.get()](const QString &owner, std::function<void()> work) {
        queues->post(owner, std::move(work));
    });
    for (int i = 0; i < engine_->commitLanes(); ++i) committers_.emplace_back([this] { commitLoop(); });
}

CloudServer::~CloudServer() {
    stop();
    relay_->end();
}

void CloudServer::post(const Caller &caller, std::function<void()> job) {
    workers_->post(budgetHolder(caller), std::move(job));
}

void CloudServer::start() {
    HttpConnection::Limits limits{options_.maxAnonymousHttpBodyBytes, options_.maxHttpBodyBytes};
    limits.stallMs = options_.httpStallMs;
    const auto signedIn = [this](const QString &token) {
        try {
            verifier_->verify(token);
            return true;
        } catch (const std::exception &) {
            return false;  // not signed in: the limits for strangers apply
        }
    };
    const auto hold = [this, limits, signedIn](QTcpSocket *socket) {
        HttpConnection::Handoff handoff;
        handoff.upgrade = [this](QTcpSocket *s, qint64 headBytes) { acceptDevice(s, headBytes); };
        handoff.request = [this](HttpConnection *c, web::Request r) { serveHttp(c, std::move(r)); };
        new HttpConnection(socket, limits, signedIn, std::move(handoff), deviceAddress(*socket));
    };
    QTcpServer *listener = nullptr;
    if (options_.tls) {
        auto *tls = new GuardedServer<QSslServer>(options_.trustedProxies, options_.httpStallMs, hold, this);
        tls->setSslConfiguration(*options_.tls);
        listener = tls;
    } else {
        listener = new GuardedServer<QTcpServer>(options_.trustedProxies, options_.httpStallMs, hold, this);
    }
    if (listener->listen(options_.address, options_.port)) {
        port_ = listener->serverPort();
        listener_ = listener;
        if (!io_) {
            io_ = std::make_unique<IoThreads>(options_.ioThreads);
            sessions_.resize(size_t(io_->count()));
        }
        accepting_ = true;
    } else {
        delete listener;
        port_ = 0;
    }
    if (port_ == 0)
        throw Error(ErrorCode::Unavailable,
                    QStringLiteral("cannot listen on %1:%2").arg(options_.address.toString()).arg(options_.port));
}

void CloudServer::stop() {
    accepting_ = false;
    // The workers first: what they run finishes, what waits is dropped with its connection.
    // Work after commits goes to the event loop from now on.
    engine_->clearTurnRunner(this);
    workers_->stop();
    {
        std::lock_guard hold(commitMutex_);
        stopping_ = true;
        queuedCommits_.clear();
    }
    commitsWaiting_.notify_all();
    for (auto &c : committers_)
        if (c.joinable()) c.join();
    fanOut_->stop();  // after the lanes: nothing tells a listener any more
    // Each loop ends its own sessions, and then its thread.
    if (io_)
        io_->stop([this](IoThreads::Loop &loop) {
            const auto sessions = std::exchange(sessions_[size_t(loop.index)], {});
            for (ServerSession *s : sessions) delete s;
        });
    responders_.clear();
    if (listener_) listener_->close();
}

void CloudServer::acceptDevice(QTcpSocket *socket, qint64 headBytes) {
    if (!accepting_) {
        socket->abort();  // stopped: its held connection ends with it
        return;
    }
    QObject::disconnect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    const QString address = deviceAddress(*socket);
    const WebSocketHandshake handshake = WebSocketHandshake::answerTo(HttpHead::parse(socket->read(headBytes)));
    socket->write(handshake.answer);
    if (!handshake.accepted) {
        logLine(QStringLiteral("[cloud-server] connection from %1 refused: a bad WebSocket upgrade").arg(address));
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        return;
    }
    if (!beginHelloWait(address)) {
        logLine(QStringLiteral("[cloud-server] connection from %1 closed: too many connections waiting for their hello")
                    .arg(address));
        auto *closing = new FrameSocket(socket);
        closing->setParent(this);
        closing->setHandlers({.closed = [closing] { closing->deleteLater(); }});
        closing->close(FrameSocket::kPolicyViolated, QStringLiteral("too many connections"));
        return;
    }
    // Moved once the socket's own signal that brought the upgrade is over.
    IoThreads::Loop &loop = io_->take();
    QMetaObject::invokeMethod(
        this, [this, socket = QPointer<QTcpSocket>(socket), address, &loop] { handOver(socket, address, loop); },
        Qt::QueuedConnection);
}

bool CloudServer::beginHelloWait(const QString &address) {
    // Connections that never say hello cost nothing to open: only so many may wait at once.
    // Counted per network (/24, /64) like the sign-in limits, and the last quarter of the slots
    // kept for networks with only a few connections waiting: one network's many silent
    // connections never shut out a restaurant's device.
    const QString network = auth::addressBlock(address);
    QMutexLocker lock(&helloWaitsMutex_);
    const int waitingHere = awaitingHelloIn_.value(network);
    const bool busyNetwork = waitingHere >= kFewWaiting;
    const int cap = busyNetwork ? options_.maxAwaitingHello - options_.maxAwaitingHello / 4 : options_.maxAwaitingHello;
    if (awaitingHello_ >= cap || waitingHere >= options_.maxAwaitingHelloPerAddress) return false;
    ++awaitingHello_;
    ++awaitingHelloIn_[network];
    return true;
}

void CloudServer::endHelloWait(const QString &address) {
    const QString network = auth::addressBlock(address);
    QMutexLocker lock(&helloWaitsMutex_);
    --awaitingHello_;
    auto it = awaitingHelloIn_.find(network);
    if (it != awaitingHelloIn_.end() && --*it <= 0) awaitingHelloIn_.erase(it);
}

void CloudServer::handOver(QPointer<QTcpSocket> socket, const QString &address, IoThreads::Loop &loop) {
    // A connection that never became a session gives its places back.
    const auto giveBack = [this, address, &loop] {
        --loop.connections;
        endHelloWait(address);
    };
    if (!socket || !accepting_) {
        giveBack();
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    socket->setParent(nullptr);
    socket->moveToThread(&loop.thread);
    loop.relay->toLoop([this, socket = socket.data(), address, &loop, giveBack] {
        if (!accepting_) {
            giveBack();
            delete socket;
            return;
        }
        auto frames = std::make_unique<FrameSocket>(socket);
        auto *session = new ServerSession(*this, std::move(frames), nextConnection_++, address, loop.relay,
                                          [this, &loop](ServerSession *s) { forget(loop, s); });
        sessions_[size_t(loop.index)].insert(session);
    });
}

namespace {

// What a commit is charged before it runs (the fields it sends), and what it is charged once
// done (the documents it left stored, whole).
qint64 sentCost(const CommitRequest &request) {
    qint64 cost = 0;
    for (const auto &w : request.writes) cost += 1 + limits::fieldCount(w.data);
    return cost;
}

// What storing a document costs: its fields and its size.
qint64 storedCost(const QVariantMap &data) {
    return 1 + limits::fieldCount(data) + limits::storedBytes(data) / 1024;
}

qint64 doneCost(const CommitResult &result) {
    qint64 cost = 0;
    for (const auto &d : result.documents) cost += storedCost(d.data);
    return cost;
}

// A commit costing more than this is heavy: it goes in a group of its restaurant's own, so the
// light commits of the others never wait in its group.
constexpr qint64 kHeavyCommit = 1000;

// doneCost() of a commit that is not heavy; none for one that is, known without counting a
// wide document through (that is left to its restaurant's worker, off the commit lane).
std::optional<qint64> lightCost(const CommitResult &result) {
    qint64 cost = 0;
    for (const auto &d : result.documents) {
        if (!limits::fieldsAtMost(d.data, kHeavyCommit)) return std::nullopt;
        cost += storedCost(d.data);
        if (cost > kHeavyCommit) return std::nullopt;
    }
    return cost;
}

}  // namespace

QString CloudServer::budgetHolder(const Caller &caller) {
    const QString restaurant = caller.claims.value(QStringLiteral("restaurantUid")).toString();
    return restaurant.isEmpty() ? caller.uid : restaurant;
}

qint64 CloudServer::chargeWrites(const Caller &caller, const CommitRequest &request) {
    const QString who = budgetHolder(caller);
    const qint64 cost = sentCost(request);
    if (!readBudget_.take(who, 0) || !writeBudget_.take(who, cost))
        throw Error(
            ErrorCode::Unavailable,
            QStringLiteral("this restaurant is writing faster than the server takes; the write is sent again shortly"));
    return cost;
}

void CloudServer::admitRead(const Caller &caller) {
    if (!readBudget_.take(budgetHolder(caller), 0))
        throw Error(ErrorCode::Unavailable,
                    QStringLiteral("this restaurant is reading faster than the server sends; try again shortly"));
}

bool CloudServer::admitMessage(const Caller &caller) {
    return messageBudget_.holds(budgetHolder(caller), 0);
}

void CloudServer::chargeMessage(const Caller &caller, qint64 items) {
    messageBudget_.charge(budgetHolder(caller), items);
}

bool CloudServer::mayDecodeCommit(const Caller &caller, qint64 items) {
    // A field sent is a name and a value: two items.
    const QString who = budgetHolder(caller);
    return readBudget_.holds(who, 0) && writeBudget_.holds(who, items / 2);
}

bool CloudServer::readInDebt(const Caller &caller) {
    return readInDebtOf(budgetHolder(caller));
}

void CloudServer::chargeRead(const Caller &caller, qint64 bytes, qint64 fields) {
    chargeReadOf(budgetHolder(caller), bytes, fields);
}

bool CloudServer::readInDebtOf(const QString &holder) {
    return !readBudget_.holds(holder, 0);
}

void CloudServer::chargeReadOf(const QString &holder, qint64 bytes, qint64 fields) {
    readBudget_.charge(holder, bytes + fields * options_.readBytesPerField);
}

bool CloudServer::chargeReadUnlessInDebt(const QString &holder, qint64 bytes, qint64 fields) {
    return readBudget_.chargeUnlessInDebt(holder, bytes + fields * options_.readBytesPerField);
}

struct CloudServer::EncodedChange {
    std::once_flag once;
    ChangeBody body;
    qint64 counted = 0;  // its bytes in changeBodiesBytes_
};

CloudServer::ChangeBody CloudServer::changeBody(const TargetChange &change) {
    // A cache, not a second store: the newest bodies, never past a bound.
    constexpr qint64 kMaxCachedBytes = 64 * 1024 * 1024;
    constexpr size_t kMaxCached = 4096;
    const QByteArray mark = wire::changeMark(change);
    std::shared_ptr<EncodedChange> entry;
    {
        QMutexLocker lock(&changeBodiesMutex_);
        std::shared_ptr<EncodedChange> &slot = changeBodies_[mark];
        if (!slot) {
            slot = std::make_shared<EncodedChange>();
            changeBodyOrder_.push_back(mark);
        }
        entry = slot;
    }
    bool encodedHere = false;
    std::call_once(entry->once, [&] {
        entry->body.bytes = wire::encodeChange(change).toCbor();
        for (const auto &d : change.members) entry->body.fields += limits::fieldCount(d.data);
        encodedHere = true;
    });
    if (encodedHere) {
        QMutexLocker lock(&changeBodiesMutex_);
        auto kept = changeBodies_.find(mark);
        if (kept != changeBodies_.end() && kept->second == entry) {
            entry->counted = entry->body.bytes.size() + mark.size();
            changeBodiesBytes_ += entry->counted;
        }
        while (!changeBodyOrder_.empty() &&
               (changeBodiesBytes_ > kMaxCachedBytes || changeBodyOrder_.size() > kMaxCached)) {
            auto oldest = changeBodies_.find(changeBodyOrder_.front());
            changeBodyOrder_.pop_front();
            if (oldest == changeBodies_.end()) continue;
            changeBodiesBytes_ -= oldest->second->counted;
            changeBodies_.erase(oldest);
        }
    }
    return entry->body;
}

bool CloudServer::notePending(qint64 delta, qint64 sessionPending) {
    const qint64 total = pendingBytes_ += delta;
    if (total <= options_.maxTotalPendingBytes) return true;
    const qint64 share = options_.maxTotalPendingBytes / qint64(std::max<std::size_t>(1, connectionCount()));
    return sessionPending <= share;
}

void CloudServer::forget(IoThreads::Loop &loop, ServerSession *session) {
    if (!sessions_[size_t(loop.index)].erase(session)) return;
    --loop.connections;
    session->deleteLater();  // it may be inside its own call stack
}

void CloudServer::submitCommit(SessionRef session, qint64 id, engine::Engine::CommitCall call, qint64 charged) {
    QString holder = budgetHolder(call.caller);
    if (std::optional<Error> refusal = admission_.admit(holder)) {
        writeBudget_.charge(holder, -charged);  // not done: its retry pays
        session.post([bytes = ServerSession::commitAnswer(id, *refusal)](ServerSession &s) { s.committed(bytes); });
        return;
    }
    {
        std::lock_guard hold(commitMutex_);
        if (stopping_) return;
        queuedCommits_.push_back(QueuedCommit{std::move(session), id, std::move(call), std::move(holder), charged,
                                             CommitAdmission::Clock::now()});
    }
    commitsWaiting_.notify_one();
}

int CloudServer::commitsQueued() {
    std::lock_guard hold(commitMutex_);
    return int(queuedCommits_.size());
}

void CloudServer::commitLoop() {
    std::unique_lock hold(commitMutex_);
    while (!stopping_) {
        std::vector<QueuedCommit> overdue;
        std::vector<QueuedCommit> group = takeGroup(overdue);
        if (group.empty() && overdue.empty()) {
            commitsWaiting_.wait(hold);
            continue;
        }
        if (!queuedCommits_.empty()) commitsWaiting_.notify_one();  // a full group may leave some for another lane
        hold.unlock();
        shed(std::move(overdue));
        if (group.empty()) {
            hold.lock();
            continue;
        }
        const auto stageStart = CommitAdmission::Clock::now();
        const std::set<QString> heavy = commitTogether(group);
        if (heavy.empty()) admission_.staged(int(group.size()), CommitAdmission::Clock::now() - stageStart);
        // A heavy commit's request and what was prepared of it are freed on its restaurant's
        // worker: freeing 20,000 fields holds the lane as long as building them.
        for (auto &q : group)
            if (heavy.contains(q.holder))
                workers_->post(q.holder, [gone = std::make_shared<engine::Engine::CommitCall>(std::move(q.call))] {});
        for (const auto &q : group) admission_.answered(q.holder);
        hold.lock();
        for (const auto &q : group) {
            committingFor_.erase(q.holder);
            if (heavy.contains(q.holder))
                heavyWriters_.insert(q.holder);
            else
                heavyWriters_.erase(q.holder);
        }
        // Their next commits may go now, on whichever thread is free.
        commitsWaiting_.notify_all();
    }
}

void CloudServer::shed(std::vector<QueuedCommit> overdue) {
    for (auto &q : overdue) {
        writeBudget_.charge(q.holder, -q.charged);  // not done: its retry pays
        admission_.gaveUp(q.holder);
        q.session.post([bytes = ServerSession::commitAnswer(q.id, admission_.refusal())](ServerSession &s) {
            s.committed(bytes);
        });
        if (q.charged > kHeavyCommit)
            workers_->post(q.holder, [gone = std::make_shared<engine::Engine::CommitCall>(std::move(q.call))] {});
    }
}

std::vector<CloudServer::QueuedCommit> CloudServer::takeGroup(std::vector<QueuedCommit> &overdue) {
    const auto now = CommitAdmission::Clock::now();
    std::vector<QueuedCommit> group;
    std::set<QString> taking;
    std::set<QString> passed;  // restaurants with a commit left waiting: their later ones wait too
    bool alone = false;        // the group is one heavy writer's
    const size_t most = size_t(admission_.mostPerStage());
    for (auto it = queuedCommits_.begin(); it != queuedCommits_.end() && group.size() < most;) {
        if (admission_.overdue(it->admitted, now)) {
            overdue.push_back(std::move(*it));
            it = queuedCommits_.erase(it);
            continue;
        }
        const QString &who = it->holder;
        bool take = false;
        if (!passed.contains(who) && !committingFor_.contains(who)) {
            const bool heavy = heavyWriters_.contains(who) || it->charged > kHeavyCommit;
            if (group.empty()) {
                take = true;
                alone = heavy;
            } else {
                take = alone ? taking.contains(who) : !heavy;
            }
        }
        if (!take) {
            passed.insert(who);
            ++it;
            continue;
        }
        taking.insert(who);
        group.push_back(std::move(*it));
        it = queuedCommits_.erase(it);
    }
    committingFor_.insert(taking.begin(), taking.end());
    return group;
}

std::set<QString> CloudServer::commitTogether(const std::vector<QueuedCommit> &queued) {
    // The group's changes and its light answers reach the fan-out's thread in one wake.
    const FanOut::Gathering gathering(*fanOut_);
    std::vector<engine::Engine::CommitCall> calls;
    calls.reserve(queued.size());
    for (const auto &q : queued) calls.push_back(q.call);
    std::vector<std::variant<CommitResult, Error>> outcomes;
    try {
        outcomes = engine_->commitGroup(calls);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[cloud-server] commits failed: %1").arg(QString::fromUtf8(e.what())));
        outcomes.assign(calls.size(), Error(ErrorCode::Internal, QStringLiteral("the server failed")));
    }
    std::set<QString> heavy;
    // The light answers go to the loop together, after the changes their commits told.
    std::vector<CommitAnswer> answers;
    for (size_t i = 0; i < queued.size(); ++i) {
        const QueuedCommit &q = queued[i];
        // The work beyond what was taken up front is charged now that it is known.
        const auto chargeDone = [this, holder = q.holder, charged = q.charged](qint64 cost) {
            if (cost > charged) writeBudget_.charge(holder, cost - charged);
        };
        std::optional<qint64> light = 0;
        if (const auto *done = std::get_if<CommitResult>(&outcomes[i])) {
            light = lightCost(*done);
            if (light)
                chargeDone(*light);
            else
                heavy.insert(q.holder);
        }
        // The answer goes to the loop as bytes. A light one is encoded here at once; a heavy one
        // (the documents it stored, whole) on its restaurant's worker, off the commit lane, where
        // its cost is counted too.
        auto answer = [session = q.session, id = q.id](const std::variant<CommitResult, Error> &outcome) {
            session.post([bytes = ServerSession::commitAnswer(id, outcome)](ServerSession &s) { s.committed(bytes); });
        };
        if (light) {
            answers.push_back(CommitAnswer{q.session, ServerSession::commitAnswer(q.id, outcomes[i])});
            continue;
        }
        workers_->post(q.holder, [answer, chargeDone, outcome = std::move(outcomes[i])] {
            chargeDone(doneCost(std::get<CommitResult>(outcome)));
            answer(outcome);
        });
    }
    if (!answers.empty()) fanOut_->answer(std::move(answers));
    return heavy;
}

void CloudServer::addHttpRoute(QHttpServerRequest::Method method, const QString &pathPrefix, web::Handler handler) {
    const QByteArray name =
        QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method))).toUpper();
    routes_.push_back(Route{name, pathPrefix, std::move(handler)});
}

QString CloudServer::httpTenant(const web::Request &request) const {
    const QString network = QStringLiteral("network ") + auth::addressBlock(request.remoteAddress);
    const QString token = request.bearerToken();
    if (token.isEmpty()) return network;
    try {
        return budgetHolder(verifier_->verify(token));
    } catch (const std::exception &) {
        return network;  // a bad token is the handler's to answer, in the turn of the sender's network
    }
}

void CloudServer::serveHttp(HttpConnection *connection, web::Request request) {
    // A WebSocket's upgrade comes first on its own connection (see HttpConnection): a later one is
    // an HTTP request like any other.
    const QString path = QUrl::fromPercentEncoding(request.path.toLatin1());
    const Route *best = nullptr;
    for (const auto &r : routes_) {
        if (r.method != request.method || !path.startsWith(r.prefix)) continue;
        if (!best || r.prefix.size() > best->prefix.size()) best = &r;
    }
    if (!best) {
        connection->answer(web::Response{404, "text/plain", {}});
        return;
    }
    // Only bytes here: the request is answered on a worker, and its answer written back here
    // to the connection, when it is still there.
    const QString tenant = httpTenant(request);
    const quint64 number = nextResponder_++;
    responders_.emplace(number, connection);
    workers_->post(tenant, [handler = best->handler, request = std::move(request), relay = relay_, this, number]() {
        runHttp(handler, request, relay, this, number);
    });
}

QCoro::Task<void> CloudServer::runHttp(web::Handler handler, web::Request request, std::shared_ptr<LoopRelay> relay,
                                       CloudServer *server, quint64 responder) {
    const QString path = request.path;
    web::Response response;
    try {
        auto running = handler(std::move(request));
        response = co_await std::move(running);
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[cloud-server] HTTP %1 failed: %2").arg(path, QString::fromUtf8(e.what())));
        response = web::Response::error(Error(ErrorCode::Internal, QStringLiteral("the request failed")));
    }
    relay->toLoop([server, responder, response] { server->respond(responder, response); });
}

void CloudServer::respond(quint64 responder, const web::Response &response) {
    auto it = responders_.find(responder);
    if (it == responders_.end()) return;
    const QPointer<HttpConnection> connection = it->second;
    responders_.erase(it);
    if (connection) connection->answer(response);
}

}  // namespace cloud::server
