#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace cloud {

// Runs `fn` on the application's event loop at its next turn (never inside the caller).
void postToEventLoop(std::function<void()> fn);

// A result that arrives later (an answer of the server, the acknowledgement of a queued
// write). The waiting coroutine is resumed on the event loop, never inside resolve().
template <typename T>
class Completion {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    void resolve(Value v = {}) {
        if (done_) return;
        value_ = std::move(v);
        finish();
    }
    void fail(std::exception_ptr e) {
        if (done_) return;
        error_ = std::move(e);
        finish();
    }
    bool done() const { return done_; }

    // Holds a plain pointer: the waiting frame owns the completion (GCC 12 may destroy a
    // ready awaiter twice, which a shared_ptr member would not survive).
    struct Awaiter {
        Completion *c;
        bool await_ready() const noexcept { return c->done_; }
        void await_suspend(std::coroutine_handle<> h) { c->waiter_ = h; }
        Value await_resume() {
            if (c->error_) std::rethrow_exception(c->error_);
            return std::move(*c->value_);
        }
    };

private:
    void finish() {
        done_ = true;
        if (auto w = std::exchange(waiter_, {})) postToEventLoop([w]() { w.resume(); });
    }

    std::optional<Value> value_;
    std::exception_ptr error_;
    std::coroutine_handle<> waiter_;
    bool done_ = false;
};

template <typename T>
QCoro::Task<T> awaitCompletion(std::shared_ptr<Completion<T>> c) {
    if constexpr (std::is_void_v<T>) {
        co_await typename Completion<T>::Awaiter{c.get()};
    } else {
        co_return co_await typename Completion<T>::Awaiter{c.get()};
    }
}

// A task that fails with `error` when awaited.
template <typename T>
QCoro::Task<T> failedTask(std::exception_ptr error) {
    std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        co_return T{};
    else
        co_return;
}

}  // namespace cloud
