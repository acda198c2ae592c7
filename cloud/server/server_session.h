#pragma once

#include "cloud/engine/engine.h"
#include "cloud/server/fan_out.h"
#include "cloud/server/loop_relay.h"
#include "cloud/wire/wire_protocol.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <variant>

namespace cloud::server {

class CloudServer;
class FrameSocket;

// One device's connection: its hello with the token, then requests answered from the engine
// and listeners whose changes are pushed as they happen. Malformed or oversized messages
// are answered with an error; nothing a device sends can throw out of here.
//
// The session lives on the I/O loop that owns its socket and only moves bytes there: after the
// hello, each message is counted, decoded, checked and answered on its restaurant's worker
// (CloudServer::post), which hands the answer back to that loop. A commit or a token change is
// answered before the messages that follow it are taken up.
class ServerSession final : public QObject {
public:
    // Made on the thread of `loop`, which owns the socket; `address` is the device's as it was
    // accepted (the socket forgets its peer once the device has gone).
    ServerSession(CloudServer &server, std::unique_ptr<FrameSocket> socket, quint64 number, QString address,
                  std::shared_ptr<LoopRelay> loop, std::function<void(ServerSession *)> onClosed);
    ~ServerSession() override;

    const Caller &caller() const { return caller_; }
    // The answer (encoded by commitAnswer()) of a commit this session sent; its later messages,
    // held meanwhile, go on.
    void committed(const QByteArray &answer);
    // A commit's answer message, encoded away from the loop.
    static QByteArray commitAnswer(qint64 id, const std::variant<CommitResult, Error> &outcome);
    // Changes of its listens as the fan-out encoded them, in the order they were told.
    void heard(const std::vector<HeardChange> &batch);
    // While held, what it sends waits; release() writes it together (see FrameSocket::hold).
    // False when it is held already.
    bool hold();
    void release();

private:
    // What a worker needs of the session to answer one message.
    struct Job {
        SessionRef session;
        CloudServer *server = nullptr;
        Caller caller;
        QByteArray bytes;
        QString kind;        // as peeked on the loop
        quint64 serial = 0;  // a listen's mark
        bool barrier = false;
        quint64 number = 0;  // the connection's, and its peer, for the log
        QString peer;
        std::shared_ptr<ChangeOutbox> outbox;  // where its listens' changes are told
        QString who() const { return QStringLiteral("connection %1 from %2").arg(number).arg(peer); }
    };
    static void work(const Job &job);
    static void workListen(const Job &job, qint64 listenId, const ListenTarget &target);

    // At a message's first frame, before its payload is read: false when it is refused.
    bool mayBegin();
    void onMessage(const QByteArray &bytes);
    void greet(const QByteArray &bytes);
    void submit(const QByteArray &bytes);
    void finished(qint64 bytes, bool releaseBarrier);
    void takeUpHeld();
    void hello(const wire::Message &m);
    void authenticate(qint64 id, const QString &token);
    void listened(qint64 listenId, quint64 serial, engine::ListenerId engineId);
    void listenFailed(qint64 listenId, quint64 serial, const std::optional<Error> &e);
    void unlisten(qint64 listenId);
    // Where this connection's listens are told their changes (made at the first listen).
    const std::shared_ptr<ChangeOutbox> &outbox();
    void hear(const HeardChange &heard);
    // A gathered change sent once the read budget let it go; the next may follow it.
    void flushed(const HeardChange &heard);
    void deliver(const HeardChange &heard);
    void scheduleDeferred();
    void send(const wire::Message &m) { sendBytes(wire::encode(m)); }
    void sendBytes(const QByteArray &bytes);
    void answer(qint64 id, QCborValue body) { send({wire::kind::ok, id, std::move(body)}); }
    void fail(qint64 id, const Error &e);
    void refuse(const Error &e);
    // Over its limit of unsent bytes: the unsent changes are dropped and the connection refused.
    void cutOff();
    void closed();
    void endListens();
    // Takes the unsent bytes (queued, and in the socket) into the server's count; false when over the limits.
    bool countPending();
    // Runs a function on the worker (and where its waits resume); its answer goes to the loop.
    static QCoro::Task<void> runFunction(CloudServer *server, SessionRef self, qint64 id, Caller caller,
                                         QString name, QVariant data);
    // How other threads reach this session.
    SessionRef ref() { return SessionRef{this, loop_}; }
    // Runs `fn` after `ms` on this session's loop, while the session lives (the clock's callbacks
    // may come on another thread).
    uint64_t after(int64_t ms, std::function<void(ServerSession &)> fn);
    // A connection waiting for its hello counts against the server's bound until it is welcomed or ends.
    void endHelloWait();

    CloudServer &server_;
    std::shared_ptr<LoopRelay> loop_;
    std::unique_ptr<FrameSocket> socket_;
    quint64 number_;
    QString peer_;
    QString address_;
    qint64 pending_ = 0;  // bytes sent that the device has not taken yet
    bool cutOff_ = false;
    bool holding_ = false;
    std::function<void(ServerSession *)> onClosed_;
    bool welcomed_ = false;
    bool awaitingHello_ = true;
    Caller caller_;
    QString holder_;  // whose budgets it spends: CloudServer::budgetHolder(caller_)
    // The device's listen id -> its listener: while `engineId` is 0 the worker is still opening it;
    // `serial` tells this listener's changes from those of an earlier one under the same id.
    struct Listening {
        quint64 serial = 0;
        engine::ListenerId engineId = 0;
    };
    std::map<qint64, Listening> listens_;
    std::shared_ptr<ChangeOutbox> outbox_;
    quint64 nextSerial_ = 1;
    uint64_t helloTimer_ = 0;
    uint64_t standingTimer_ = 0;
    // Listener changes waiting for the restaurant's read budget, gathered per listen id, and the
    // listens whose gathered change is being encoded (what they hear meanwhile waits behind it).
    std::map<qint64, TargetChange> deferred_;
    std::set<qint64> flushing_;
    uint64_t deferredTimer_ = 0;
    // Listens that wait for the read budget: the listen id, its mark and its target.
    struct WaitingListen {
        qint64 listenId;
        quint64 serial;
        ListenTarget target;
    };
    std::deque<WaitingListen> waitingListens_;
    void checkStanding();
    // Messages with the workers, and their bytes; commits and token changes among them not
    // answered yet (the messages after one are held until it is).
    int inFlight_ = 0;
    qint64 inFlightBytes_ = 0;
    int barriers_ = 0;
    qint64 barrierBytes_ = 0;  // of the one barrier with the worker
    std::deque<QByteArray> held_;
    qint64 heldBytes_ = 0;
};

}  // namespace cloud::server
