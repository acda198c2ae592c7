#pragma once

#include "core/printer/printer_state.h"
#include "core/state/state_fwd.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"

#include <QStringList>

#include <memory>

namespace features::waiter_tablet {

class PulseHalo;

// Who is signed in, the tablet's printer (scan, Wi-Fi printer, disconnect) and LOGOUT, which
// clears only the signed-in waiter.
class ProfileSheet : public DialogRoute {
    Q_OBJECT
public:
    explicit ProfileSheet(state::ProviderContainer &container);
    void logout();
    // Presents one printer state; the sheet calls it on every change of the printing service.
    void showPrinter(const PrinterState &printer);

private:
    void refresh();
    void printerAction();
    void showWifiDialog();
    QWidget *buildDeviceList();
    void showDevices(const PrinterState &printer);
    void connectTo(int place);

    state::ProviderWatcher *watcher_;
    QLabel *name_;
    QLabel *id_;
    QLabel *status_;
    QLabel *subtitle_;
    QWidget *dot_;
    PulseHalo *dotHalo_;
    QWidget *devices_;
    QWidget *searching_;
    QScrollArea *deviceScroll_;
    QVBoxLayout *deviceRows_;
    std::unique_ptr<widgets::KeyedRows<int, std::pair<int, QString>>> deviceTiles_;  // by place in the scan, the printer's name
    QList<LeScanResult> shownDevices_;
    QLabel *error_;
    AppButton *openSettings_;
    AppButton *action_;
};

}  // namespace features::waiter_tablet
