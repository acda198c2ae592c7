#pragma once

#include "core/state/state_fwd.h"
#include "core/widgets/widgets_fwd.h"

#include <QWidget>

class Navigator;

namespace features::businesses {

// The first-run page asking, once per device, for what printing and alerts need.
class PermissionOnboardingScreen : public QWidget {
    Q_OBJECT
public:
    explicit PermissionOnboardingScreen(Navigator &navigator, QWidget *parent = nullptr);
    void allow();
    void skip();

private:
    void leave(bool reconnectPrinters);

    Navigator &navigator_;
    state::ProviderWatcher *watcher_;
    AppButton *allow_;
    QPushButton *skip_;
    bool busy_ = false;
};

}  // namespace features::businesses
