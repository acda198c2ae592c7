/*
 * Turns a listened stream into one awaited answer. Both listener callbacks write into a state
 * owned by the coroutine, and finish() resumes that coroutine, which then cancels the
 * subscription. The answer can come before the await or after it; `done` tells which.
 */
#pragma once

#include "core/state/stream.h"

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace state {

namespace detail {

template <typename T>
struct FirstValueState {
    std::optional<T> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;
    Subscription subscription;
    bool done = false;

    void finish() {
        if (done) return;
        done = true;
        // The handle is taken out before resuming, as the resumed coroutine may end and free its
        // frame within this call.
        if (auto w = std::exchange(waiter, {})) w.resume();
    }
};

template <typename T>
struct FirstValueAwaiter {
    FirstValueState<T> *state;
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> h) { state->waiter = h; }
    void await_resume() const noexcept {}
};

}  // namespace detail

// The first value of `stream` (its first error is rethrown). The subscription ends with the
// first answer; bound the wait with async::withTimeout.
template <typename T>
QCoro::Task<T> firstValue(Stream<T> stream) {
    auto state = std::make_shared<detail::FirstValueState<T>>();
    std::weak_ptr<detail::FirstValueState<T>> weak = state;
    auto subscription = stream.listen(
        [weak](const T &value) {
            // The lock keeps the state alive through finish(), even if the resumed coroutine ends
            // there.
            auto s = weak.lock();
            if (!s || s->done) return;
            s->value = value;
            s->finish();
        },
        [weak](std::exception_ptr error) {
            auto s = weak.lock();
            if (!s || s->done) return;
            s->error = error;
            s->finish();
        });
    // An answer may already have come during listen; then the await below does not suspend.
    if (!state->done) state->subscription = std::move(subscription);
    co_await detail::FirstValueAwaiter<T>{state.get()};
    state->subscription.cancel();
    if (state->error) std::rethrow_exception(state->error);
    co_return std::move(*state->value);
}

}  // namespace state
