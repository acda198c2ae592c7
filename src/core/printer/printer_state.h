#pragma once

#include "platform/printer_links.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum class PrinterConnectionStatus { disconnected, scanning, connecting, connected, printing, error };

// "PrinterConnectionStatus.<value>"
QString toString(PrinterConnectionStatus status);

// What the screens show of the printers.
struct PrinterState {
    using Text = std::optional<QString>;

    PrinterConnectionStatus status = PrinterConnectionStatus::disconnected;
    Text deviceName;
    Text deviceAddress;
    Text errorMessage;
    QList<LeScanResult> discoveredDevices;
    QStringList connectedCounters;  // station names in capitals, each once

    // Texts are given as functions so a caller can clear one (return none) as well as set it.
    struct Changes {
        std::optional<PrinterConnectionStatus> status{};
        std::function<Text()> deviceName{};
        std::function<Text()> deviceAddress{};
        std::function<Text()> errorMessage{};
        std::optional<QList<LeScanResult>> discoveredDevices{};
        std::optional<QStringList> connectedCounters{};
    };
    PrinterState copyWith(const Changes &changes) const;

    bool hasAnyPrinter() const {
        return status == PrinterConnectionStatus::connected || !connectedCounters.isEmpty();
    }
};

// For Changes: `setText("x")` sets a text, `setText(std::nullopt)` clears it.
inline std::function<PrinterState::Text()> setText(PrinterState::Text text) {
    return [text] { return text; };
}
