#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace cloud::engine {

// A lock given in the order it was asked for: a thread that waits is never overtaken by one
// that asks later, so a restaurant whose requests come back to back still lets the others take
// their turn between two of them. The thread holding it may take it again. Letting it go wakes
// only the thread whose turn is next, not every thread waiting.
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
        if (serving_ != ticket) {
            std::condition_variable mine;
            waiting_.emplace(ticket, &mine);
            mine.wait(hold, [&] { return serving_ == ticket; });
            waiting_.erase(ticket);
        }
        owner_ = me;
        depth_ = 1;
    }

    void unlock() {
        std::lock_guard hold(mutex_);
        if (--depth_ > 0) return;
        owner_ = {};
        ++serving_;
        // Told while held: the next one cannot stop waiting (and take its signal away) before.
        if (const auto next = waiting_.find(serving_); next != waiting_.end()) next->second->notify_one();
    }

    // How many threads wait for their turn now.
    std::size_t waiting() const {
        std::lock_guard hold(mutex_);
        return waiting_.size();
    }

private:
    mutable std::mutex mutex_;
    std::thread::id owner_;
    int depth_ = 0;
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
    std::map<std::uint64_t, std::condition_variable *> waiting_;  // by ticket
};

}  // namespace cloud::engine
