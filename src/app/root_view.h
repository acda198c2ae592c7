#pragma once

#include "app/background_services.h"
#include "app/main_window.h"

#include "core/router/navigator.h"

#include "core/state/provider_container.h"
#include "core/state/provider_watcher.h"

#include <memory>
#include <vector>

// The root of the running application: the main window, and the background services of the
// other subsystems that it keeps alive for the whole run. Lives inside the one container.
class RootView {
public:
    explicit RootView(state::ProviderContainer &container,
                      std::vector<BackgroundService> services = backgroundServices());
    ~RootView();
    RootView(const RootView &) = delete;
    RootView &operator=(const RootView &) = delete;

    MainWindow &window() { return *window_; }
    Navigator &navigator() { return *navigator_; }
    // Whether the region look (always the UAE one) is in use.
    bool regionIsUae() const { return regionIsUae_; }

private:
    void build();

    std::unique_ptr<MainWindow> window_;
    std::vector<BackgroundService> services_;
    state::ProviderWatcher *watcher_ = nullptr;  // a child of the window
    Navigator *navigator_ = nullptr;             // the window's central widget
    bool regionIsUae_ = false;
    bool started_ = false;
};
