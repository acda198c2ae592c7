/*
 * Keeps a listener on a cloud collection running and feeds its changes into a box. Each snapshot
 * goes through CollectionChanges, then through apply, which awaits one upsert or remove after
 * another and, if the box changed, sets the refresh timer. A stream error leads to a timer that
 * subscribes again, a missing root document to one that rebuilds the owner. These paths share the
 * `disposed_` flag: dispose() sets it, and timers, callbacks and the running coroutine check it
 * before they go on.
 */
#include "core/sync/live_collection_mirror.h"

#include "cloud/value/error.h"
#include "core/firebase/cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "core/sync/collection_changes.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace livesync {

namespace {

// One mirror, alive for one build of its owner. Timers and listeners hold it weakly; a change
// being applied holds it strongly and stops at the next document once the build is gone.
class Mirror : public std::enable_shared_from_this<Mirror> {
public:
    Mirror(state::Ref owner, std::function<void()> onRefresh, UpsertRecord upsert, RemoveRecord remove, QString tag,
           std::optional<cloud::Filter> query)
        : owner_(std::move(owner)),
          onRefresh_(std::move(onRefresh)),
          upsert_(std::move(upsert)),
          remove_(std::move(remove)),
          tag_(std::move(tag)),
          changes_(std::move(query)) {}

    void waitForScope() {
        retryTimer_ = Clock::instance().schedule(kNoScopeRetryMs, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->rebuildOwner();
        });
    }

    void start(QString path, firebase::CloudStore *store) {
        path_ = std::move(path);
        store_ = store;
        subscribe();
    }

    void dispose() {
        // A suspended apply has no timer to cancel; it sees only this flag, before its next
        // document or the refresh.
        disposed_ = true;
        cancelTimer(refreshTimer_);
        cancelTimer(retryTimer_);
        subscription_.cancel();
    }

private:
    static void cancelTimer(Clock::TimerId &timer) {
        if (timer) Clock::instance().cancel(std::exchange(timer, 0));
    }

    void rebuildOwner() {
        // This timer has fired; its id is cleared so that a dispose during the rebuild does not
        // cancel it.
        retryTimer_ = 0;
        if (disposed_ || !owner_.mounted()) return;
        try {
            owner_.invalidateSelf();
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[%1] could not start again: %2").arg(tag_, QString::fromUtf8(e.what())));
        }
    }

    void subscribe() {
        retryTimer_ = 0;
        if (disposed_) return;
        // The known documents include those whose upsert failed, so clearing them lets the new
        // subscription bring these again.
        changes_.reset();
        if (!store_) {
            // A missing store takes the same path as a stream error: logged, then tried again with
            // a growing delay.
            onStreamError(std::make_exception_ptr(
                cloud::Error(cloud::ErrorCode::Unavailable, QStringLiteral("the cloud was not started"))));
            return;
        }
        std::weak_ptr<Mirror> weak = weak_from_this();
        try {
            subscription_ = store_->listenCollection(
                path_,
                [weak](const std::vector<firebase::DocSnapshot> &docs) {
                    if (auto self = weak.lock()) self->onSnapshot(docs);
                },
                [weak](std::exception_ptr error) {
                    if (auto self = weak.lock()) self->onStreamError(error);
                });
        } catch (...) {
            onStreamError(std::current_exception());
        }
    }

    // Runs inside the store's listener callback: nothing may escape it.
    void onSnapshot(const std::vector<firebase::DocSnapshot> &docs) {
        if (disposed_) return;
        // A snapshot ends the run of errors even when it brings no changes: the next error waits 2
        // seconds again.
        errorsInRow_ = 0;
        try {
            std::vector<DocumentChange> changes = changes_.next(docs);
            if (changes.empty()) return;
            async::fireAndForget(apply(shared_from_this(), std::move(changes)), tag_);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[%1] snapshot dropped: %2").arg(tag_, QString::fromUtf8(e.what())));
        }
    }

