#pragma once

#include "cloud/engine/engine.h"
#include "cloud/functions/web.h"
#include "cloud/server/commit_admission.h"
#include "cloud/server/fan_out.h"
#include "cloud/server/io_threads.h"
#include "cloud/server/loop_relay.h"
#include "cloud/server/tenant_queues.h"
#include "cloud/server/token_verifier.h"
#include "cloud/server/write_budget.h"
#include "cloud/wire/wire_protocol.h"

#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>

namespace cloud::server {

class HttpConnection;
class ServerSession;

struct ServerOptions {
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 0;  // 0: any free port
    std::optional<QSslConfiguration> tls;
    // Balancers (network, prefix length) whose connections begin with a PROXY header naming the
    // device: every limit counts that device's address. A PROXY header from anyone else is refused.
    QList<QPair<QHostAddress, int>> trustedProxies;
    qint64 maxMessageBytes = wire::kMaxMessageBytes;
    // Bytes one connection may have waiting unsent (a single message may be larger): past it its
    // unsent changes are dropped and it is refused; its device reconnects and catches up.
    qint64 maxPendingBytes = 8 * 1024 * 1024;
    // A connection that has not said hello by then is closed.
    int helloTimeoutMs = 10000;
    // Listeners one connection may hold at once.
    int maxListensPerConnection = 1000;
    // What all connections together may have waiting to be read by their devices; past it the
    // connection with more than its share is cut off.
    qint64 maxTotalPendingBytes = 128 * 1024 * 1024;
    // How often a staff member's connection checks that its staff entry still stands (0: never).
    int staffStandingCheckMs = 0;
    // An HTTP request whose head or body stops coming for this long is dropped.
    int httpStallMs = 10'000;
    // Connections that have not said hello yet, in all and from one network (/24, /64); more are
    // closed at once, and the last quarter is kept for networks with only a few waiting.
    int maxAwaitingHello = 256;
    int maxAwaitingHelloPerAddress = 16;
    // HTTP bodies: read only up to this before the request is signed in, and never beyond the
    // second (the largest upload).
    qint64 maxAnonymousHttpBodyBytes = 64 * 1024;
    qint64 maxHttpBodyBytes = 210 * 1024 * 1024;
    // Document fields one restaurant may write: this many a second on average, and at most the
    // burst at once (room for the widest document allowed).
    // A write is charged for what it makes the server do: the fields of every document it
    // leaves stored (and a field per KiB of their size), so a one-field change of the widest
    // document costs as much as writing it whole.
    qint64 writeFieldsPerSecond = 1'000;
    qint64 writeFieldsBurst = 30'000;
    // Bytes one restaurant's devices may have been sent in answers and listener changes; past
    // it their reads are refused (unavailable, which devices retry) and so are their writes.
    // Listener changes and new listens beyond it wait (changes gathered per listener) until the
    // budget has filled again.
    qint64 readBytesPerSecond = 8 * 1024 * 1024;
    qint64 readBytesBurst = 128 * 1024 * 1024;
    // What a field sent costs on top of its bytes: reading, decoding and encoding a document is
    // work per field, so a wide document of small fields costs what its work costs.
    qint64 readBytesPerField = 64;
    // Items (of the CBOR a message is made of) one restaurant's devices may send: counting them
    // is the server's first work on a message. Past the budget its connections are closed.
    qint64 messageItemsPerSecond = 500'000;
    qint64 messageItemsBurst = 4'000'000;
    // Threads that decode, check, store and encode the restaurants' requests (0: one per core).
    int workerThreads = 0;
    // Threads that own the devices' connections, each with its own event loop
    // (0: IoThreads::defaultCount(), from the CPUs this process may use).
    int ioThreads = 0;
    // Commits that may wait to be stored, of one restaurant and of all (see CommitAdmission);
    // past them a write is refused at once with this retry hint.
    CommitAdmission::Bounds waitingCommits;
};

// The engine served over WebSocket (TLS when configured) on one port, which also carries
// the HTTP routes that other services plug in (function endpoints, file downloads).
//
// Connections are accepted, TLS-handshaken and served HTTP on the server's own event loop; a
// device's connection is handed, once its upgrade is answered, to one of the I/O threads
// (IoThreads), where its session lives from then on.
class CloudServer final : public QObject {
public:
    CloudServer(std::shared_ptr<engine::Engine> engine, std::shared_ptr<const TokenVerifier> verifier,
                ServerOptions options = {});
    ~CloudServer() override;

