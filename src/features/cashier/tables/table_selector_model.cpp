/*
 * Turns stored tables, zones and seats into plain values for the selectors to draw. The list from
 * selectorTables can go straight to byZone: the made-up tables carry the same hall id that byZone
 * looks for, so they still find a group when zones exist. These functions depend on their
 * arguments alone; only the reopen guard reads the clock and remembers something between calls.
 */
#include "features/cashier/tables/table_selector_model.h"

#include "core/utils/clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace features::cashier {

namespace {
const QString kMainHallId = QStringLiteral("default-main-hall");
}

// Ids depend only on the number, so a rebuilt list names the same tables again. A count of zero or
// less gives an empty list.
std::vector<RestaurantTable> fallbackTables(int64_t numberOfTables, int64_t seatsPerTable) {
    std::vector<RestaurantTable> tables;
    for (int64_t n = 1; n <= numberOfTables; ++n) {
        RestaurantTable t;
        t.id = QStringLiteral("legacy-t%1").arg(n);
        t.number = n;
        t.name = QStringLiteral("Table %1").arg(n);
        t.seatCount = seatsPerTable;
        t.zoneId = kMainHallId;
        t.isActive = true;
        tables.push_back(std::move(t));
    }
    return tables;
}

std::vector<RestaurantTable> selectorTables(const std::vector<RestaurantTable> &cloudTables, int64_t numberOfTables,
                                            int64_t seatsPerTable) {
    return cloudTables.empty() ? fallbackTables(numberOfTables, seatsPerTable) : cloudTables;
}

std::vector<ZoneGroup> byZone(const std::vector<RestaurantTable> &tables, const std::vector<Zone> &zones) {
    if (zones.empty()) return {ZoneGroup{QString(), tables}};
    std::vector<ZoneGroup> groups;
    // Holds the ids already shown under a listed zone, so the second pass picks up only the
    // leftovers, including tables whose zone is not in the list.
    QSet<QString> placed;
    for (const Zone &zone : zones) {
        ZoneGroup group;
        const QString name = zone.name.trimmed();
        group.title = name.isEmpty() ? QStringLiteral("Zone") : name;
        for (const RestaurantTable &t : tables) {
            if (t.zoneId != zone.id) continue;
            group.tables.push_back(t);
            placed.insert(t.id);
        }
        if (!group.tables.empty()) groups.push_back(std::move(group));
    }
    ZoneGroup mainHall{QStringLiteral("Main Hall"), {}};
    ZoneGroup other{QStringLiteral("Other"), {}};
    for (const RestaurantTable &t : tables) {
        if (placed.contains(t.id)) continue;
        (t.zoneId == kMainHallId ? mainHall : other).tables.push_back(t);
    }
    if (!mainHall.tables.empty()) groups.push_back(std::move(mainHall));
    if (!other.tables.empty()) groups.push_back(std::move(other));
    return groups;
}

// The set merges duplicates and sorts: parked 3, 1 with open 3, 5 gives 1, 3, 5.
std::set<int64_t> occupiedSeatsOf(const std::vector<int64_t> &parkedSeats, const QSet<int64_t> &openSeats) {
    std::set<int64_t> seats(parkedSeats.begin(), parkedSeats.end());
    seats.insert(openSeats.begin(), openSeats.end());
    return seats;
}

QString tableTitle(const RestaurantTable &table) {
    const QString name = table.name.trimmed();
    return name.isEmpty() ? QStringLiteral("Table %1").arg(table.number) : name;
}

SeatRing seatRing(double shorterScreenSide, double availableWidth, int64_t seatCount) {
    SeatRing ring;
    // The floor of 220 is applied last and wins over a narrower width. A shorter side of 400 with
    // 360 available gives 280, then seats of 56, a centre of 75.6 and a radius of 140 - 28 - 8 =
    // 104.
    ring.side = std::max(220.0, std::min({shorterScreenSide - 120, availableWidth, 320.0}));
    ring.seatSize = std::clamp(0.2 * ring.side, 44.0, 60.0);
    ring.centreSize = std::clamp(0.27 * ring.side, 60.0, 82.0);
    ring.radius = ring.side / 2 - ring.seatSize / 2 - 8;
    const double centre = ring.side / 2;
    for (int64_t i = 1; i <= seatCount; ++i) {
        // Subtracting a quarter turn puts seat 1 at the top; as y grows downwards, the seats run
        // clockwise. With no seats the loop never divides.
        const double angle = 2 * std::numbers::pi * double(i - 1) / double(seatCount) - std::numbers::pi / 2;
        ring.seatCentres.emplace_back(centre + ring.radius * std::cos(angle), centre + ring.radius * std::sin(angle));
    }
    return ring;
}

bool ReopenGuard::tryOpen() {
    const int64_t now = Clock::instance().elapsedMs();
    // A refusal leaves the noted time alone, so repeated taps don't prolong the wait: after an
    // opening at 1000, 1399 is refused and 1400 opens.
    if (lastOpenedMs_ && now - *lastOpenedMs_ < kGuardMs) return false;
    lastOpenedMs_ = now;
    return true;
}

const state::Provider<std::shared_ptr<ReopenGuard>> tableSelectorGuardProvider(
    QStringLiteral("tableSelectorGuard"), [](state::Ref &) { return std::make_shared<ReopenGuard>(); });

}  // namespace features::cashier
