#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace cloud::engine {

// A lock given in the order it was asked for: a thread that waits is never overtaken by one
// that asks later, so a restaurant whose requests come back to back still lets the others take
// their turn between two of them. The thread holding it may take it again.
class TurnLock {
public:
    void lock() {
        const std::thread::id me = std::this_thread::get_id();
        std::unique_lock hold(mutex_);
        if (depth_ > 0 && owner_ == me) {
            ++depth_;
            return;
        }
        const std::uint64_t ticket = nextTicket_++;
        turn_.wait(hold, [&] { return serving_ == ticket; });
        owner_ = me;
        depth_ = 1;
    }

    void unlock() {
        std::unique_lock hold(mutex_);
        if (--depth_ > 0) return;
        owner_ = {};
        ++serving_;
        hold.unlock();
        turn_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::thread::id owner_;
    int depth_ = 0;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
};

}  // namespace cloud::engine
