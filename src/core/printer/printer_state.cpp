/*
 * Turns a connection status into its text form and builds changed copies of the printers' state,
 * leaving the original as it was.
 */
#include "core/printer/printer_state.h"

QString toString(PrinterConnectionStatus status) {
    // Indexed by the enum's value, so the names must stay in the order of PrinterConnectionStatus.
    static const char *const names[] = {"disconnected", "scanning", "connecting", "connected", "printing", "error"};
    return QStringLiteral("PrinterConnectionStatus.") + QLatin1String(names[static_cast<int>(status)]);
}

PrinterState PrinterState::copyWith(const Changes &changes) const {
    PrinterState next = *this;
    if (changes.status) next.status = *changes.status;
    // No function keeps the old text; a function returning none clears it.
    if (changes.deviceName) next.deviceName = changes.deviceName();
    if (changes.deviceAddress) next.deviceAddress = changes.deviceAddress();
    if (changes.errorMessage) next.errorMessage = changes.errorMessage();
    if (changes.discoveredDevices) next.discoveredDevices = *changes.discoveredDevices;
    if (changes.connectedCounters) next.connectedCounters = *changes.connectedCounters;
    return next;
}
