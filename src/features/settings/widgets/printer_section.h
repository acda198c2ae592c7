#pragma once

#include "core/state/state_fwd.h"
#include "core/utils/result.h"
#include "core/widgets/keyed_rows.h"
#include "core/widgets/widgets_fwd.h"
#include "features/settings/watched_widget.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class LePrinterDevice;
struct PrinterState;

namespace features::settings {

// The printer page's column: the main printer's status, the installed printers, paper width,
// the printing switches, the kitchen-ticket device, the action tiles, the scan list and the
// error. Object names: "printer.status", "printer.usb.choose", "printer.usb.test",
// "printer.paper.80", "printer.paper.58", "printer.compat", "printer.kotBeep",
// "printer.testBeep", "printer.autoKot", "printer.kotDevice.use", "printer.kotDevice.clear",
// "printer.action.<scan|testPrint|disconnect|wifi|classic|findChannel>", "printer.device.<n>"
// (a scanned printer), "printer.error".
class PrinterSection : public WatchedWidget {
    Q_OBJECT
public:
    explicit PrinterSection(state::ProviderContainer &container, QWidget *parent = nullptr);
    ~PrinterSection() override;

private:
    void refresh() override;
    // A part of the column from its texts, the kind first; the parts and their makers.
    QWidget *part(const QStringList &shows);
    QWidget *usbCard(const QString &selected);
    QWidget *paperCard();
    QWidget *switchCard(int index);
    QWidget *kotDeviceCard(const QStringList &shows);
    QWidget *actionTiles(const QStringList &tiles);
    QWidget *devicesCard(const PrinterState &state);
    void chooseSystemPrinter();
    void testPrintTo(const QString &name);
    void testPage();
    void testBeep();
    void setKotDevice(const QString &id);
    void action(int id);
    void connectScanned(std::shared_ptr<LePrinterDevice> device);
    void store(QCoro::Task<utils::Result<>> task);

    QVBoxLayout *column_;
    std::unique_ptr<widgets::KeyedRows<QString, QStringList>> parts_;
    const PrinterState *state_ = nullptr;  // while the parts are made
    std::vector<std::pair<int, Chip *>> paperChips_;
    std::vector<QAbstractButton *> switches_;
    std::optional<QString> ownId_;
};

}  // namespace features::settings
