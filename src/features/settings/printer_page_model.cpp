/*
 * Holds the printer page's decisions as plain functions, apart from the widgets. Each takes state,
 * settings or typed text and returns a value ready to show or use: title, colour and icon for the
 * status card, flags for the action tiles, the case of the kitchen-ticket card, or a parsed
 * network address. Nothing here changes the printer or the settings, so a result depends only on
 * the arguments.
 */
#include "features/settings/printer_page_model.h"

#include "core/theme/app_colors.h"

namespace features::settings {

namespace {
const QRgb kMuted = AppColors::textMuted().rgba();
const QRgb kBlue = AppColors::cardBlue().rgba();
const QRgb kAmber = AppColors::warning().rgba();
const QRgb kGreen = AppColors::neonGreen().rgba();
const QRgb kRed = AppColors::error().rgba();

// Unset and empty count alike, so a blank device name or error message gets the fallback wording
// instead of an empty line.
bool hasText(const PrinterState::Text &text) {
    return text && !text->isEmpty();
}
}  // namespace

PrinterStatusView printerStatusView(const PrinterState &state) {
    using S = PrinterConnectionStatus;
    using I = PrinterStatusView::Icon;
    const bool named = hasText(state.deviceName);
    switch (state.status) {
    case S::disconnected:
        return {named ? QStringLiteral("Disconnected") : QStringLiteral("No Printer"),
                named ? QStringLiteral("Tap scan to reconnect") : QStringLiteral("Scan to find nearby printers"), kMuted,
                I::off, false};
    case S::scanning:
        return {QStringLiteral("Scanning..."), QStringLiteral("Looking for Bluetooth printers..."), kBlue, I::searching,
                true};
    case S::connecting:
        return {QStringLiteral("Connecting..."), QStringLiteral("Establishing connection..."), kAmber, I::searching,
                true};
    case S::connected:
        return {named ? *state.deviceName : QStringLiteral("Connected"), QStringLiteral("Ready to print bills"), kGreen,
                I::connected, false};
    case S::printing:
        return {QStringLiteral("Printing..."), QStringLiteral("Sending data to printer..."), kBlue, I::connected, true};
    case S::error:
        // Leaves the switch for the return below it, which also serves a value outside the
        // enumerators, so every path returns a view.
        break;
    }
    return {QStringLiteral("Error"),
            hasText(state.errorMessage) ? *state.errorMessage : QStringLiteral("Something went wrong"), kRed, I::off,
            false};
}

std::vector<PrinterActionTile> printerActionTiles(PrinterConnectionStatus status) {
    using S = PrinterConnectionStatus;
    using Id = PrinterActionTile::Id;
    const bool connecting = status == S::connecting;
    const bool connected = status == S::connected;
    // The last three values are shown, enabled and busy. Printing is a status of its own, so
    // `connected` is false during a print: Test Print is then busy and disabled, and Disconnect
    // and Find Print Channel are hidden.
    return {
        {Id::scan, status == S::scanning ? QStringLiteral("Stop Scan") : QStringLiteral("Scan Printers"), true,
         !connecting, false},
        {Id::testPrint, QStringLiteral("Test Print"), true, connected, status == S::printing},
        {Id::disconnect, QStringLiteral("Disconnect"), connected, true, false},
        {Id::wifi, QStringLiteral("Connect WiFi Printer"), true, !connecting, false},
        {Id::classic, QStringLiteral("Connect 2-inch / SPP Printer"), true, !connecting, false},
        {Id::findChannel, QStringLiteral("Find Print Channel"), connected, true, false},
    };
}

KotDeviceView kotDeviceView(const QString &kotPrinterDeviceId, const std::optional<QString> &ownId) {
    using C = KotDeviceView::Case;
    // Tested before the comparison, so an empty own id can't match an empty setting and pass for
    // this device.
    if (kotPrinterDeviceId.isEmpty())
        return {C::nobody,
                QStringLiteral("Any device that can print does. Getting every kitchen ticket TWICE on a shop with two "
                               "tills? Set the one that should print — the other stops on its own."),
                ownId.has_value(), false};
    if (ownId && kotPrinterDeviceId == *ownId)
        return {C::thisDevice,
                QStringLiteral("THIS device prints the shop's kitchen tickets. Other terminals stand down "
                               "automatically."),
                false, true};
    // Also reached when this device has no id of its own; the choice can then be cleared but not
    // taken over.
    return {C::another,
            QStringLiteral("Another device prints them. This one will not auto-print — SEND KOT from here still works."),
            ownId.has_value(), true};
}

std::optional<QString> selectedSystemPrinter(const RestaurantSettings &settings) {
    // A name left over from another printer type doesn't count: both the type "usb" and a
    // non-empty name are needed.
    if (settings.printerType != QLatin1String("usb") || !settings.printerName || settings.printerName->isEmpty())
        return std::nullopt;
    return settings.printerName;
}

QString disconnectQuestion(const PrinterState::Text &deviceName) {
    if (!hasText(deviceName)) return QStringLiteral("Disconnect from the printer?");
    return QStringLiteral("Disconnect from %1?").arg(*deviceName);
}

NetworkTarget readNetworkTarget(const QString &hostText, const QString &portText) {
    NetworkTarget target;
    target.host = hostText.trimmed();
    bool ok = false;
    // " 9200 " gives 9200 and "70000" stays 70000, which `portInRange` then rejects. Empty text,
    // "91a" or a number too large for 64 bits fails to parse and leaves the default of 9100.
    const qint64 port = portText.trimmed().toLongLong(&ok);
    if (ok) target.port = port;
    return target;
}

}  // namespace features::settings