    // Starts listening; fails with unavailable when the address cannot be taken.
    void start();
    // The port it listens on (after start).
    quint16 port() const { return port_; }
    // Ends every connection and stops listening.
    void stop();

    // Requests whose method matches and whose path starts with `pathPrefix` go to `handler`
    // (the longest matching prefix wins); others are answered 404. The handler runs on the
    // worker of the caller's restaurant (by the bearer token; of the caller's network without
    // one), and its answer is written on the event loop.
    void addHttpRoute(QHttpServerRequest::Method method, const QString &pathPrefix, web::Handler handler);

    void setTokenVerifier(std::shared_ptr<const TokenVerifier> verifier) { verifier_ = std::move(verifier); }
    const TokenVerifier &tokenVerifier() const { return *verifier_; }
    engine::Engine &engine() { return *engine_; }
    const ServerOptions &options() const { return options_; }
    // Devices' connections, from any thread.
    std::size_t connectionCount() const { return io_ ? std::size_t(io_->connections()) : 0; }
    // The I/O threads the connections are spread over (after start).
    int ioThreadCount() const { return io_ ? io_->count() : 0; }

    // Runs `job` on a worker, after the jobs posted before for the caller's restaurant: one
    // restaurant's requests keep their order, different restaurants' run side by side.
    void post(const Caller &caller, std::function<void()> job);
    // Encodes the listeners' changes and hands them to their sessions.
    FanOut &fanOut() { return *fanOut_; }
    // From a worker: the commit joins the next group, which the storage makes durable in one
    // step while the commits that come meanwhile gather for the group after it; the session
    // hears of its own on its loop. A restaurant's commits go in the order sent, one group
    // at a time; on a storage that stages commits other restaurants' groups go meanwhile, and a
    // restaurant whose commits are heavy has groups of its own. `call` is Engine::prepare()'s,
    // `charged` what chargeWrites() took for it.
    // Past the bounds on waiting commits it is refused at once instead (unavailable with a retry
    // hint), and what it was charged is given back.
    void submitCommit(SessionRef session, qint64 id, engine::Engine::CommitCall call, qint64 charged);
    // Commits refused so far because too many waited.
    qint64 commitsShed() const { return admission_.refused(); }
    // Commits taken and not answered yet.
    int commitsWaiting() const { return admission_.waiting(); }
    // Of those, the ones no lane has taken yet.
    int commitsQueued();

    // A change's body as sent, encoded once for all the listeners that hear the same change,
    // and the fields of the documents it carries. From any thread (a worker's).
    struct ChangeBody {
        QByteArray bytes;
        qint64 fields = 0;
    };
    ChangeBody changeBody(const TargetChange &change);

    // What the session's device has not read yet changed by `delta` bytes (on its loop); false when the
    // session should be cut off for holding more than its share of the server's limit.
    bool notePending(qint64 delta, qint64 sessionPending);
    // A connection that was waiting for its hello no longer is (welcomed or ended), from its loop.
    void endHelloWait(const QString &address);
    // Charges the commit to its caller's restaurant; fails with unavailable (which devices retry
    // later) when the restaurant has used up its write budget for now. Returns what it took.
    qint64 chargeWrites(const Caller &caller, const CommitRequest &request);
    // Fails with unavailable while the caller's restaurant has sent more than its read budget.
    void admitRead(const Caller &caller);
    // Charges what was sent to the caller's restaurant (answers and listener changes): its bytes
    // and the fields of the documents in it.
    void chargeRead(const Caller &caller, qint64 bytes, qint64 fields);
    // Whether the caller's restaurant may send another message (false: it is over its budget).
    bool admitMessage(const Caller &caller);
    void chargeMessage(const Caller &caller, qint64 items);
    // Whether a commit of this many items may be decoded at all: the restaurant can pay for its fields.
    bool mayDecodeCommit(const Caller &caller, qint64 items);
    // Whether the caller's restaurant has been sent more than its read budget for now.
    bool readInDebt(const Caller &caller);
    // The same for a budget holder by name, for what a server function reads on its behalf
    // (from any thread).
    bool readInDebtOf(const QString &holder);
    void chargeReadOf(const QString &holder, qint64 bytes, qint64 fields);
    // Both in one: charges what is sent unless the holder is in debt (false: nothing charged).
    bool chargeReadUnlessInDebt(const QString &holder, qint64 bytes, qint64 fields);
    // Who pays for a caller's work: its restaurant (its own uid when it has none).
    static QString budgetHolder(const Caller &caller);

private:
    struct Route {
        QByteArray method;  // "POST"
        QString prefix;
        web::Handler handler;
    };

