#pragma once

// What the kitchen printer sheet and the top bar's printer control show of the printer state.

#include "core/printer/printer_state.h"

#include <QColor>
#include <QString>

#include <optional>

namespace features::kitchen {

struct PrinterBadge {
    QString word;
    QColor colour;
};
PrinterBadge printerBadge(PrinterConnectionStatus status);

enum class PrinterDisc { check, spinner, printerOff };
struct PrinterCard {
    QString title;
    QString detail;
    PrinterDisc disc = PrinterDisc::printerOff;
    QColor colour;
};
PrinterCard printerCard(const PrinterState &state);

// The banner offers "SETTINGS" only for a message about a permission.
bool offersPermissionSettings(const QString &errorMessage);
// "Test page sent  [<diagnostics>]" or "Test print failed  [<diagnostics>]".
QString testPrintMessage(bool sent, const QString &diagnostics);
// Named devices first (by name), then the unnamed; a sorted copy.
QList<LeScanResult> sortedDevices(const QList<LeScanResult> &devices);
// The top bar's tooltip: "Printer: <name>" (or "Connected"), else "Printer not connected".
QString printerTooltip(const PrinterState &state);

}  // namespace features::kitchen
