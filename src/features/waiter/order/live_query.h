#pragma once

#include "cloud/client/firestore.h"
#include "core/state/stream.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace features::waiter {

// What a result of a live query is turned into.
struct LiveResult {
    const cloud::QuerySnapshot &snapshot;
    bool firstOfSubscription = false;  // the first result since the query was (re)subscribed
    bool firstOfLife = false;          // the first result the live query ever had
};

// A cloud query that stays live by itself: it subscribes at once, tries again every 2 s while
// there is no restaurant scope (`query` answers none), waits min(2^n, 30) s after the n-th
// error in a row (2 s again after a good result) and builds its query afresh, bounds included,
// at every subscription. Each listener gets only what follows its start; when the last
// listener leaves, the timer and the query listener stop for good.
class LiveQueryCore : public std::enable_shared_from_this<LiveQueryCore> {
public:
    static constexpr int64_t kNoScopeRetryMs = 2'000;
    static constexpr int64_t kMaxErrorDelayMs = 30'000;

    using BuildQuery = std::function<std::optional<cloud::Query>()>;
    using OnResult = std::function<void(const LiveResult &)>;
    using OnError = std::function<void(std::exception_ptr)>;

    LiveQueryCore(QString name, BuildQuery query);
    ~LiveQueryCore();

    // The delay after the n-th error in a row (n from 1).
    static int64_t errorDelayMs(int errorCount);

    void start(OnResult onResult, OnError onError);
    // Ends for good (the last listener left).
    void stop();
    bool stopped() const { return stopped_; }
    const QString &name() const { return name_; }

private:
    void subscribe();
    void scheduleSubscribe(int64_t delayMs);
    void cancelTimer();

    QString name_;
    BuildQuery query_;
    OnResult onResult_;
    OnError onError_;
    int errorCount_ = 0;
    bool stopped_ = false;
    bool hadResult_ = false;
    bool freshSubscription_ = false;
    uint64_t timer_ = 0;
    cloud::ListenerRegistration listener_;
};

// A live query as a multi-listener stream of T, each result turned into T by `shape`.
template <typename T>
state::Stream<T> liveQuery(QString name, LiveQueryCore::BuildQuery query,
                           std::function<T(const LiveResult &)> shape) {
    struct Live {
        std::shared_ptr<LiveQueryCore> core;
        state::StreamEmitter<T> emitter;
    };
    auto live = std::make_shared<Live>();
    live->core = std::make_shared<LiveQueryCore>(std::move(name), std::move(query));
    std::weak_ptr<Live> weak = live;
    live->core->start(
        [weak, shape = std::move(shape)](const LiveResult &result) {
            if (auto l = weak.lock()) l->emitter.add(shape(result));
        },
        [weak](std::exception_ptr error) {
            if (auto l = weak.lock()) l->emitter.addError(error);
        });
    return state::Stream<T>([live](typename state::Stream<T>::OnData onData, typename state::Stream<T>::OnError onError) {
        if (live->core->stopped()) return state::Subscription();
        auto inner = std::make_shared<state::Subscription>(live->emitter.stream().listen(onData, onError));
        return state::Subscription([live, inner] {
            inner->cancel();
            if (live->emitter.subscriberCount() == 0) live->core->stop();
        });
    });
}

}  // namespace features::waiter
