#pragma once

#include "core/utils/clock.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <vector>

// co_await wait.wait(): "the first of these signals, or `timeoutMs` on the injectable clock".
// Arm the signals before starting what emits them; a signal that fires before the co_await
// counts. The object's destruction ends the wait like a time-out. The awaiter holds a plain
// pointer: GCC 12 may destroy a ready temporary awaiter twice.
class SignalWait {
public:
    SignalWait(QObject *object, int64_t timeoutMs)
        : state_(std::make_shared<State>()) {
        auto state = state_;
        state->timer = Clock::instance().schedule(timeoutMs, [state] {
            state->timer = 0;
            state->finish(false);
        });
        state->fromSignal = false;
        add(object, &QObject::destroyed);
        state->fromSignal = true;
    }
    ~SignalWait() { state_->disarm(); }
    SignalWait(const SignalWait &) = delete;
    SignalWait &operator=(const SignalWait &) = delete;

    template <typename Sender, typename Signal>
    SignalWait &on(Sender *sender, Signal signal) {
        add(sender, signal);
        return *this;
    }

private:
    struct State;

public:
    struct Awaiter {
        State *state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
        // True when a signal ended the wait, false on time-out or destruction.
        bool await_resume() const noexcept { return state->signalled; }
    };
    Awaiter wait() { return Awaiter{state_.get()}; }

private:
    struct State {
        bool done = false;
        bool signalled = false;
        bool fromSignal = true;
        Clock::TimerId timer = 0;
        std::vector<QMetaObject::Connection> connections;
        std::coroutine_handle<> waiter;

        void disarm() {
            for (auto &c : connections) QObject::disconnect(c);
            connections.clear();
            if (timer) Clock::instance().cancel(timer);
            timer = 0;
        }
        void finish(bool bySignal) {
            if (done) return;
            done = true;
            signalled = bySignal;
            disarm();
            if (auto w = std::exchange(waiter, {})) w.resume();
        }
    };

    template <typename Sender, typename Signal>
    void add(Sender *sender, Signal signal) {
        auto state = state_;
        const bool counts = state->fromSignal;
        state->connections.push_back(QObject::connect(sender, signal, sender, [state, counts](auto &&...) {
            state->finish(counts);
        }));
    }

    std::shared_ptr<State> state_;
};
