#pragma once

#include <QCoroTask>
#include <QCoreApplication>
#include <QEventLoop>

#include <coroutine>
#include <optional>
#include <utility>

namespace testing_support {

// Runs a coroutine to completion on the test's event loop and returns its value.
template <typename T>
T runTask(QCoro::Task<T> task) {
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    }();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task) {
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    }();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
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

}  // namespace testing_support
