/*
 * Runs a widget's refresh callback and keeps its provider subscriptions in step with what the
 * latest run watched. Each run takes a new number, and watching a provider stamps its entry with
 * that number through markWatched() or track(). Entries left with an older stamp are swept after
 * the callback, so a provider watched in both runs keeps its subscription.
 */
#include "core/state/provider_watcher.h"

#include "core/utils/log.h"

#include <QMetaObject>

#include <algorithm>

namespace state {

ProviderWatcher::ProviderWatcher(QObject *owner, std::function<void()> refresh, ProviderContainer &container)
    : QObject(owner), container_(container), refresh_(std::move(refresh)) {}

ProviderWatcher::~ProviderWatcher() = default;

void ProviderWatcher::rebuild() {
    // Cleared before the refresh, so a change arriving while it runs can queue another rebuild.
    rebuildQueued_ = false;
    const uint64_t run = ++run_;
    try {
        refresh_();
    } catch (const std::exception &e) {
        logLine(QStringLiteral("[state] a widget's refresh failed: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        logLine(QStringLiteral("[state] a widget's refresh failed: unknown error"));
    }
    // If run 4 nests run 5, entries now carry 5, and sweeping for 4 would erase them.
    if (run != run_) return;  // the refresh rebuilt again from inside; that run did the sweep
    std::erase_if(watched_, [run](const Watched &w) { return w.run != run; });
}

bool ProviderWatcher::markWatched(const detail::Key &key) {
    auto it = std::find_if(watched_.begin(), watched_.end(), [&](const Watched &w) { return w.key == key; });
    if (it == watched_.end() || !it->subscription.active()) {
        // The dead entry goes first, so the track() that follows a false result leaves one entry
        // per key.
        if (it != watched_.end()) watched_.erase(it);
        return false;
    }
    it->run = run_;
    return true;
}

void ProviderWatcher::track(const detail::Key &key, ProviderSubscription subscription) {
    watched_.push_back(Watched{key, std::move(subscription), run_});
}

void ProviderWatcher::scheduleRebuild() {
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    // With this as the context object, Qt discards the queued call if the watcher is destroyed
    // first.
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

}  // namespace state
