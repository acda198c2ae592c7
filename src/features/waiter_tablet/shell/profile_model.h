#pragma once

#include "core/printer/printer_state.h"

#include <QColor>
#include <QString>

#include <optional>

namespace features::waiter_tablet {

struct PrinterStatusInfo {
    QString title;
    std::optional<QString> subtitle;
};

PrinterStatusInfo printerStatusInfo(const PrinterState &state);
// The status dot's colour; the dot pulses while scanning or connecting.
QColor printerStatusColor(PrinterConnectionStatus status);
bool printerStatusPulses(PrinterConnectionStatus status);
// The error tile offers OPEN SETTINGS when its message points there (a denied permission).
bool errorOffersSettings(const QString &message);
// "DISCONNECT", "STOP SCAN", "PLEASE WAIT…" or "CONNECT PRINTER".
QString printerActionLabel(PrinterConnectionStatus status);

}  // namespace features::waiter_tablet
