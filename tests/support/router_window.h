#pragma once

// A main window whose central widget is a root navigator over a container, with its snack-bar
// host, as the application stands: for tests that go from route to route as a person does (a
// screen alone goes in a ScreenHarness). The navigator is the root one while the window stands;
// drop the window before the container it watches.

#include "core/router/app_form.h"
#include "core/router/navigator.h"
#include "core/state/provider_container.h"
#include "core/widgets/snack_bar.h"

#include <QMainWindow>
#include <QSize>

#include <memory>

namespace testing_support {

class RouterWindow {
public:
    explicit RouterWindow(state::ProviderContainer &container, AppForm form = AppForm::mobile,
                          QSize size = QSize(393, 851))
        : window_(std::make_unique<QMainWindow>()), navigator_(new Navigator(container, form)) {
        window_->setCentralWidget(navigator_);
        setRootNavigator(navigator_);
        snacks_ = new SnackBarHost(window_.get());
        window_->resize(size);
        window_->show();
    }
    ~RouterWindow() { setRootNavigator(nullptr); }
    RouterWindow(const RouterWindow &) = delete;
    RouterWindow &operator=(const RouterWindow &) = delete;

    QMainWindow &window() const { return *window_; }
    Navigator &navigator() const { return *navigator_; }
    SnackBarHost &snacks() const { return *snacks_; }

private:
    std::unique_ptr<QMainWindow> window_;
    Navigator *navigator_;
    SnackBarHost *snacks_ = nullptr;
};

}  // namespace testing_support
