#include "cloud/server/write_budget.h"

#include "core/utils/clock.h"

#include <algorithm>

namespace cloud::server {

namespace {
constexpr qsizetype kPruneAbove = 10'000;
}

bool WriteBudget::take(const QString &who, qint64 cost) {
    const qint64 now = Clock::instance().nowMicros() / 1000;
    auto level = [&](const Bucket &b) {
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
    const double available = level(*it);
    it->atMs = now;
    it->level = available;
    if (available < double(cost)) return false;
    it->level -= double(cost);
    return true;
}

}  // namespace cloud::server
