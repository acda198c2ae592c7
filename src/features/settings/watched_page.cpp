#include "features/settings/watched_page.h"

#include "core/state/provider_watcher.h"

namespace features::settings {

// The watcher only ever runs `refresh` from the event loop, never while a page is being built
// or torn down.
WatchedPage::WatchedPage(state::ProviderContainer &container, QWidget *parent)
    : QWidget(parent),
      watcher_(new state::ProviderWatcher(
          this, [this] { refresh(); }, container)) {}

}  // namespace features::settings
