/*
 * Runs a fixed set of event-loop threads, places connections on the least loaded one and shuts the
 * loops down in order. Other threads reach a loop through its relay, which is closed before the
 * loop's context goes.
 */
#include "cloud/server/io_threads.h"

#include "cloud/server/epoll_dispatcher.h"
#include "core/utils/usable_cores.h"

#include <algorithm>

namespace cloud::server {

namespace {

constexpr int kMostThreads = 64;

}  // namespace

int IoThreads::defaultCount() {
    return std::max(1, int(utils::usableCores()) / 2);
}

IoThreads::IoThreads(int count) {
    // With 6 usable cores a count of 0 gives 3 threads; a count of 200 is cut to 64.
    const int n = std::clamp(count > 0 ? count : defaultCount(), 1, kMostThreads);
    for (int i = 0; i < n; ++i) {
        auto loop = std::make_unique<Loop>();
        loop->index = i;
        loop->thread.setObjectName(QStringLiteral("cloud-io-%1").arg(i));
        loop->context = new QObject;
        loop->context->moveToThread(&loop->thread);
        loop->relay = std::make_shared<LoopRelay>(loop->context);
        // A thread accepts its own dispatcher only before it starts.
        loop->thread.setEventDispatcher(new EpollDispatcher);
        loop->thread.start();
        loops_.push_back(std::move(loop));
    }
}

IoThreads::~IoThreads() {
    stop([](Loop &) {});
}

IoThreads::Loop &IoThreads::take() {
    Loop *least = loops_.front().get();
    for (const auto &l : loops_)
        if (l->connections.load() < least->connections.load()) least = l.get();
    ++least->connections;
    return *least;
}

int IoThreads::connections() const {
    int n = 0;
    for (const auto &l : loops_) n += l->connections.load();
    return n;
}

void IoThreads::stop(const std::function<void(Loop &)> &last) {
    if (std::exchange(stopped_, true)) return;
    for (const auto &l : loops_) {
        Loop *loop = l.get();
        // Waits for `last`, so capturing it by reference holds; called from one of these loops,
        // stop() would wait for itself.
        QMetaObject::invokeMethod(
            loop->context, [&last, loop] { last(*loop); }, Qt::BlockingQueuedConnection);
        loop->relay->end();
        // Deleted as the thread ends, with whatever was still queued to it.
        loop->context->deleteLater();
        loop->thread.quit();
    }
    // All were told to quit first, so they wind down side by side.
    for (const auto &l : loops_) l->thread.wait();
}

}  // namespace cloud::server
