#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QFuture>
#include <QThread>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace cloud::engine {

// Where work that waited goes on. A server runs each restaurant's work on a worker thread
// without an event loop of its own: what that work waits for (a thread pool, a process, the
// network) must hand it back to the restaurant's worker, in its turn, not to the thread that
// finished the wait.
using ResumePoint = std::function<void(std::function<void()> work)>;

// The resume point of the work this thread runs now; without one set, the event loop.
ResumePoint currentResumePoint();
// Hands `work` to the event loop (at once when there is none: a program ending).
void toEventLoop(std::function<void()> work);

// Sets this thread's resume point while it lives.
class ResumeHere {
public:
    explicit ResumeHere(ResumePoint point);
    ~ResumeHere();
    ResumeHere(const ResumeHere &) = delete;
    ResumeHere &operator=(const ResumeHere &) = delete;

private:
    ResumePoint point_;
    const ResumePoint *previous_;
};

// co_await awaitFuture(future): the future's result, taken up at the waiter's resume point.
template <class T>
class FutureAwaiter {
public:
    explicit FutureAwaiter(QFuture<T> future) : future_(std::move(future)) {}
    bool await_ready() const { return future_.isFinished(); }
    void await_suspend(std::coroutine_handle<> waiter) {
        // Told on the thread that finishes the future; the waiter goes on where it belongs.
        future_.then(QtFuture::Launch::Sync,
                     [back = currentResumePoint(), waiter](QFuture<T>) { back([waiter] { waiter.resume(); }); });
    }
    T await_resume() { return future_.result(); }

private:
    QFuture<T> future_;
};

template <class T>
FutureAwaiter<T> awaitFuture(QFuture<T> future) {
    return FutureAwaiter<T>(std::move(future));
}

namespace detail {

template <class T>
struct LoopOutcome {
    std::optional<T> value;
    std::exception_ptr error;
};
template <>
struct LoopOutcome<void> {
    std::exception_ptr error;
};

template <class T>
QCoro::Task<void> runOnLoop(std::function<QCoro::Task<T>()> make, std::shared_ptr<LoopOutcome<T>> out, ResumePoint back,
                            std::coroutine_handle<> waiter) {
    try {
        auto running = make();
        if constexpr (std::is_void_v<T>)
            co_await std::move(running);
        else
            out->value = co_await std::move(running);
    } catch (...) {
        out->error = std::current_exception();  // handed to the waiter, which rethrows it
    }
    back([waiter] { waiter.resume(); });
}

template <class T>
struct LoopAwaiter {
    std::function<QCoro::Task<T>()> make;
    std::shared_ptr<LoopOutcome<T>> out = std::make_shared<LoopOutcome<T>>();

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> waiter) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [make = make, out = out, back = currentResumePoint(), waiter] { runOnLoop<T>(make, out, back, waiter); },
            Qt::QueuedConnection);
    }
    T await_resume() {
        if (out->error) std::rethrow_exception(out->error);
        if constexpr (!std::is_void_v<T>) return std::move(*out->value);
    }
};

}  // namespace detail

// co_await onEventLoop<T>(make): runs the task `make` starts on the event loop (sockets,
// processes and timers need one) and goes on with its result at the waiter's resume point.
template <class T>
QCoro::Task<T> onEventLoop(std::function<QCoro::Task<T>()> make) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        auto running = make();
        co_return co_await std::move(running);
    }
    // Named: GCC 12 frees a temporary awaiter of co_return co_await before it is suspended on,
    // and the work it would copy onto the loop is gone by then.
    detail::LoopAwaiter<T> awaiter{std::move(make)};
    co_return co_await awaiter;
}

}  // namespace cloud::engine
