/*
 * Turns the printer state into the words, colours and order that the printer sheet and the top bar
 * show. The functions are pure: each works from its arguments alone, keeps nothing between calls
 * and can be called in any order. The badge and the card each map the connection status on their
 * own, so a new status has to be considered in both.
 */
#include "features/kitchen/printer_sheet_model.h"

#include "core/theme/app_colors.h"

#include <algorithm>

namespace features::kitchen {

namespace {
const QColor kOrange = AppColors::kitchenOrange();
const QColor kRed = AppColors::kitchenAlert();
const QColor kGrey = AppColors::kitchenOffline();
}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a status added
// later. Disconnected leaves the switch and shares the OFFLINE result after it.
PrinterBadge printerBadge(PrinterConnectionStatus status) {
    switch (status) {
        case PrinterConnectionStatus::scanning:
            return {QStringLiteral("SCANNING"), kOrange};
        case PrinterConnectionStatus::connecting:
            return {QStringLiteral("CONNECTING"), kOrange};
        case PrinterConnectionStatus::connected:
            return {QStringLiteral("CONNECTED"), AppColors::neonGreen()};
        case PrinterConnectionStatus::printing:
            return {QStringLiteral("PRINTING"), AppColors::neonGreen()};
        case PrinterConnectionStatus::error:
            return {QStringLiteral("ERROR"), kRed};
        case PrinterConnectionStatus::disconnected:
            break;
    }
    return {QStringLiteral("OFFLINE"), kGrey};
}

PrinterCard printerCard(const PrinterState &state) {
    switch (state.status) {
        case PrinterConnectionStatus::connected:
            return {state.deviceName.value_or(QStringLiteral("Printer")), state.deviceAddress.value_or(QString()),
                    PrinterDisc::check, AppColors::neonGreen()};
        case PrinterConnectionStatus::connecting:
            // No connection exists yet, so a known device name goes in the detail line here, while
            // a connected card has it as the title.
            return {QStringLiteral("Connecting…"), state.deviceName.value_or(QStringLiteral("Pairing with printer")),
                    PrinterDisc::spinner, kOrange};
        case PrinterConnectionStatus::scanning:
            return {QStringLiteral("Scanning…"), QStringLiteral("Looking for nearby Bluetooth printers"),
                    PrinterDisc::spinner, kOrange};
        default:
            return {QStringLiteral("Not connected"),
                    QStringLiteral("Tap \"Scan Printers\" to find your thermal printer."), PrinterDisc::printerOff,
                    kGrey};
    }
}

// Matches the word anywhere and in any case: "Bluetooth Permission denied" gives true.
bool offersPermissionSettings(const QString &errorMessage) {
    return errorMessage.toLower().contains(QLatin1String("permission"));
}

QString testPrintMessage(bool sent, const QString &diagnostics) {
    return (sent ? QStringLiteral("Test page sent  [") : QStringLiteral("Test print failed  [")) + diagnostics +
           QLatin1Char(']');
}

QList<LeScanResult> sortedDevices(const QList<LeScanResult> &devices) {
    // Sorting works on this copy; the caller's list keeps its order.
    QList<LeScanResult> sorted = devices;
    // Stable, so devices whose names differ only in case stay in the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const LeScanResult &a, const LeScanResult &b) {
        // A name of blanks counts as unnamed. The name comparison below decides only between two
        // named or two unnamed devices.
        const bool an = !a.name.trimmed().isEmpty(), bn = !b.name.trimmed().isEmpty();
        if (an != bn) return an;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return sorted;
}

QString printerTooltip(const PrinterState &state) {
    if (state.status != PrinterConnectionStatus::connected) return QStringLiteral("Printer not connected");
    return QStringLiteral("Printer: ") + state.deviceName.value_or(QStringLiteral("Connected"));
}

}  // namespace features::kitchen
