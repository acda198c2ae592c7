/*
 * Turns a printer's connection state into what the profile sheet shows: texts, dot colour, pulse,
 * button label and the settings offer. The functions keep no state, so the result depends on the
 * argument alone. Cases return directly; an unmatched status falls through to the value after the
 * switch.
 */
#include "features/waiter_tablet/shell/profile_model.h"

#include "core/theme/app_colors.h"

namespace features::waiter_tablet {

PrinterStatusInfo printerStatusInfo(const PrinterState &state) {
    using S = PrinterConnectionStatus;
    switch (state.status) {
    case S::disconnected:
        // A remembered name "P1" gives "Not connected" over "P1"; without one the title says so
        // and the subtitle stays empty.
        return {state.deviceName ? QStringLiteral("Not connected") : QStringLiteral("No Printer Connected"),
                state.deviceName};
    case S::scanning: return {QStringLiteral("Scanning for printers…"), QStringLiteral("Make sure your printer is on")};
    case S::connecting: return {QStringLiteral("Connecting…"), state.deviceName};
    case S::connected: return {state.deviceName.value_or(QStringLiteral("Connected")), state.deviceAddress};
    case S::printing: return {QStringLiteral("Printing…"), state.deviceName};
    // The failure text is not repeated here; the sheet shows errorMessage in its own label.
    case S::error: return {QStringLiteral("Connection error"), std::nullopt};
    }
    return {};
}

QColor printerStatusColor(PrinterConnectionStatus status) {
    using S = PrinterConnectionStatus;
    switch (status) {
    case S::connected: return AppColors::neonGreen();
    case S::scanning:
    case S::connecting:
    case S::printing: return AppColors::warning();
    case S::error: return AppColors::error();
    case S::disconnected: break;
    }
    return AppColors::textMuted();
}

bool printerStatusPulses(PrinterConnectionStatus status) {
    return status == PrinterConnectionStatus::scanning || status == PrinterConnectionStatus::connecting;
}

// Lowercasing first makes "Open Settings" match too. A reworded message must keep the word
// "settings" or the button disappears.
bool errorOffersSettings(const QString &message) { return message.toLower().contains(QLatin1String("settings")); }

QString printerActionLabel(PrinterConnectionStatus status) {
    using S = PrinterConnectionStatus;
    switch (status) {
    case S::connected: return QStringLiteral("DISCONNECT");
    case S::scanning: return QStringLiteral("STOP SCAN");
    case S::connecting:
    // Busy states share a label that promises no action, matching printerAction(), which ignores
    // taps in both.
    case S::printing: return QStringLiteral("PLEASE WAIT…");
    case S::disconnected:
    case S::error: return QStringLiteral("CONNECT PRINTER");
    }
    return {};
}

}  // namespace features::waiter_tablet
