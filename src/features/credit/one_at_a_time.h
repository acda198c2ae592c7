#pragma once

#include <coroutine>
#include <deque>
#include <utility>

namespace features::credit {

// Lets coroutines through one at a time, in the order they asked: `co_await gate.enter()`, then
// `gate.leave()` when done. UI thread only.
class OneAtATime {
public:
    struct Enter {
        OneAtATime *gate;
        bool await_ready() const noexcept {
            if (gate->busy_) return false;
            gate->busy_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { gate->waiting_.push_back(h); }
        void await_resume() const noexcept {}
    };
    Enter enter() { return Enter{this}; }
    void leave() {
        if (waiting_.empty()) {
            busy_ = false;
            return;
        }
        auto next = waiting_.front();
        waiting_.pop_front();
        next.resume();  // the gate stays taken, by the next one
    }

private:
    bool busy_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
};

}  // namespace features::credit
