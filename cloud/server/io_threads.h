#pragma once

#include "cloud/server/loop_relay.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace cloud::server {

// The threads that own the devices' connections, each running an event loop of its own: a
// connection's socket is read, its messages taken apart and its answers and changes written on
// one of them, so polling thousands of sockets is spread over several cores, each loop hearing
// only its ready sockets (EpollDispatcher).
class IoThreads {
public:
    struct Loop {
        int index = 0;
        QObject *context = nullptr;  // lives on the loop's thread: what is queued to it runs there
        std::shared_ptr<LoopRelay> relay;
        std::atomic<int> connections{0};
        QThread thread;
    };

    // `count` threads; 0 or less: defaultCount().
    explicit IoThreads(int count);
    ~IoThreads();
    IoThreads(const IoThreads &) = delete;
    IoThreads &operator=(const IoThreads &) = delete;

    // Half the CPUs this process may run on (its affinity, not the machine's), at least one: the
    // other half runs the workers, the commit lanes and the fan-out.
    static int defaultCount();

    int count() const { return int(loops_.size()); }
    Loop &loop(int index) { return *loops_[size_t(index)]; }
    // The loop with the fewest connections, counted as one more.
    Loop &take();
    // All connections, from any thread.
    int connections() const;
    // Runs `last` on each loop in turn and waits for it, then ends the threads; what is handed to
    // a loop afterwards is dropped.
    void stop(const std::function<void(Loop &)> &last);

private:
    std::vector<std::unique_ptr<Loop>> loops_;
    bool stopped_ = false;
};

}  // namespace cloud::server
