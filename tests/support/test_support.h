#pragma once

#include "core/utils/result.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace testing_support {

namespace detail {

// What a run shares with its coroutine. It goes in as a parameter, which the coroutine frame
// keeps: a lambda's captures live in the closure, which is gone once the call returns, while
// the coroutine may still be suspended.
struct RunState {
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
};

}  // namespace detail

// Runs a coroutine to completion on the test's event loop and returns its value.
template <typename T>
T runTask(QCoro::Task<T> task) {
    std::optional<T> result;
    detail::RunState state;
    [](QCoro::Task<T> work, std::optional<T> *out, detail::RunState *run) -> QCoro::Task<> {
        try {
            out->emplace(co_await std::move(work));
        } catch (...) {
            run->error = std::current_exception();
        }
        run->done = true;
        run->loop.quit();
    }(std::move(task), &result, &state);
    if (!state.done) state.loop.exec();
    if (state.error) std::rethrow_exception(state.error);
    return std::move(*result);
}

// Starts `task` without waiting; its value is there once it ended.
template <typename T>
std::shared_ptr<std::optional<T>> startTask(QCoro::Task<T> task) {
    auto out = std::make_shared<std::optional<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> o) -> QCoro::Task<> { *o = co_await std::move(t); }(
        std::move(task), out);
    return out;
}

// Whether a service edge's write was done, for tests that race two writes.
inline QCoro::Task<bool> succeeded(QCoro::Task<utils::Result<>> write) {
    const utils::Result<> done = co_await std::move(write);
    co_return done.ok();
}

inline void runTask(QCoro::Task<void> task) {
    detail::RunState state;
    [](QCoro::Task<void> work, detail::RunState *run) -> QCoro::Task<> {
        try {
            co_await std::move(work);
        } catch (...) {
            run->error = std::current_exception();
        }
        run->done = true;
        run->loop.quit();
    }(std::move(task), &state);
    if (!state.done) state.loop.exec();
    if (state.error) std::rethrow_exception(state.error);
}

// A piece of work that ends only when the test says so: `co_await gate.wait()`.
struct Gate {
    std::coroutine_handle<> waiting;
    bool open = false;
    void release() {
        open = true;
        if (auto h = std::exchange(waiting, {})) h.resume();
    }
    // The awaiter refers to the gate (awaitables may be copied on the way to co_await).
    struct Awaiter {
        Gate *gate;
        bool await_ready() const { return gate->open; }
        void await_suspend(std::coroutine_handle<> h) { gate->waiting = h; }
        void await_resume() const {}
    };
    Awaiter wait() { return Awaiter{this}; }
};

// Processes pending events (queued signals, zero-delay timers) a few times over.
inline void drainEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs events, real time passing, until `done` holds; false after `ms`. It looks every
// `everyMs`, and runs `eachTurn` between looks (a test's manual clock moved on, deleted widgets
// swept away).
inline bool waitUntil(const std::function<bool()> &done, int ms = 10'000, int everyMs = 5,
                      const std::function<void()> &eachTurn = {}) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QEventLoop loop;
        QTimer::singleShot(everyMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (eachTurn) eachTurn();
    }
    return true;
}

}  // namespace testing_support
