/*
 * Queues work to an event loop from any thread, dropping it once the loop or session is gone.
 */
#include "cloud/server/loop_relay.h"

#include "cloud/server/server_session.h"

namespace cloud::server {

void LoopRelay::toLoop(std::function<void()> work) {
    // Held while posting, so end() cannot return with a post still under way.
    QMutexLocker lock(&mutex_);
    if (loop_) QMetaObject::invokeMethod(loop_, std::move(work), Qt::QueuedConnection);
}

void LoopRelay::end() {
    QMutexLocker lock(&mutex_);
    loop_ = nullptr;
}

void SessionRef::post(std::function<void(ServerSession &)> work) const {
    if (!loop) return;
    loop->toLoop([session = session, work = std::move(work)] {
        if (session) work(*session);
    });
}

}  // namespace cloud::server
