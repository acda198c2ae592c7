#include "cloud/auth/rate_limiter.h"

#include "core/utils/clock.h"

namespace cloud::auth {

namespace {
qint64 nowMs() {
    return Clock::instance().nowMicros() / 1000;
}
}  // namespace

std::deque<qint64> &RateLimiter::pruned(const QString &key) {
    auto &times = events_[key];
    const qint64 oldest = nowMs() - windowMs_;
    while (!times.empty() && times.front() <= oldest) times.pop_front();
    return times;
}

bool RateLimiter::allows(const QString &key) {
    return int(pruned(key).size()) < limit_;
}

void RateLimiter::record(const QString &key) {
    pruned(key).push_back(nowMs());
}

bool RateLimiter::tryAcquire(const QString &key) {
    if (!allows(key)) return false;
    record(key);
    return true;
}

qint64 RateLimiter::waitMs(const QString &key) {
    const auto &times = pruned(key);
    if (int(times.size()) < limit_) return 0;
    return times[times.size() - limit_] + windowMs_ - nowMs();
}

}  // namespace cloud::auth
