#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <coroutine>

namespace async {

// co_await async::nextTurn(): resumes once the event loop has handled what waits before it, so a
// frame can be painted; long work on the interface thread is cut into such turns. Without an
// event loop it goes straight on.
struct NextTurnAwaiter {
    bool await_ready() const noexcept { return QCoreApplication::instance() == nullptr; }
    void await_suspend(std::coroutine_handle<> h) const {
        QTimer::singleShot(0, QCoreApplication::instance(), [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

inline NextTurnAwaiter nextTurn() { return {}; }

}  // namespace async
