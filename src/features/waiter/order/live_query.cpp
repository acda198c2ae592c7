/*
 * Keeps one cloud query running through missing scope, build failures and listen errors.
 * subscribe() is the hub: start() enters it once, and afterwards the single timer re-enters it.
 * Results and errors go out through the two stored callbacks, while stopped_ bars late callbacks
 * and new subscriptions. Timer and listener callbacks hold only weak references, so the object
 * must be owned by a shared_ptr before start().
 */
#include "features/waiter/order/live_query.h"

#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <algorithm>

namespace features::waiter {

LiveQueryCore::LiveQueryCore(QString name, BuildQuery query) : name_(std::move(name)), query_(std::move(query)) {}

LiveQueryCore::~LiveQueryCore() {
    stop();
}

// Doubles from 2 s: errors 1 to 4 give 2, 4, 8 and 16 s. The fifth would give 32 s, so from there
// on the cap of 30 s applies, which also keeps the shift small.
int64_t LiveQueryCore::errorDelayMs(int errorCount) {
    if (errorCount < 1) return kNoScopeRetryMs;
    if (errorCount >= 5) return kMaxErrorDelayMs;
    return std::min<int64_t>(int64_t(1000) << errorCount, kMaxErrorDelayMs);
}

void LiveQueryCore::start(OnResult onResult, OnError onError) {
    onResult_ = std::move(onResult);
    onError_ = std::move(onError);
    subscribe();
}

// The flag goes up first, so a callback arriving during the teardown is ignored. Nothing lowers it
// again.
void LiveQueryCore::stop() {
    stopped_ = true;
    cancelTimer();
    listener_.remove();
}

void LiveQueryCore::cancelTimer() {
    if (timer_) Clock::instance().cancel(timer_);
    timer_ = 0;
}

void LiveQueryCore::scheduleSubscribe(int64_t delayMs) {
    cancelTimer();
    std::weak_ptr<LiveQueryCore> weak = weak_from_this();
    timer_ = Clock::instance().schedule(delayMs, [weak] {
        if (auto self = weak.lock()) {
            // This timer has fired, so its id is dropped before subscribe() can set a new one.
            self->timer_ = 0;
            self->subscribe();
        }
    });
}

void LiveQueryCore::subscribe() {
    if (stopped_) return;
    std::optional<cloud::Query> query;
    try {
        query = query_();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("%1: query could not be built: %2").arg(name_, QString::fromUtf8(e.what())));
    }
    // A builder that threw ends here too, and neither case raises errorCount_.
    if (!query) {
        scheduleSubscribe(kNoScopeRetryMs);
        return;
    }
    listener_.remove();
    freshSubscription_ = true;
    std::weak_ptr<LiveQueryCore> weak = weak_from_this();
    listener_ = query->listen(
        [weak](const cloud::QuerySnapshot &snapshot) {
            auto self = weak.lock();
            if (!self || self->stopped_) return;
            // Only the server's answer ends a run of errors: the cached list that each new try
            // shows first must not set the waits back to 2 s.
            if (!snapshot.metadata().fromCache) self->errorCount_ = 0;
            const LiveResult result{snapshot, self->freshSubscription_, !self->hadResult_};
            self->freshSubscription_ = false;
            self->hadResult_ = true;
            try {
                self->onResult_(result);
            } catch (const std::exception &e) {
                logLine(QStringLiteral("%1: result not delivered: %2").arg(self->name_, QString::fromUtf8(e.what())));
            }
        },
        [weak](const cloud::Error &error) {
            auto self = weak.lock();
            if (!self || self->stopped_) return;
            const int n = ++self->errorCount_;
            const int64_t delay = errorDelayMs(n);
            logLine(QStringLiteral("%1 ERROR attempt=%2; retrying in %3s: %4")
                        .arg(self->name_)
                        .arg(n)
                        .arg(delay / 1000)
                        .arg(error.toString()));
            try {
                self->onError_(std::make_exception_ptr(error));
            } catch (const std::exception &e) {
                logLine(QStringLiteral("%1: error not delivered: %2").arg(self->name_, QString::fromUtf8(e.what())));
            }
            // onError_ may have led to stop(), so the flag is read again before a timer is set.
            if (!self->stopped_) self->scheduleSubscribe(delay);
        });
}

}  // namespace features::waiter
