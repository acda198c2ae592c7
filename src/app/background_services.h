#pragma once

#include "core/state/provider_watcher.h"

#include <QString>

#include <functional>
#include <vector>

// A background service of another subsystem that the root view starts on its first build and
// keeps running for the whole run: `watch` watches its provider on every build of the root view
// (a provider no longer watched is let go); `listen`, for a stream that only needs a subscriber,
// runs once and its subscription lasts the whole run. Either may be empty.
struct BackgroundService {
    QString name;
    std::function<void(state::ProviderWatcher &root)> watch;
    std::function<void(state::ProviderWatcher &root)> listen;
};

// The services in the order the root view starts them. A subsystem adds its own entry to the
// list in background_services.cpp, at its place in that order.
const std::vector<BackgroundService> &backgroundServices();
