#pragma once

#include "cloud/model/protocol.h"
#include "cloud/server/loop_relay.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

namespace cloud::server {

class CloudServer;
class ServerSession;
class FanOut;

// A change told to one of a connection's listens, as the engine told it.
struct ToldChange {
    qint64 listenId = 0;
    quint64 serial = 0;  // tells this listen's changes from an earlier one's under the same id
    TargetChange change;
    qint64 paidFields = 0;  // charged to the restaurant already (a listen's answer)
    bool flushing = false;  // gathered while the read budget was spent, let go now
};

// The same change encoded: its message and the fields it carries.
struct HeardChange {
    ToldChange told;
    QByteArray message;  // empty: it could not be encoded
    qint64 fields = 0;
};

// A commit's answer as sent to its session.
struct CommitAnswer {
    SessionRef session;
    QByteArray bytes;
};

// The changes told to one connection's listens, in the order they were told, on their way to
// its session. Telling only queues the change: the fan-out encodes it, off the commit lane that
// told it, and hands it to the session together with the rest of its round.
class ChangeOutbox : public std::enable_shared_from_this<ChangeOutbox> {
public:
    // From any thread, in each listen's order (the engine tells a listener one change at a time).
    void tell(ToldChange told);

private:
    friend class FanOut;
    struct Door {
        std::mutex mutex;
        FanOut *fanOut = nullptr;  // null once the fan-out has stopped
    };
    enum class State {
        Idle,    // nothing told since its last changes were taken
        Queued,  // in the fan-out's queue
        Away,    // a wide batch of it is encoded on its restaurant's worker: what comes waits for it
    };
    ChangeOutbox(std::shared_ptr<Door> door, SessionRef session, Caller caller)
        : door_(std::move(door)), session_(std::move(session)), caller_(std::move(caller)) {}
    void enqueue();

    const std::shared_ptr<Door> door_;
    const SessionRef session_;
    const Caller caller_;  // whose restaurant's worker encodes its wide changes
    std::mutex mutex_;
    std::vector<ToldChange> told_;
    State state_ = State::Idle;
};

// Encodes what the engine told the connections' listens, on a thread of its own: a change body
// once for all who hear it (CloudServer::changeBody), and all that is ready handed to each I/O
// loop in one go, so a commit told to many connections wakes each loop once. Commit answers pass
// through it too, after the changes told before them: a device is answered once the changes of
// its commit are on their way to the other devices. A batch with a wide change is encoded on its
// restaurant's worker instead, so a wide document delays only its own restaurant's changes (and
// may reach the listeners after the commit's answer).
class FanOut {
public:
    explicit FanOut(CloudServer &server);
    ~FanOut();
    FanOut(const FanOut &) = delete;
    FanOut &operator=(const FanOut &) = delete;

    // A connection's outbox, for its session's listens.
    std::shared_ptr<ChangeOutbox> outbox(SessionRef session, Caller caller);
    // From a commit lane, after the commits are told: their answers, handed to their loops after
    // the changes told before.
    void answer(std::vector<CommitAnswer> answers);
    // Encodes a change here and hands it to the session's loop at once: a listen's answer, on the
    // worker that read it, goes out before that worker's next answers to the connection.
    void tellNow(SessionRef session, ToldChange told);
    // Drops what waits and ends the thread; what is told after it is dropped.
    void stop();

    // While one lives, what its thread tells and answers wakes the fan-out only as it ends: a
    // commit group's changes and answers go out in one round, each loop woken once for them.
    class Gathering {
    public:
        explicit Gathering(FanOut &fanOut);
        ~Gathering();
        Gathering(const Gathering &) = delete;
        Gathering &operator=(const Gathering &) = delete;

    private:
        friend class FanOut;
        FanOut &fanOut_;
        Gathering *outer_;
        bool owed_ = false;  // something was queued meanwhile
    };

private:
    friend class ChangeOutbox;
    struct Batch {
        SessionRef session;
        std::vector<HeardChange> heard;
    };
    using Delivery = std::variant<Batch, CommitAnswer>;
    using Ready = std::variant<std::shared_ptr<ChangeOutbox>, std::vector<CommitAnswer>>;

    class Recent;
    void queue(Ready ready);
    // Wakes the thread, or leaves it to the Gathering this thread is in.
    void wake();
    void run();
    // `recent`: the changes encoded lately in this round, for those told to many listeners.
    static std::vector<HeardChange> encodeAll(CloudServer &server, std::vector<ToldChange> told,
                                              Recent *recent = nullptr);
    // One hand-over to each loop of what is for its sessions, in order.
    static void deliver(std::vector<Delivery> deliveries);

    CloudServer &server_;
    std::shared_ptr<ChangeOutbox::Door> door_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Ready> ready_;
    bool inRound_ = false;  // the thread is encoding what it took
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cloud::server
