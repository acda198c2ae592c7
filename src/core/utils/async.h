#pragma once

#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace async {

// co_await async::delay(ms): resumes after `ms` on the injectable clock.
class DelayAwaiter {
public:
    explicit DelayAwaiter(int64_t ms) : ms_(ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        Clock::instance().schedule(ms_, [h]() { h.resume(); });
    }
    void await_resume() const noexcept {}

private:
    int64_t ms_;
};

inline DelayAwaiter delay(int64_t ms) { return DelayAwaiter(ms); }
inline DelayAwaiter delay(std::chrono::milliseconds ms) { return DelayAwaiter(ms.count()); }

namespace detail {

template <typename T>
struct TimeoutState {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;  // for void work, whether it ended
    std::exception_ptr error;
    bool finished = false;  // the work ended or the wait timed out: the waiter was (or will be) released
    std::coroutine_handle<> waiter;
    Clock::TimerId timer = 0;

    void release() {
        finished = true;
        if (timer) Clock::instance().cancel(timer);
        timer = 0;
        if (auto w = std::exchange(waiter, {})) w.resume();
    }
};

template <typename T>
QCoro::Task<> watch(QCoro::Task<T> task, std::shared_ptr<TimeoutState<T>> state) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            if (!state->finished) state->value = true;
        } else {
            T result = co_await std::move(task);
            if (!state->finished) state->value = std::move(result);
        }
    } catch (const std::exception &e) {
        if (state->finished) {
            logLine(QStringLiteral("[async] work failed after its wait timed out: %1").arg(QString::fromUtf8(e.what())));
        } else {
            state->error = std::current_exception();
        }
    } catch (...) {
        if (!state->finished) state->error = std::current_exception();
    }
    if (!state->finished) state->release();
}

// Holds a plain pointer (the waiting frame owns the state): GCC 12 may destroy the
// temporary awaiter of a co_await twice when it is ready at once, and a shared_ptr member
// would then drop a reference it never took.
template <typename T>
struct WaitAwaiter {
    TimeoutState<T> *state;
    bool await_ready() const noexcept { return state->finished; }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    void await_resume() const noexcept {}
};

}  // namespace detail

// Waits for `task` at most `timeoutMs`. The work is never cancelled: on a time-out the
// result is simply no longer awaited (for a cloud write that means "queued offline").
// Returns the value, or nullopt on time-out; an error of the work before the time-out is rethrown.
template <typename T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, int64_t timeoutMs) {
    auto state = std::make_shared<detail::TimeoutState<T>>();
    state->timer = Clock::instance().schedule(timeoutMs, [state]() {
        state->timer = 0;
        if (!state->finished) state->release();
    });
    detail::watch<T>(std::move(task), state);  // eager; detaches and runs on
    co_await detail::WaitAwaiter<T>{state.get()};
    if (state->error) std::rethrow_exception(state->error);
    co_return std::move(state->value);
}

// The void form: true when the work finished in time, false on time-out.
inline QCoro::Task<bool> withTimeout(QCoro::Task<void> task, int64_t timeoutMs) {
    auto state = std::make_shared<detail::TimeoutState<void>>();
    state->timer = Clock::instance().schedule(timeoutMs, [state]() {
        state->timer = 0;
        if (!state->finished) state->release();
    });
    detail::watch<void>(std::move(task), state);
    co_await detail::WaitAwaiter<void>{state.get()};
    if (state->error) std::rethrow_exception(state->error);
    co_return state->value.has_value();
}

template <typename T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds timeout) {
    return withTimeout<T>(std::move(task), timeout.count());
}
inline QCoro::Task<bool> withTimeout(QCoro::Task<void> task, std::chrono::milliseconds timeout) {
    return withTimeout(std::move(task), timeout.count());
}

// Awaits `work`, then calls `after` however the work ended; an error of the work is rethrown
// once `after` has run.
template <typename After>
QCoro::Task<> thenAlways(QCoro::Task<> work, After after) {
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    after();
    if (failure) std::rethrow_exception(failure);
}

// Starts a coroutine without awaiting it; an escaping error is logged with `tag` instead of
// reaching the event loop.
template <typename T>
void fireAndForget(QCoro::Task<T> task, QString tag) {
    [](QCoro::Task<T> t, QString tag) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[%1] %2").arg(tag, QString::fromUtf8(e.what())));
        } catch (...) {
            logLine(QStringLiteral("[%1] unknown error").arg(tag));
        }
    }(std::move(task), std::move(tag));
}

}  // namespace async
