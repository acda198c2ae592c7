#pragma once

#include "core/printer/printer_state.h"
#include "models/restaurant_settings.h"

#include <QRgb>
#include <QString>

#include <optional>
#include <vector>

namespace features::settings {

// How the status card shows the main printer's status.
struct PrinterStatusView {
    enum class Icon { off, searching, connected };
    QString title;
    QString line;
    QRgb color;
    Icon icon;
    bool pulses;
};
PrinterStatusView printerStatusView(const PrinterState &state);

// One tile of the printer page's actions.
struct PrinterActionTile {
    enum class Id { scan, testPrint, disconnect, wifi, classic, findChannel };
    Id id;
    QString label;
    bool shown;
    bool enabled;
    bool busy;
};
std::vector<PrinterActionTile> printerActionTiles(PrinterConnectionStatus status);

// The kitchen-ticket device card: who prints the shop's kitchen tickets automatically.
struct KotDeviceView {
    enum class Case { nobody, thisDevice, another };
    Case kind;
    QString text;
    bool useEnabled;
    bool clearShown;
};
KotDeviceView kotDeviceView(const QString &kotPrinterDeviceId, const std::optional<QString> &ownId);

// The Windows printer chosen as the main printer ("usb" with a name), or none.
std::optional<QString> selectedSystemPrinter(const RestaurantSettings &settings);
// "Disconnect from <name>?", or "Disconnect from the printer?" without a name.
QString disconnectQuestion(const PrinterState::Text &deviceName);

// The network printer typed into a Wi-Fi dialog: the trimmed host and the port (9100 when the
// text is not a whole number). A number outside 1..65535 is kept to be named in the message.
struct NetworkTarget {
    QString host;
    qint64 port = 9100;
    bool portInRange() const { return port >= 1 && port <= 65535; }
};
NetworkTarget readNetworkTarget(const QString &hostText, const QString &portText);

}  // namespace features::settings
