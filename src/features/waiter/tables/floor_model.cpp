/*
 * Turns active orders, tables and zones into what a floor view shows: one summary per table, zones
 * with their table numbers, lookups from table to zone, and counts. Orders are grouped by table
 * number, each group is folded into a summary whose status is the highest ranked among its orders,
 * and filterTables and tableCounts then work on those summaries. Without stored tables or zones, a
 * numbered default floor stands in. The functions keep no state between calls.
 */
#include "features/waiter/tables/floor_model.h"

#include "core/utils/money.h"

#include <algorithm>

namespace features::waiter {

// The order decides which status shows when several meet on a seat or table. Served ranks below
// occupied, so a table with one served order and one newly placed order shows as occupied.
int statusRank(TableStatus status) {
    switch (status) {
        case TableStatus::free:
            return 0;
        case TableStatus::reserved:
            return 1;
        case TableStatus::served:
            return 2;
        case TableStatus::occupied:
            return 3;
        case TableStatus::running:
            return 4;
        case TableStatus::cooking:
            return 5;
        case TableStatus::ready:
            return 6;
    }
    return 0;
}

// Never yields running or reserved; running is derived in buildSummary from the number of orders
// on a seat. Statuses that fall to the default rank lowest and so never raise a seat or table.
TableStatus tableStatusOf(OrderStatus status) {
    switch (status) {
        case OrderStatus::pending:
        case OrderStatus::placed:
            return TableStatus::occupied;
        case OrderStatus::preparing:
            return TableStatus::cooking;
        case OrderStatus::ready:
        case OrderStatus::outForDelivery:
            return TableStatus::ready;
        case OrderStatus::served:
            return TableStatus::served;
        default:
            return TableStatus::free;
    }
}

Zone fallbackZone(int64_t numberOfTables) {
    Zone zone;
    zone.id = kFallbackZoneId;
    zone.name = QStringLiteral("Main Hall");
    for (int64_t n = 1; n <= numberOfTables; ++n) zone.tableNumbers.push_back(n);
    return zone;
}

// Seat 0 counts as seat 1. Placed orders of 100 on seat 0 and 50 on seat 1, plus a served order of
// 30 on seat 2, give seat 1 two orders: it and the table become running, seat 2 stays served, two
// seats are occupied and the open value is 180.
TableSummary buildSummary(int64_t number, const QString &zoneId, int64_t totalSeats,
                          const std::vector<const WaiterOrder *> &orders) {
    TableSummary summary{number, zoneId, TableStatus::free, 0, {}, {}, totalSeats, std::nullopt};
    // A table without orders keeps its open value unset rather than zero; tableCounts reads that
    // as 0.
    if (orders.empty()) return summary;
    std::map<int64_t, int> ordersPerSeat;
    double open = 0;
    for (const WaiterOrder *order : orders) {
        const TableStatus status = tableStatusOf(order->status);
        const int64_t seat = order->seatNumber == 0 ? 1 : order->seatNumber;
        ++ordersPerSeat[seat];
        if (statusRank(status) > statusRank(summary.status)) summary.status = status;
        auto [it, fresh] = summary.seatStatuses.try_emplace(seat, status);
        if (!fresh && statusRank(status) > statusRank(it->second)) it->second = status;
        open += order->subtotal();
    }
    bool running = false;
    for (auto &[seat, status] : summary.seatStatuses) {
        // Several orders make a seat running only while none of them has got further: one placed
        // and one cooking order leave the seat at cooking.
        if (status == TableStatus::occupied && ordersPerSeat[seat] > 1) {
            status = TableStatus::running;
            running = true;
        }
        summary.occupiedSeats.insert(seat);
    }
    if (summary.status == TableStatus::occupied && running) summary.status = TableStatus::running;
    summary.occupiedCount = int64_t(summary.occupiedSeats.size());
    summary.openValue = open;
    return summary;
}

std::vector<TableSummary> tableSummaries(const std::vector<WaiterOrder> &activeOrders,
                                         const std::vector<RestaurantTable> &tables, FloorSize size) {
    std::map<int64_t, std::vector<const WaiterOrder *>> byTable;
    for (const auto &order : activeOrders) byTable[order.tableNumber].push_back(&order);
    const auto ordersOf = [&byTable](int64_t number) -> const std::vector<const WaiterOrder *> & {
        // The lambda returns a reference, so the empty list for a table without orders has to
        // outlive the call.
        static const std::vector<const WaiterOrder *> none;
        auto it = byTable.find(number);
        return it == byTable.end() ? none : it->second;
    };
    std::vector<TableSummary> summaries;
    if (tables.empty()) {
        for (int64_t n = 1; n <= size.numberOfTables; ++n)
            summaries.push_back(buildSummary(n, kFallbackZoneId, size.seatsPerTable, ordersOf(n)));
        return summaries;
    }
    std::vector<const RestaurantTable *> sorted;
    for (const auto &table : tables) sorted.push_back(&table);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RestaurantTable *a, const RestaurantTable *b) { return a->number < b->number; });
    for (const RestaurantTable *table : sorted) {
        // An inactive table gets no summary, and its orders then show nowhere on the floor, as do
        // orders whose number matches no table.
        if (!table->isActive) continue;
        summaries.push_back(buildSummary(table->number, table->zoneId, table->seatCount, ordersOf(table->number)));
    }
    return summaries;
}

