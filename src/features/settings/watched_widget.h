#pragma once

#include "core/state/state_fwd.h"

#include <QWidget>

namespace features::settings {

// A screen, tab, sheet or card that follows what it reads: its watcher runs `refresh` once per
// turn of the event loop after anything it watched changed, and at the widget's own
// `watcher_->rebuild()`.
class WatchedWidget : public QWidget {
    Q_OBJECT
protected:
    WatchedWidget(state::ProviderContainer &container, QWidget *parent);
    virtual void refresh() = 0;

    state::ProviderWatcher *watcher_;
};

}  // namespace features::settings
