/*
 * Implements the process-wide clock: a real one on Qt timers and a manual one that moves only when
 * told to. Callers go through Clock::instance(), which returns the installed override or else a
 * SystemClock built on first use. Both clocks keep waiting callbacks in a table under a mutex,
 * remove an entry before running it and run it with the mutex free, so a callback may itself call
 * schedule() or cancel().
 */
#include "core/utils/clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <mutex>
#include <unordered_map>

namespace {
Clock *g_override = nullptr;
}

Clock &Clock::instance() {
    if (g_override) return *g_override;
    static SystemClock system;
    return system;
}

void Clock::setInstance(Clock *clock) { g_override = clock; }

struct SystemClock::Timers {
    std::mutex mutex;  // timers are set from every thread with an event loop
    TimerId next = 1;
    std::unordered_map<TimerId, QTimer *> live;
};

SystemClock::SystemClock() : timers_(std::make_shared<Timers>()) {}

int64_t SystemClock::nowMicros() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t SystemClock::elapsedMs() const {
    // Starts at the first call, so only differences between readings mean anything.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

Clock::TimerId SystemClock::schedule(int64_t delayMs, std::function<void()> fn) {
    auto *timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // Held weakly, so a timer that fires after the clock is gone finds no table and still runs its
    // callback.
    std::weak_ptr<Timers> weak = timers_;
    TimerId id = 0;
    {
        std::lock_guard hold(timers_->mutex);
        id = timers_->next++;
        timers_->live.emplace(id, timer);
    }
    QObject::connect(timer, &QTimer::timeout, timer, [weak, id, timer, fn = std::move(fn)]() {
        if (auto t = weak.lock()) {
            std::lock_guard hold(t->mutex);
            t->live.erase(id);
        }
        // deleteLater waits for the event loop, so the timer and the fn it holds outlive the call
        // below.
        timer->deleteLater();
        fn();
    });
    // QTimer takes an int: a negative delay becomes 0, and one beyond INT32_MAX ms, about 24.8
    // days, is cut to that.
    timer->start(static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(delayMs, INT32_MAX))));
    return id;
}

void SystemClock::cancel(TimerId id) {
    QTimer *timer = nullptr;
    {
        std::lock_guard hold(timers_->mutex);
        auto it = timers_->live.find(id);
        // A fired timer has already left the table, so a late cancel does nothing.
        if (it == timers_->live.end()) return;
        timer = it->second;
        timers_->live.erase(it);
    }
    // A timer is cancelled on the thread that set it.
    timer->stop();
    timer->deleteLater();
}

ManualClock::ManualClock(int64_t startMicros) : nowMicros_(startMicros) {}

Clock::TimerId ManualClock::schedule(int64_t delayMs, std::function<void()> fn) {
    std::lock_guard hold(mutex_);
    const TimerId id = nextId_++;
    timers_.emplace(std::make_pair(nowMicros_ + std::max<int64_t>(0, delayMs) * 1000, id), std::move(fn));
    return id;
}

void ManualClock::cancel(TimerId id) {
    std::lock_guard hold(mutex_);
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->first.second == id) {
            timers_.erase(it);
            return;
        }
    }
}

void ManualClock::advance(int64_t ms) {
    const int64_t target = nowMicros_ + ms * 1000;
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard hold(mutex_);
            if (timers_.empty() || timers_.begin()->first.first > target) break;
            auto it = timers_.begin();
            // The callback sees its own due time as now, so what it schedules counts from there;
            // max keeps time from going back when setNowMicros has already passed the due time.
            nowMicros_ = std::max(nowMicros_.load(), it->first.first);
            fn = std::move(it->second);
            timers_.erase(it);
        }
        fn();
    }
    nowMicros_ = target;
}

std::size_t ManualClock::pendingTimers() const {
    std::lock_guard hold(mutex_);
    return timers_.size();
}

ScopedManualClock::ScopedManualClock(int64_t startMicros) : clock_(startMicros) { Clock::setInstance(&clock_); }
// Runs before clock_ is destroyed, so instance() does not go on returning a dead clock.
ScopedManualClock::~ScopedManualClock() { Clock::setInstance(nullptr); }
