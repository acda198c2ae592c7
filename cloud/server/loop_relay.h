#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace cloud::server {

class ServerSession;

// Hands work to one event loop from any thread while that loop lives; after end(), drops it.
class LoopRelay {
public:
    explicit LoopRelay(QObject *loop) : loop_(loop) {}
    void toLoop(std::function<void()> work);
    void end();

private:
    QMutex mutex_;
    QObject *loop_;
};

// A session as other threads hold it: the session itself may only be touched on the loop that
// owns its socket, and may be gone by the time the work gets there.
struct SessionRef {
    QPointer<ServerSession> session;
    std::shared_ptr<LoopRelay> loop;

    // Runs `work` with the session on its loop, when it is still there.
    void post(std::function<void(ServerSession &)> work) const;
};

}  // namespace cloud::server
