#pragma once

#include "core/widgets/dialogs.h"

class AppButton;
class QLabel;
namespace state {
class ProviderContainer;
class ProviderWatcher;
}  // namespace state

namespace features::waiter_tablet {

// Who is signed in, the tablet's printer (scan, Wi-Fi printer, disconnect) and LOGOUT, which
// clears only the signed-in waiter.
class ProfileSheet : public DialogRoute {
    Q_OBJECT
public:
    explicit ProfileSheet(state::ProviderContainer &container);
    void logout();

private:
    void refresh();
    void printerAction();
    void showWifiDialog();

    state::ProviderWatcher *watcher_;
    QLabel *name_;
    QLabel *id_;
    QLabel *status_;
    QLabel *subtitle_;
    QLabel *error_;
    AppButton *action_;
};

}  // namespace features::waiter_tablet
