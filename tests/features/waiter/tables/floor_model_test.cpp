/*
 * Checks the functions that turn orders, cloud tables and zones into the floor a waiter sees.
 * Small builders make the input; tableSummaries() turns orders and tables into a floor, which then
 * goes to tableCounts() and filterTables(), while floorZones() and the two lookups work straight
 * from zones and tables. Three of the tests run a list of cases through one loop and print the
 * case name on failure. The tests share no state.
 */
#include "features/waiter/tables/floor_model.h"

#include <gtest/gtest.h>

using namespace features::waiter;

namespace {

// The id comes from table, seat and status, so two calls with the same three values give two
// orders with one id. The case where cooking outranks running relies on such a pair still counting
// as two orders.
WaiterOrder order(int64_t table, int64_t seat, OrderStatus status, double price = 100) {
    WaiterOrder o;
    o.id = QStringLiteral("o%1-%2-%3").arg(table).arg(seat).arg(int(status));
    o.tableNumber = table;
    o.seatNumber = seat;
    o.status = status;
    WaiterOrderItem line;
    line.menuItemId = QStringLiteral("m1");
    line.name = QStringLiteral("Dal");
    line.price = price;
    o.items.push_back(line);
    return o;
}

RestaurantTable table(int64_t number, const QString &zone = QStringLiteral("z1"), bool active = true,
                      int64_t seats = 4) {
    RestaurantTable t;
    t.id = QStringLiteral("table-%1").arg(number);
    t.number = number;
    t.zoneId = zone;
    t.isActive = active;
    t.seatCount = seats;
    return t;
}

Zone zone(const QString &id, const QString &name) {
    Zone z;
    z.id = id;
    z.name = name;
    return z;
}

// Keeps the order of the input, so comparing the result with a list also checks how the floor is
// sorted.
std::vector<int64_t> numbersOf(const std::vector<TableSummary> &tables) {
    std::vector<int64_t> numbers;
    for (const auto &t : tables) numbers.push_back(t.number);
    return numbers;
}

// Returns a reference into the given vector, so the floor must stay alive in a local while the
// result is used. A missing number throws and so fails the test.
const TableSummary &summaryOf(const std::vector<TableSummary> &tables, int64_t number) {
    for (const auto &t : tables) {
        if (t.number == number) return t;
    }
    throw std::runtime_error("no such table");
}

TEST(FloorModelTest, TheFloorComesFromTheCloudTablesOrTheFallback) {
    // The size gives the number of tables, then the seats of each, and it matters only when there
    // are no cloud tables: {8, 4} makes tables 1 to 8 with 4 seats. Tables that are all inactive
    // do not bring the fallback back.
    struct Case {
        const char *name;
        std::vector<RestaurantTable> tables;
        FloorSize size;
        std::vector<int64_t> numbers;
        int64_t seatsOfFirst;
        QString zoneOfFirst;
    } cases[] = {
        {"no cloud tables", {}, {12, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 6, kFallbackZoneId},
        {"settings of 8 by 4", {}, {8, 4}, {1, 2, 3, 4, 5, 6, 7, 8}, 4, kFallbackZoneId},
        {"no tables at all", {}, {0, 6}, {}, 0, {}},
        {"sorted, inactive left out",
         {table(5), table(2, "z2", true, 2), table(9, "z1", false)},
         {12, 6},
         {2, 5},
         2,
         "z2"},
        {"all inactive: an empty floor", {table(1, "z1", false), table(2, "z1", false)}, {12, 6}, {}, 0, {}},
    };
    for (const auto &c : cases) {
        const auto floor = tableSummaries({}, c.tables, c.size);
        EXPECT_EQ(numbersOf(floor), c.numbers) << c.name;
        // front() on an empty vector is undefined, so the empty floors stop here.
        if (floor.empty()) continue;
        EXPECT_EQ(floor.front().totalSeats, c.seatsOfFirst) << c.name;
        EXPECT_EQ(floor.front().zoneId, c.zoneOfFirst) << c.name;
        EXPECT_EQ(floor.front().status, TableStatus::free) << c.name;
        EXPECT_FALSE(floor.front().openValue) << c.name;
    }
}

TEST(FloorModelTest, SeatsAndTablesTakeTheBusiestStatusAndRunningOrders) {
    using S = TableStatus;
    using O = OrderStatus;
    // A seat takes its status from its own orders: one placed order reads occupied, two placed or
    // pending ones read running, and a placed one beside a preparing one reads cooking. The table
    // then takes the busiest of its seats, so seat 1 cooking and seat 2 running give a cooking
    // table.
    struct Case {
        const char *name;
        std::vector<WaiterOrder> orders;
        S table;
        std::map<int64_t, S> seats;
    } cases[] = {
        {"seat 0 is seat 1", {order(3, 0, O::placed)}, S::occupied, {{1, S::occupied}}},
        {"two placed on one seat run",
         {order(3, 2, O::placed), order(3, 2, O::pending)},
         S::running,
         {{2, S::running}}},
        {"cooking outranks running",
         {order(3, 2, O::placed), order(3, 2, O::placed), order(3, 1, O::preparing)},
         S::cooking,
         {{1, S::cooking}, {2, S::running}}},
        {"occupied outranks served",
         {order(3, 1, O::placed), order(3, 2, O::served)},
         S::occupied,
         {{1, S::occupied}, {2, S::served}}},
        {"placed and preparing on one seat cook",
         {order(3, 1, O::placed), order(3, 1, O::preparing)},
         S::cooking,
         {{1, S::cooking}}},
        {"out for delivery is ready", {order(3, 1, O::outForDelivery)}, S::ready, {{1, S::ready}}},
        {"a seat above the table's seats counts", {order(3, 8, O::placed)}, S::occupied, {{8, S::occupied}}},
    };
    for (const auto &c : cases) {
        const auto floor = tableSummaries(c.orders, {table(3, "z1", true, 6)}, {});
        const TableSummary &t = summaryOf(floor, 3);
        EXPECT_EQ(t.status, c.table) << c.name;
        EXPECT_EQ(t.seatStatuses, c.seats) << c.name;
        EXPECT_EQ(t.occupiedCount, int64_t(c.seats.size())) << c.name;
        EXPECT_EQ(t.occupiedSeats.size(), c.seats.size()) << c.name;
    }
}

TEST(FloorModelTest, OrdersOffTheFloorChangeNoTableAndCountsRoundTheOpenValue) {
    // Table 0 is not on this floor, so its order of 100 must not reach the revenue. The others add
    // up to 120.40 + 80.10 + 99.49 = 299.99, which rounds to 300; the stray order would make it
    // 400.
    const auto floor = tableSummaries({order(0, 0, OrderStatus::placed), order(1, 1, OrderStatus::placed, 120.40),
                                       order(1, 2, OrderStatus::placed, 80.10), order(2, 1, OrderStatus::ready, 99.49)},
                                      {}, {3, 4});
    EXPECT_EQ(summaryOf(floor, 3).status, TableStatus::free);
    EXPECT_DOUBLE_EQ(*summaryOf(floor, 1).openValue, 200.50);
    const auto counts = tableCounts(floor, std::nullopt);
    EXPECT_EQ(counts.value("occupied"), 2);
    EXPECT_EQ(counts.value("free"), 1);
    EXPECT_EQ(counts.value("reserved"), 0);
    EXPECT_EQ(counts.value("activeRevenue"), 300);
    EXPECT_EQ(counts.keys(), QStringList({"activeRevenue", "free", "occupied", "reserved"}));
}

TEST(FloorModelTest, ZonesAndLookupsFollowTheTablesZoneIds) {
    const std::vector<RestaurantTable> tables = {table(4, "z1"), table(2, "z1", false), table(7, "nowhere"),
                                                 table(5, "z2")};
    const std::vector<Zone> zones = {zone("z1", "Patio"), zone("z2", "")};
    const auto withTables = floorZones(zones, tables, 12);
    ASSERT_EQ(withTables.size(), 2u);
    EXPECT_EQ(withTables[0].tableNumbers, (std::vector<int64_t>{2, 4})) << "inactive tables too, sorted";
    EXPECT_EQ(withTables[1].tableNumbers, (std::vector<int64_t>{5}));

    const auto toZone = tableNumberToZone(zones, tables);
    EXPECT_EQ(toZone.size(), 3);
    EXPECT_FALSE(toZone.contains(7)) << "a zone id that names no zone";
    EXPECT_TRUE(toZone.value(4).tableNumbers.empty()) << "the zone as stored";
    const auto toName = tableNumberToZoneName(zones, tables);
    EXPECT_EQ(toName.value(4), QStringLiteral("Patio"));
    EXPECT_FALSE(toName.contains(5)) << "a zone without a name";

    // Without zones the given tables are ignored, and one fallback zone is numbered 1 to 3 from
    // the count in the third argument. With a count of 0 that zone still exists, which is why [0]
    // below is valid.
    const auto fallback = floorZones({}, tables, 3);
    ASSERT_EQ(fallback.size(), 1u);
    EXPECT_EQ(fallback[0].name, QStringLiteral("Main Hall"));
    EXPECT_EQ(fallback[0].tableNumbers, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_TRUE(tableNumberToZone({}, tables).isEmpty()) << "the fallback zone never enters a lookup";
    EXPECT_TRUE(tableNumberToZoneName({}, tables).isEmpty());
    EXPECT_TRUE(floorZones({}, {}, 0)[0].tableNumbers.empty());
}

TEST(FloorModelTest, TheWaitersZonesAndThePickedZoneFilterTheListButNotTheCounts) {
    const auto floor =
        tableSummaries({order(1, 1, OrderStatus::placed)}, {table(1, "z1"), table(2, "z2"), table(3, "z3")}, {});
    StaffMember waiter;
    waiter.assignedZoneIds = {"z1", "z2"};
    const auto zones = accessibleZoneIds(waiter);
    ASSERT_TRUE(zones);
    // A table is listed only if the waiter's zones, the picked zone and the filter all admit it.
    // Tables 2 and 3 are both free, but the free case gives only 2, because z3 is not among the
    // waiter's zones. An empty optional restricts nothing.
    struct Case {
        const char *name;
        std::optional<std::set<QString>> zones;
        std::optional<Zone> picked;
        TableFilter filter;
        std::vector<int64_t> numbers;
    } cases[] = {
        {"waiter's zones", zones, std::nullopt, TableFilter::all, {1, 2}},
        {"every zone", std::nullopt, std::nullopt, TableFilter::all, {1, 2, 3}},
        {"picked outside the waiter's zones", zones, zone("z3", "Bar"), TableFilter::all, {}},
        {"occupied", std::nullopt, std::nullopt, TableFilter::occupied, {1}},
        {"free", zones, std::nullopt, TableFilter::free, {2}},
        {"reserved", std::nullopt, std::nullopt, TableFilter::reserved, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numbersOf(filterTables(floor, c.zones, c.picked, c.filter)), c.numbers) << c.name;
    EXPECT_EQ(tableCounts(floor, std::nullopt).value("free"), 2) << "counts ignore the waiter's zones";
    // A picked zone does narrow the counts: z1 holds only table 1, which is occupied, so nothing
    // is free.
    EXPECT_EQ(tableCounts(floor, zone("z1", "Patio")).value("occupied"), 1);
    EXPECT_EQ(tableCounts(floor, zone("z1", "Patio")).value("free"), 0);

    // Fallback tables carry the fallback zone id, which is not in this waiter's set, so the waiter
    // sees none of them.
    const auto fallbackFloor = tableSummaries({}, {}, {4, 4});
    EXPECT_TRUE(filterTables(fallbackFloor, zones, std::nullopt, TableFilter::all).empty());
    EXPECT_FALSE(accessibleZoneIds(StaffMember()).has_value()) << "no zones: every zone";
    EXPECT_FALSE(accessibleZoneIds(std::nullopt).has_value());
}

}  // namespace
