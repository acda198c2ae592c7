#include "features/settings/watched_widget.h"

#include "core/state/provider_watcher.h"

namespace features::settings {

// The watcher runs `refresh` from the event loop or from the widget's own rebuild at the end of its
// constructor, so never on a widget that is not whole.
WatchedWidget::WatchedWidget(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)) {}

}  // namespace features::settings
