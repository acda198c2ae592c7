/*
 * Creates the main window, starts the background services through a provider watcher and then
 * opens the first page. The messenger is set before the first build so that a service can show a
 * message while starting, and the screens are registered before the navigator is asked for a page.
 */
#include "app/root_view.h"

#include "app/application_pages.h"
#include "app/root/root_values.h"

#include "core/theme/app_theme.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

RootView::RootView(state::ProviderContainer &container, std::vector<BackgroundService> services)
    : window_(std::make_unique<MainWindow>()), services_(std::move(services)) {
    watcher_ = new state::ProviderWatcher(
        window_.get(), [this] { build(); }, container);
    setRootMessenger(window_.get());
    watcher_->rebuild();
    registerRootScreens();
    navigator_ = new Navigator(container, appForm(), window_.get());
    window_->setCentralWidget(navigator_);
    setRootNavigator(navigator_);
    navigator_->go(QStringLiteral("/"));
}

RootView::~RootView() {
    // Cleared only while they still point at this view's objects, so pointers set by another view
    // stay.
    if (rootMessenger() == window_.get()) setRootMessenger(nullptr);
    if (rootNavigator() == navigator_) setRootNavigator(nullptr);
}

void RootView::build() {
    // Watching the same providers on every build keeps each service's one subscription.
    for (const BackgroundService &service : services_) {
        // Caught per service, so one that throws does not keep those after it from starting.
        try {
            if (service.watch) service.watch(*watcher_);
            if (service.listen && !started_) service.listen(*watcher_);
        } catch (const std::exception &e) {
            logLine(QStringLiteral("[App] %1 did not start: %2").arg(service.name, utils::errorText(e)));
        }
    }
    // Set after the loop, so one pass reaches all services before listen is closed to later
    // builds.
    started_ = true;
    regionIsUae_ = watcher_->watch(regionIsUaeProvider);
    AppTheme::isUae = regionIsUae_;
}
