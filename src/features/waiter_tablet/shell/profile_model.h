#pragma once

#include "core/printer/printer_state.h"

#include <QString>

#include <optional>

namespace features::waiter_tablet {

struct PrinterStatusInfo {
    QString title;
    std::optional<QString> subtitle;
};

PrinterStatusInfo printerStatusInfo(const PrinterState &state);
// "DISCONNECT", "STOP SCAN", "PLEASE WAIT…" or "CONNECT PRINTER".
QString printerActionLabel(PrinterConnectionStatus status);

}  // namespace features::waiter_tablet
