/*
 * Keeps a token bucket per name and refills it lazily: no timer runs, each call works out the
 * level from the time since the bucket was last touched. The public methods take the mutex first,
 * then go through bucket(), which relies on it being held.
 */
#include "cloud/server/write_budget.h"

#include "core/utils/clock.h"

#include <algorithm>

namespace cloud::server {

namespace {
constexpr qsizetype kPruneAbove = 10'000;
}

WriteBudget::Bucket &WriteBudget::bucket(const QString &who, qint64 now) {
    auto level = [&](const Bucket &b) {
        // At 100 a second, a level of 200 becomes 500 after 3 seconds, capped at the burst; debt
        // is repaid at the same rate.
        return std::min(double(burst_), b.level + double(now - b.atMs) * double(perSecond_) / 1000.0);
    };
    if (buckets_.size() > kPruneAbove) {
        // Full buckets tell nothing a fresh one would not.
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            if (level(*it) >= double(burst_))
                it = buckets_.erase(it);
            else
                ++it;
        }
    }
    auto it = buckets_.find(who);
    if (it == buckets_.end()) it = buckets_.insert(who, Bucket{double(burst_), now});
    it->level = level(*it);
    it->atMs = now;
    return *it;
}

bool WriteBudget::take(const QString &who, qint64 cost) {
    QMutexLocker lock(&mutex_);
    Bucket &b = bucket(who, Clock::instance().nowMicros() / 1000);
    if (b.level < double(cost)) return false;
    b.level -= double(cost);
    return true;
}

bool WriteBudget::holds(const QString &who, qint64 cost) {
    QMutexLocker lock(&mutex_);
    return bucket(who, Clock::instance().nowMicros() / 1000).level >= double(cost);
}

bool WriteBudget::chargeUnlessInDebt(const QString &who, qint64 cost) {
    QMutexLocker lock(&mutex_);
    Bucket &b = bucket(who, Clock::instance().nowMicros() / 1000);
    if (b.level < 0) return false;
    // With a burst of 100, a level of 5 and a cost of 300 leave -100, not -295, so one huge job
    // holds back the next for a bounded time.
    b.level = std::max(-double(burst_), b.level - double(cost));
    return true;
}

void WriteBudget::charge(const QString &who, qint64 cost) {
    QMutexLocker lock(&mutex_);
    Bucket &b = bucket(who, Clock::instance().nowMicros() / 1000);
    b.level = std::max(-double(burst_), b.level - double(cost));
}

}  // namespace cloud::server
