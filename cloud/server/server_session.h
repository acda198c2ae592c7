#pragma once

#include "cloud/engine/engine.h"
#include "cloud/wire/wire_protocol.h"

#include <QObject>
#include <QWebSocket>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <variant>

namespace cloud::server {

class CloudServer;

// One device's connection: its hello with the token, then requests answered from the engine
// and listeners whose changes are pushed as they happen. Malformed or oversized messages
// are answered with an error; nothing a device sends can throw out of here.
class ServerSession final : public QObject {
public:
    ServerSession(CloudServer &server, std::unique_ptr<QWebSocket> socket, quint64 number,
                  std::function<void(ServerSession *)> onClosed);
    ~ServerSession() override;

    const Caller &caller() const { return caller_; }
    bool welcomed() const { return welcomed_; }
    const QString &peerAddress() const { return address_; }
    // The answer of a commit this session queued; its later messages, held meanwhile, go on.
    void committed(qint64 id, const std::variant<CommitResult, Error> &outcome);

private:
    void onMessage(const QByteArray &bytes);
    void handle(const QByteArray &bytes);
    void dispatch(const wire::Message &m);
    void hello(const wire::Message &m);
    void authenticate(const wire::Message &m);
    void listen(const wire::Message &m);
    void unlisten(qint64 listenId);
    void hear(qint64 listenId, const TargetChange &change);
    void deliver(qint64 listenId, const TargetChange &change);
    void scheduleDeferred();
    void send(const wire::Message &m) { sendBytes(wire::encode(m)); }
    void sendBytes(const QByteArray &bytes);
    void answer(qint64 id, QCborValue body) { send({wire::kind::ok, id, std::move(body)}); }
    // An answer charged to the caller's read budget.
    // Sends a read's answer and charges its bytes and the fields it carries to the restaurant.
    void answerRead(qint64 id, QCborValue body, qint64 fields);
    void fail(qint64 id, const Error &e);
    void refuse(const Error &e);
    void closed();
    // Takes the socket's unsent bytes into the server's count; false when over the limits.
    bool countPending();
    static QCoro::Task<void> runFunction(QPointer<ServerSession> self, qint64 id, Caller caller, QString name,
                                         QVariant data);

    CloudServer &server_;
    std::unique_ptr<QWebSocket> socket_;
    quint64 number_;
    QString peer_;
    QString address_;
    qint64 pending_ = 0;  // bytes sent that the device has not taken yet
    std::function<void(ServerSession *)> onClosed_;
    bool welcomed_ = false;
    Caller caller_;
    std::map<qint64, engine::ListenerId> listens_;  // the device's listen id -> the engine's
    uint64_t helloTimer_ = 0;
    uint64_t standingTimer_ = 0;
    // Listener changes waiting for the restaurant's read budget, gathered per listen id.
    std::map<qint64, TargetChange> deferred_;
    uint64_t deferredTimer_ = 0;
    std::deque<wire::Message> waitingListens_;  // listens that wait for the read budget
    void checkStanding();
    // Messages that came after a commit not yet answered: answered in order after it.
    int awaitingCommits_ = 0;
    std::deque<QByteArray> held_;
};

}  // namespace cloud::server
