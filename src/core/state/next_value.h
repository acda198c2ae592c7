#pragma once

// Waiting for a future or stream provider's next value, bounded by the injectable clock.

#include "core/state/provider_container.h"
#include "core/utils/clock.h"

#include <QCoroTask>

#include <coroutine>
#include <cstdint>
#include <memory>
#include <utility>

namespace state {

// How the wait for a next value ended.
enum class NextValue { data, error, timedOut };

namespace detail {

struct NextValueWait {
    bool finished = false;
    NextValue outcome = NextValue::timedOut;
    std::coroutine_handle<> waiter;
    Clock::TimerId timer = 0;
    ProviderSubscription subscription;

    void finish(NextValue how) {
        if (finished) return;
        finished = true;
        outcome = how;
        if (timer) Clock::instance().cancel(std::exchange(timer, 0));
        if (auto w = std::exchange(waiter, {})) w.resume();
    }
};

struct NextValueAwaiter {
    NextValueWait *wait;
    bool await_ready() const noexcept { return wait->finished; }
    void await_suspend(std::coroutine_handle<> h) { wait->waiter = h; }
    void await_resume() const noexcept {}
};

}  // namespace detail

// Waits at most `timeoutMs` for the provider's next data or error after this call (loading
// values are passed over). The container must outlive the wait.
template <typename T>
QCoro::Task<NextValue> nextValueWithin(ProviderContainer &container, ProviderOf<AsyncValue<T>> provider,
                                       int64_t timeoutMs) {
    auto wait = std::make_shared<detail::NextValueWait>();
    std::weak_ptr<detail::NextValueWait> weak = wait;
    wait->timer = Clock::instance().schedule(timeoutMs, [weak] {
        if (auto w = weak.lock()) {
            w->timer = 0;
            w->finish(NextValue::timedOut);
        }
    });
    wait->subscription =
        container.listen<AsyncValue<T>>(provider, [weak](const AsyncValue<T> *, const AsyncValue<T> &next) {
            auto w = weak.lock();
            if (!w) return;
            if (next.hasValue())
                w->finish(NextValue::data);
            else if (next.hasError())
                w->finish(NextValue::error);
        });
    co_await detail::NextValueAwaiter{wait.get()};
    wait->subscription.close();
    co_return wait->outcome;
}

}  // namespace state
