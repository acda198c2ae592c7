#pragma once

#include "core/state/provider_container.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

namespace state {

// Lets a widget watch providers and refresh when they change. The watcher is a child of its owner,
// so everything it watches or listens to is dropped when the owner is destroyed. The container is
// the one the widget was built with (a route's, a screen's, a test's), never a process-wide one.
//
//   class TableNameLabel : public QLabel {
//   public:
//       explicit TableNameLabel(state::ProviderContainer &container)
//           : watcher_(new ProviderWatcher(this, [this] { refresh(); }, container)) { watcher_->rebuild(); }
//   private:
//       void refresh() { setText(watcher_->watch(tableNameProvider)); }
//       ProviderWatcher *watcher_;
//   };
//
// rebuild() runs the refresh callback now; a change of anything it watched runs it again, once per
// event-loop turn however many providers changed. Providers no longer watched by the latest run are
// let go (an auto-dispose provider then disposes). listen() subscriptions last until destruction.
class ProviderWatcher : public QObject {
public:
    ProviderWatcher(QObject *owner, std::function<void()> refresh, ProviderContainer &container);
    ~ProviderWatcher() override;

    void rebuild();
    // A rebuild on the next turn of the event loop (one however often asked before it runs).
    void scheduleRebuild();

    template <typename V>
    const V &watch(const ProviderOf<V> &provider) {
        if (!markWatched(provider.key())) {
            track(provider.key(),
                  container_.listen(provider, Listener<V>([this](const V *, const V &) { scheduleRebuild(); })));
        }
        return container_.read(provider);
    }
    template <typename V>
    const V &read(const ProviderOf<V> &provider) {
        return container_.read(provider);
    }
    template <typename P>
    typename P::Notifier &notifier(const P &provider) {
        return container_.notifier(provider);
    }
    template <typename V>
    void listen(const ProviderOf<V> &provider, Listener<V> fn, bool fireImmediately = false) {
        listens_.push_back(container_.listen(provider, std::move(fn), fireImmediately));
    }
    ProviderContainer &container() { return container_; }

private:
    struct Watched {
        detail::Key key;
        ProviderSubscription subscription;
        uint64_t run;
    };
    bool markWatched(const detail::Key &key);  // true when already subscribed
    void track(const detail::Key &key, ProviderSubscription subscription);

    ProviderContainer &container_;
    std::function<void()> refresh_;
    std::vector<Watched> watched_;
    std::vector<ProviderSubscription> listens_;
    uint64_t run_ = 0;
    bool rebuildQueued_ = false;
};

}  // namespace state
