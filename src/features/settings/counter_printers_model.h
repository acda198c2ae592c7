#pragma once

#include "models/restaurant_settings.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace features::settings {

// The kitchen counters of the menu: "KITCHEN" first, then every other counter (trimmed, upper
// case, blanks skipped, each once) in character-code order.
QStringList kitchenCounterList(const QStringList &menuCounters);

// One counter's tile on the counter printers page.
struct CounterPrinterTile {
    QString counter;
    bool connected = false;            // the dot in the accent colour
    std::optional<KotPrinter> pairing;  // the last entry of this counter
    QString line;
    QString lineTone;  // "muted", "accent" or "warning"
    QString pairLabel;  // "Pair" or "Re-pair"
    bool operator==(const CounterPrinterTile &) const = default;
};
std::vector<CounterPrinterTile> counterPrinterTiles(const QStringList &counters,
                                                    const std::vector<KotPrinter> &pairings,
                                                    const QStringList &connectedCounters);

}  // namespace features::settings