    struct QueuedCommit {
        SessionRef session;
        qint64 id = 0;
        engine::Engine::CommitCall call;
        QString holder;      // whose budget it is charged to: its restaurant
        qint64 charged = 0;  // what was taken of the budget before it was done
        CommitAdmission::Clock::time_point admitted;
    };

    // A connection whose first head (`headBytes` long, unread) asks for a WebSocket: answered, and a device's session.
    void acceptDevice(QTcpSocket *socket, qint64 headBytes);
    // Whether one more connection from `address` may wait for its hello; counts it when it may.
    bool beginHelloWait(const QString &address);
    // Moves an answered upgrade's socket to `loop`, where its session is made.
    void handOver(QPointer<QTcpSocket> socket, const QString &address, IoThreads::Loop &loop);
    void forget(IoThreads::Loop &loop, ServerSession *session);
    // What a committing thread does until the server stops.
    void commitLoop();
    // The next group to commit, its restaurants marked as committing (empty: none may go now);
    // the commits that waited too long are taken out into `overdue`.
    std::vector<QueuedCommit> takeGroup(std::vector<QueuedCommit> &overdue);
    // Answers commits that waited too long as refused for now; the devices send them again.
    void shed(std::vector<QueuedCommit> overdue);
    // Commits the group and answers its sessions; returns the restaurants whose commits were heavy.
    std::set<QString> commitTogether(const std::vector<QueuedCommit> &queued);
    // Whose worker serves an HTTP request: the restaurant of its bearer token, else its network.
    QString httpTenant(const web::Request &request) const;
    // A whole HTTP request of `connection`: answered by its route on a worker, else 404 at once.
    void serveHttp(HttpConnection *connection, web::Request request);
    static QCoro::Task<void> runHttp(web::Handler handler, web::Request request, std::shared_ptr<LoopRelay> relay,
                                     CloudServer *server, quint64 responder);
    void respond(quint64 responder, const web::Response &response);

    std::shared_ptr<engine::Engine> engine_;
    std::shared_ptr<const TokenVerifier> verifier_;
    ServerOptions options_;
    quint16 port_ = 0;
    std::atomic<bool> accepting_ = false;  // started and not stopped: upgrades become devices' connections
    std::atomic<quint64> nextConnection_ = 1;
    std::vector<Route> routes_;
    // Each I/O thread's sessions, touched only on that thread.
    std::vector<std::set<ServerSession *>> sessions_;
    // Connections waiting for their hello, in all and by network.
    QMutex helloWaitsMutex_;
    int awaitingHello_ = 0;
    QHash<QString, int> awaitingHelloIn_;
    std::mutex commitMutex_;
    std::condition_variable commitsWaiting_;
    std::deque<QueuedCommit> queuedCommits_;
    std::set<QString> committingFor_;  // restaurants with a group being committed
    std::set<QString> heavyWriters_;   // restaurants whose last commits were heavy
    bool stopping_ = false;
    std::vector<std::thread> committers_;
    CommitAdmission admission_;
    std::atomic<qint64> pendingBytes_ = 0;
    WriteBudget writeBudget_;
    WriteBudget readBudget_;
    WriteBudget messageBudget_;
    // Change bodies by their mark (wire::changeMark), the newest few: the first worker to need
    // one encodes it while the others wait for it.
    struct EncodedChange;
    QMutex changeBodiesMutex_;
    std::map<QByteArray, std::shared_ptr<EncodedChange>> changeBodies_;
    std::deque<QByteArray> changeBodyOrder_;
    qint64 changeBodiesBytes_ = 0;
    QTcpServer *listener_ = nullptr;
    // HTTP requests being answered on the workers, by number (on the event loop): their
    // connections, which may end meanwhile.
    std::map<quint64, QPointer<HttpConnection>> responders_;
    quint64 nextResponder_ = 1;
    // The server's own loop, where HTTP requests are answered.
    std::shared_ptr<LoopRelay> relay_;
    std::unique_ptr<IoThreads> io_;
    std::unique_ptr<TenantQueues> workers_;
    std::unique_ptr<FanOut> fanOut_;
};

}  // namespace cloud::server
