/*
 * Builds the list of kitchen counters from the menu and one display tile for each counter. Names
 * are compared in trimmed upper case: kitchenCounterList() produces that form and the pairings are
 * brought to it here, but the counters and connected counters given to counterPrinterTiles() are
 * used as they come, so they need to be in that form already.
 */
#include "features/settings/counter_printers_model.h"

#include <algorithm>
#include <map>
#include <set>

namespace features::settings {

namespace {
const QString kKitchen = QStringLiteral("KITCHEN");
}

QStringList kitchenCounterList(const QStringList &menuCounters) {
    std::set<QString> others;  // QString orders by UTF-16 code units
    for (const QString &raw : menuCounters) {
        const QString counter = raw.trimmed().toUpper();
        // Left out of the set because it is put first below: " bar", "Kitchen" and "BAR" give
        // "KITCHEN", "BAR".
        if (!counter.isEmpty() && counter != kKitchen) others.insert(counter);
    }
    QStringList list{kKitchen};
    for (const QString &c : others) list << c;
    return list;
}

std::vector<CounterPrinterTile> counterPrinterTiles(const QStringList &counters,
                                                    const std::vector<KotPrinter> &pairings,
                                                    const QStringList &connectedCounters) {
    std::map<QString, KotPrinter> byCounter;
    for (const KotPrinter &p : pairings) byCounter[p.counter.trimmed().toUpper()] = p;
    std::vector<CounterPrinterTile> tiles;
    for (const QString &counter : counters) {
        CounterPrinterTile tile;
        tile.counter = counter;
        tile.connected = connectedCounters.contains(counter);
        const auto it = byCounter.find(counter);
        if (it == byCounter.end()) {
            tile.line = QStringLiteral("No printer — uses another kitchen printer");
            tile.lineTone = QStringLiteral("muted");
            tile.pairLabel = QStringLiteral("Pair");
        } else {
            tile.pairing = it->second;
            // For isMain() the line is the same connected or not, and only the tone differs. The
            // two-argument arg() fills both places in one pass, so a printer name containing "%2"
            // stays as it is.
            tile.line = it->second.isMain() ? QStringLiteral("Prints on this till's own printer")
                                            : QStringLiteral("%1 · %2").arg(it->second.name,
                                                                           tile.connected ? QStringLiteral("connected")
                                                                                          : QStringLiteral("offline"));
            tile.lineTone = tile.connected ? QStringLiteral("accent") : QStringLiteral("warning");
            tile.pairLabel = QStringLiteral("Re-pair");
        }
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

}  // namespace features::settings
