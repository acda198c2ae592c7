#pragma once

// What the counter's table and seat selectors show: the tables grouped by zone, each table's
// occupied seats, the seat ring's geometry and the guard against a double opening.

#include "core/state/providers.h"
#include "models/staff.h"

#include <QPointF>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace features::cashier {

struct ZoneGroup {
    QString title;  // empty: no heading
    std::vector<RestaurantTable> tables;
    bool operator==(const ZoneGroup &) const = default;
};

// The tables made from the settings while the cloud list is empty: T1..T<numberOfTables>.
std::vector<RestaurantTable> fallbackTables(int64_t numberOfTables, int64_t seatsPerTable);
// The cloud list, or the fallback tables when it is empty.
std::vector<RestaurantTable> selectorTables(const std::vector<RestaurantTable> &cloudTables, int64_t numberOfTables,
                                            int64_t seatsPerTable);

// The zones in their order with their tables, then "Main Hall" (the default hall's tables
// placed in no zone) and "Other"; without zones, one group without a title.
std::vector<ZoneGroup> byZone(const std::vector<RestaurantTable> &tables, const std::vector<Zone> &zones);

// Parked seats (as in their keys, 0 included) together with the seats of open kitchen orders.
std::set<int64_t> occupiedSeatsOf(const std::vector<int64_t> &parkedSeats, const QSet<int64_t> &openSeats);

// "Table <n>" when the table's name is blank.
QString tableTitle(const RestaurantTable &table);

// The seat ring in a square of side `side`: seat i at angle 2π(i-1)/n - π/2 around the centre.
struct SeatRing {
    double side = 0;
    double seatSize = 0;
    double centreSize = 0;
    double radius = 0;
    std::vector<QPointF> seatCentres;  // seat 1 first, in the square's coordinates
};
SeatRing seatRing(double shorterScreenSide, double availableWidth, int64_t seatCount);

// A second request within 400 ms of the last real opening is refused. The last opening is kept
// for the container's life and taken only when the selector opens.
class ReopenGuard {
public:
    static constexpr int64_t kGuardMs = 400;
    // True (and the time noted) when the selector may open now.
    bool tryOpen();

private:
    std::optional<int64_t> lastOpenedMs_;
};
// The guard of the container's table selector.
extern const state::Provider<std::shared_ptr<ReopenGuard>> tableSelectorGuardProvider;

}  // namespace features::cashier
