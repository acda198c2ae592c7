#pragma once

#include <cstdint>
#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

// The one source of time and of delayed callbacks, so tests can move time
// (time-outs, retries, heartbeats) without sleeping.
class Clock {
public:
    using TimerId = uint64_t;

    virtual ~Clock() = default;
    // Wall time, microseconds since the Unix epoch.
    virtual int64_t nowMicros() const = 0;
    // Monotonic milliseconds, for measuring waits.
    virtual int64_t elapsedMs() const = 0;
    // Runs `fn` once on the caller's event loop after `delayMs`; returns an id for cancel().
    virtual TimerId schedule(int64_t delayMs, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;

    static Clock &instance();
    // Installs a clock for the whole process (tests); nullptr restores the system clock.
    static void setInstance(Clock *clock);
};

// Real time on the Qt event loop; timers may be set from any thread with an event loop, each
// runs on the thread that set it (and is cancelled there).
class SystemClock final : public Clock {
public:
    SystemClock();
    int64_t nowMicros() const override;
    int64_t elapsedMs() const override;
    TimerId schedule(int64_t delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    struct Timers;
    std::shared_ptr<Timers> timers_;
};

// Time that only moves when told to; due callbacks run in time order inside advance(), on the
// thread that advances it (timers may be set from any thread).
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t startMicros = 1'700'000'000'000'000);
    int64_t nowMicros() const override { return nowMicros_; }
    int64_t elapsedMs() const override { return nowMicros_ / 1000; }
    TimerId schedule(int64_t delayMs, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    void setNowMicros(int64_t micros) { nowMicros_ = micros; }
    // Moves time forward by `ms`, running every callback that falls due on the way
    // (callbacks scheduled by callbacks run too when they fall inside the step).
    void advance(int64_t ms);
    std::size_t pendingTimers() const;

private:
    std::atomic<int64_t> nowMicros_;
    mutable std::mutex mutex_;
    TimerId nextId_ = 1;
    // (due micros, id) -> callback; the id keeps equal due times in scheduling order.
    std::map<std::pair<int64_t, TimerId>, std::function<void()>> timers_;
};

// Installs a ManualClock for a scope and restores the previous clock afterwards.
class ScopedManualClock {
public:
    explicit ScopedManualClock(int64_t startMicros = 1'700'000'000'000'000);
    ~ScopedManualClock();
    ManualClock &clock() { return clock_; }
    ManualClock *operator->() { return &clock_; }

private:
    ManualClock clock_;
};
