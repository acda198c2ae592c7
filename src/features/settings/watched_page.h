#pragma once

#include <QWidget>

namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::settings {

// A page that follows what it reads: its watcher runs the page's `refresh` once per turn of the
// event loop after anything it watched changed, and at the page's own `watcher_->rebuild()`.
class WatchedPage : public QWidget {
    Q_OBJECT
protected:
    WatchedPage(state::ProviderContainer &container, QWidget *parent);
    virtual void refresh() = 0;

    state::ProviderWatcher *watcher_;
};

}  // namespace features::settings
