/*
 * Answers the client's calls from an engine in the same process while behaving like a network
 * link. The engine does its work during the call itself; the answer or event is then queued
 * through deliver(), stamped with the current epoch. Cutting the link raises the epoch, which
 * voids what is still queued, and fails the calls waiting in inFlight_. Listens get an id of this
 * class, mapped to the engine's own id in listens_.
 */
#include "cloud/client/in_process_transport.h"

#include "core/utils/clock.h"

#include <QMetaObject>
#include <QPointer>

namespace cloud {

namespace {
Error offline() {
    return Error(ErrorCode::Unavailable, QStringLiteral("the client is offline"));
}
}  // namespace

InProcessTransport::InProcessTransport(std::shared_ptr<engine::Engine> engine, Caller caller)
    : engine_(std::move(engine)), caller_(std::move(caller)) {}

InProcessTransport::~InProcessTransport() {
    for (auto &[id, l] : listens_) engine_->unlisten(l.engineId);
    for (auto &[id, fail] : inFlight_) fail(Error(ErrorCode::Unavailable, QStringLiteral("the link was closed")));
}

void InProcessTransport::deliver(std::function<void()> fn) {
    QPointer<InProcessTransport> self(this);
    const quint64 epoch = epoch_;
    // A cut between queuing and running voids the answer: queued at epoch 0, it finds epoch 1
    // after cutLink() and does nothing. The QPointer is for the clock, which is given the callback
    // without this object as its receiver.
    auto run = [self, epoch, fn = std::move(fn)]() {
        if (self && self->epoch_ == epoch) fn();
    };
    if (latencyMs_ <= 0)
        QMetaObject::invokeMethod(this, run, Qt::QueuedConnection);
    else
        Clock::instance().schedule(latencyMs_, run);
}

template <typename T>
QCoro::Task<T> InProcessTransport::call(std::function<T()> work) {
    if (!online_) return failedTask<T>(std::make_exception_ptr(offline()));
    auto c = std::make_shared<Completion<T>>();
    const quint64 id = nextCall_++;
    // This closure and the queued answer share one completion. The answer erases the entry before
    // settling it, and a cut voids the answer, so just one of them settles it.
    inFlight_[id] = [c](const Error &e) { c->fail(std::make_exception_ptr(e)); };
    // The request reaches the engine at once; only the answer travels back.
    std::exception_ptr error;
    std::optional<T> result;
    try {
        result = work();
    } catch (...) {
        error = std::current_exception();
    }
    deliver([this, c, id, error, result = std::move(result)]() mutable {
        inFlight_.erase(id);
        if (error)
            c->fail(error);
        else
            c->resolve(std::move(*result));
    });
    return awaitCompletion(c);
}

QCoro::Task<RemoteDocument> InProcessTransport::getDocument(QString path) {
    return call<RemoteDocument>([this, path]() { return engine_->getDocument(caller_, path); });
}

QCoro::Task<QueryResult> InProcessTransport::runQuery(QuerySpec query) {
    return call<QueryResult>([this, query]() { return engine_->runQuery(caller_, query); });
}

QCoro::Task<qint64> InProcessTransport::count(QuerySpec query) {
    return call<qint64>([this, query]() { return engine_->count(caller_, query); });
}

QCoro::Task<CommitResult> InProcessTransport::commit(CommitRequest request) {
    return call<CommitResult>([this, request]() { return engine_->commit(caller_, request); });
}

QCoro::Task<QVariant> InProcessTransport::callFunction(QString name, QVariant data) {
    if (!online_) throw offline();
    const Caller caller = caller_;
    // Held in the coroutine, so the engine outlives the wait even if this transport goes first.
    auto engine = engine_;
    auto reply = engine->callFunction(caller, name, data);
    QVariant answer = co_await reply;
    co_return answer;
}

qint64 InProcessTransport::listen(ListenTarget target, ChangeHandler onChange, ErrorHandler onError) {
    const qint64 id = nextListen_++;
    if (!online_) {
        deliver([onError]() { onError(offline()); });
        return id;
    }
    // Stored before the engine is asked, with engine id 0 until it replies; the catch below takes
    // the error handler back from here because it was moved in.
    listens_[id] = Listen{0, std::move(onChange), std::move(onError)};
    try {
        const auto engineId = engine_->listen(caller_, target, [this, id](const TargetChange &change) {
            deliver([this, id, change]() {
                // Looked up at delivery, so an event queued before unlisten() reaches nobody.
                auto it = listens_.find(id);
                if (it != listens_.end()) it->second.onChange(change);
            });
        });
        listens_[id].engineId = engineId;
    } catch (const Error &e) {
        ErrorHandler handler = listens_[id].onError;
        listens_.erase(id);
        deliver([handler, e]() { handler(e); });
    }
    return id;
}

void InProcessTransport::unlisten(qint64 id) {
    auto it = listens_.find(id);
    if (it == listens_.end()) return;
    engine_->unlisten(it->second.engineId);
    listens_.erase(it);
}

void InProcessTransport::cutLink(const QString &why) {
    // The epoch goes up first and both maps are emptied before any call is failed: a caller woken
    // by its failure may start a new call, which must land in the fresh map and not in the one
    // being walked.
    ++epoch_;
    auto calls = std::move(inFlight_);
    inFlight_.clear();
    for (auto &[id, fail] : calls) fail(Error(ErrorCode::Unavailable, why));
    auto listens = std::move(listens_);
    listens_.clear();
    for (auto &[id, l] : listens) {
        engine_->unlisten(l.engineId);
        ErrorHandler handler = l.onError;
        // Bypasses deliver(), so neither latency nor a second cut can delay or drop the news that
        // the listen ended.
        QMetaObject::invokeMethod(
            this, [handler, why]() { handler(Error(ErrorCode::Unavailable, why)); }, Qt::QueuedConnection);
    }
}

void InProcessTransport::announce(bool online) {
    QMetaObject::invokeMethod(
        this,
        [this, online]() {
            if (connectionHandler_) connectionHandler_(online);
        },
        Qt::QueuedConnection);
}

void InProcessTransport::setOnline(bool online) {
    if (online == online_) return;
    // Set before the cut, so a call made by a caller woken there already fails as offline.
    online_ = online;
    if (!online) cutLink(QStringLiteral("the client is offline"));
    announce(online);
}

void InProcessTransport::dropConnection() {
    if (!online_) return;
    cutLink(QStringLiteral("the connection was lost"));
    announce(false);
    announce(true);
}

}  // namespace cloud