// Each zone's table numbers are rebuilt from the tables' own zone ids, in ascending order.
// Inactive tables are included here, unlike in tableSummaries, and a table with an unknown zone id
// lands in no zone.
std::vector<Zone> floorZones(const std::vector<Zone> &zones, const std::vector<RestaurantTable> &tables,
                             int64_t numberOfTables) {
    if (zones.empty()) return {fallbackZone(numberOfTables)};
    std::vector<Zone> result;
    result.reserve(zones.size());
    for (const auto &zone : zones) {
        std::vector<int64_t> numbers;
        for (const auto &table : tables) {
            if (table.zoneId == zone.id) numbers.push_back(table.number);
        }
        std::sort(numbers.begin(), numbers.end());
        result.push_back(zone.copyWith({.tableNumbers = numbers}));
    }
    return result;
}

namespace {

// Each table whose zone id names a cloud zone, with that zone (a later zone of the same id wins).
template <typename Visit>
void walkZonedTables(const std::vector<Zone> &zones, const std::vector<RestaurantTable> &tables, Visit visit) {
    if (zones.empty()) return;
    QHash<QString, const Zone *> byId;
    for (const auto &zone : zones) byId.insert(zone.id, &zone);
    for (const auto &table : tables) {
        // QHash::value gives a null pointer for an unknown id, so such tables are skipped.
        if (const Zone *zone = byId.value(table.zoneId)) visit(table.number, *zone);
    }
}

}  // namespace

QHash<int64_t, Zone> tableNumberToZone(const std::vector<Zone> &zones, const std::vector<RestaurantTable> &tables) {
    QHash<int64_t, Zone> lookup;
    walkZonedTables(zones, tables, [&lookup](int64_t number, const Zone &zone) { lookup.insert(number, zone); });
    return lookup;
}

QHash<int64_t, QString> tableNumberToZoneName(const std::vector<Zone> &zones,
                                              const std::vector<RestaurantTable> &tables) {
    QHash<int64_t, QString> lookup;
    walkZonedTables(zones, tables, [&lookup](int64_t number, const Zone &zone) {
        // A zone without a name leaves no entry, so a lookup finds nothing rather than an empty
        // name.
        if (!zone.name.isEmpty()) lookup.insert(number, zone.name);
    });
    return lookup;
}

// None means no restriction. An empty set would instead make filterTables drop every table, which
// is why a waiter without assigned zones gets none.
std::optional<std::set<QString>> accessibleZoneIds(const std::optional<StaffMember> &waiter) {
    if (!waiter || waiter->assignedZoneIds.isEmpty()) return std::nullopt;
    return std::set<QString>(waiter->assignedZoneIds.begin(), waiter->assignedZoneIds.end());
}

namespace {

bool passes(TableStatus status, TableFilter filter) {
    switch (filter) {
        case TableFilter::all:
            return true;
        case TableFilter::free:
            return status == TableStatus::free;
        case TableFilter::reserved:
            return status == TableStatus::reserved;
        case TableFilter::occupied:
            return status != TableStatus::free && status != TableStatus::reserved;
    }
    return true;
}

}  // namespace

std::vector<TableSummary> filterTables(const std::vector<TableSummary> &tables,
                                       const std::optional<std::set<QString>> &accessibleZones,
                                       const std::optional<Zone> &pickedZone, TableFilter filter) {
    std::vector<TableSummary> kept;
    for (const auto &table : tables) {
        if (accessibleZones && !accessibleZones->contains(table.zoneId)) continue;
        if (pickedZone && table.zoneId != pickedZone->id) continue;
        if (!passes(table.status, filter)) continue;
        kept.push_back(table);
    }
    return kept;
}

// Applies only the picked zone; a limit to accessible zones must already have been applied to the
// list. Anything neither free nor reserved counts as occupied and adds its open value.
QMap<QString, int64_t> tableCounts(const std::vector<TableSummary> &tables, const std::optional<Zone> &pickedZone) {
    int64_t free = 0, reserved = 0, occupied = 0;
    double revenue = 0;
    for (const auto &table : tables) {
        if (pickedZone && table.zoneId != pickedZone->id) continue;
        if (table.status == TableStatus::free) {
            ++free;
        } else if (table.status == TableStatus::reserved) {
            ++reserved;
        } else {
            ++occupied;
            revenue += table.openValue.value_or(0);
        }
    }
    // Revenue is rounded once, after summing, because the map holds whole numbers; rounding per
    // table would add up the errors.
    return {{QStringLiteral("occupied"), occupied},
            {QStringLiteral("free"), free},
            {QStringLiteral("reserved"), reserved},
            {QStringLiteral("activeRevenue"), money::roundBinary(revenue)}};
}

}  // namespace features::waiter
