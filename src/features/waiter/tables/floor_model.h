#pragma once

// The floor as the devices see it: one summary per table from the cloud tables and the active
// orders, the zones with their tables, the table-to-zone lookups, the tables tab's filter and
// counts. Plain functions over plain inputs; the providers feed them.

#include "models/staff.h"
#include "models/waiter_order.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace features::waiter {

enum class TableStatus { free, occupied, running, cooking, ready, served, reserved };
enum class TableFilter { all, occupied, free, reserved };

// Busyness: a higher rank wins wherever statuses are combined.
int statusRank(TableStatus status);
TableStatus tableStatusOf(OrderStatus status);

struct TableSummary {
    int64_t number = 0;
    QString zoneId;
    TableStatus status = TableStatus::free;
    int64_t occupiedCount = 0;
    std::set<int64_t> occupiedSeats;
    std::map<int64_t, TableStatus> seatStatuses;
    int64_t totalSeats = 0;
    std::optional<double> openValue;
    bool operator==(const TableSummary &) const = default;
};

inline const QString kFallbackZoneId = QStringLiteral("default-main-hall");

// "Main Hall", holding tables 1 to `numberOfTables`.
Zone fallbackZone(int64_t numberOfTables);

struct FloorSize {
    int64_t numberOfTables = 12;
    int64_t seatsPerTable = 6;
};

// One summary per active cloud table by number; the fallback floor when there are no cloud
// tables (all-inactive tables give an empty floor).
std::vector<TableSummary> tableSummaries(const std::vector<WaiterOrder> &activeOrders,
                                         const std::vector<RestaurantTable> &tables, FloorSize size);
// The summary of one table from its orders, in list order.
TableSummary buildSummary(int64_t number, const QString &zoneId, int64_t totalSeats,
                          const std::vector<const WaiterOrder *> &orders);

// The cloud zones with their tables from the tables' zone ids; the fallback zone alone without
// cloud zones.
std::vector<Zone> floorZones(const std::vector<Zone> &zones, const std::vector<RestaurantTable> &tables,
                             int64_t numberOfTables);
// Table number to its cloud zone as stored; empty without cloud zones.
QHash<int64_t, Zone> tableNumberToZone(const std::vector<Zone> &zones, const std::vector<RestaurantTable> &tables);
// Table number to its zone's name, for zones with a name.
QHash<int64_t, QString> tableNumberToZoneName(const std::vector<Zone> &zones,
                                              const std::vector<RestaurantTable> &tables);

// The waiter's zones, or none when the waiter may see every zone.
std::optional<std::set<QString>> accessibleZoneIds(const std::optional<StaffMember> &waiter);

std::vector<TableSummary> filterTables(const std::vector<TableSummary> &tables,
                                       const std::optional<std::set<QString>> &accessibleZones,
                                       const std::optional<Zone> &pickedZone, TableFilter filter);

// "occupied", "free", "reserved", "activeRevenue" over the tables of the picked zone (the
// waiter's zones and the status filter do not apply).
QMap<QString, int64_t> tableCounts(const std::vector<TableSummary> &tables, const std::optional<Zone> &pickedZone);

}  // namespace features::waiter