    void onStreamError(std::exception_ptr error) {
        if (disposed_) return;
        ++errorsInRow_;
        const int64_t delay = resubscribeDelayMs(errorsInRow_);
        logLine(QStringLiteral("[%1] stream error: %2").arg(tag_, describeError(error)));
        logLine(QStringLiteral("[%1] subscribing again in %2 s").arg(tag_).arg(delay / 1000));
        // An error arriving before the retry replaces its timer, so only one retry is pending.
        cancelTimer(retryTimer_);
        retryTimer_ = Clock::instance().schedule(delay, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->subscribe();
        });
    }

    // Each change waits for the one before; a later snapshot may start before this one ends.
    static QCoro::Task<> apply(std::shared_ptr<Mirror> self, std::vector<DocumentChange> changes) {
        // `self` is a shared pointer taken by value, so the mirror and its upsert and remove
        // functions outlive each suspension.
        int applied = 0;
        for (DocumentChange &change : changes) {
            if (self->disposed_) co_return;
            // CollectionChanges has already noted these fields, so when the cloud confirms them
            // unaltered no further change follows.
            if (change.hasPendingWrites) continue;
            try {
                QCoro::Task<bool> applying = change.kind == DocumentChange::Kind::removed
                                                 ? self->remove_(change.id)
                                                 : self->upsert_(change.id, std::move(change.data));
                const bool changed = co_await applying;
                if (changed) ++applied;
            } catch (const std::exception &e) {
                logLine(QStringLiteral("[%1] skipped %2: %3").arg(self->tag_, change.id, QString::fromUtf8(e.what())));
            }
        }
        if (applied == 0 || self->disposed_) co_return;
        logLine(QStringLiteral("[%1] applied %2 record(s) from another device").arg(self->tag_).arg(applied));
        self->scheduleRefresh();
    }

    void scheduleRefresh() {
        // Each batch that changed the box restarts the wait: with batches ending at 0 and 300 ms,
        // `onRefresh` runs once, at 700 ms.
        cancelTimer(refreshTimer_);
        refreshTimer_ = Clock::instance().schedule(kRefreshDelayMs, [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self || self->disposed_) return;
            self->refreshTimer_ = 0;
            try {
                self->onRefresh_();
            } catch (const std::exception &e) {
                logLine(QStringLiteral("[%1] refresh failed: %2").arg(self->tag_, QString::fromUtf8(e.what())));
            }
        });
    }

    state::Ref owner_;
    std::function<void()> onRefresh_;
    UpsertRecord upsert_;
    RemoveRecord remove_;
    QString tag_;
    CollectionChanges changes_;
    QString path_;
    // Not owned, so it must outlive the mirror; null when the cloud was not started.
    firebase::CloudStore *store_ = nullptr;
    state::Subscription subscription_;
    Clock::TimerId refreshTimer_ = 0;
    Clock::TimerId retryTimer_ = 0;
    int errorsInRow_ = 0;
    bool disposed_ = false;
};

}  // namespace

int64_t resubscribeDelayMs(int errorsInRow) {
    // The clamp keeps the shift small however long the errors last. One error gives 2 s, four give
    // 16 s, and five give 32, cut to 30 s.
    const int exponent = std::clamp(errorsInRow, 0, 5);
    return std::min<int64_t>(int64_t(1) << exponent, 30) * 1000;
}

void listenCollectionIntoBox(state::Ref &owner, QString collection, std::function<void()> onRefresh,
                             UpsertRecord upsert, RemoveRecord remove, QString tag,
                             std::optional<cloud::Filter> query) {
    auto mirror = std::make_shared<Mirror>(owner, std::move(onRefresh), std::move(upsert), std::move(remove),
                                           std::move(tag), std::move(query));
    // This closure holds the lasting strong reference, since timers and listeners hold weak ones;
    // without it the mirror would die soon after this function returns. It is registered before
    // the root check so that a waiting mirror is disposed too.
    owner.onDispose([mirror] { mirror->dispose(); });
    const std::optional<QString> root = FirebaseService::restaurantDoc();
    if (!root) {
        mirror->waitForScope();
        return;
    }
    mirror->start(*root + QLatin1Char('/') + collection, FirebaseService::store());
}

}  // namespace livesync
