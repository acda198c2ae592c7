// The counter's table selector: zone groups, fallback tables, occupancy, the seat ring and the
// guard against a double opening.
#include "features/cashier/tables/table_selector_model.h"

#include "core/utils/clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace features::cashier;

RestaurantTable table(int64_t number, const QString &zoneId, const QString &id = {}) {
    RestaurantTable t;
    t.id = id.isEmpty() ? QStringLiteral("t%1").arg(number) : id;
    t.number = number;
    t.zoneId = zoneId;
    return t;
}

Zone zone(const QString &id, const QString &name) {
    Zone z;
    z.id = id;
    z.name = name;
    return z;
}

std::vector<std::pair<QString, std::vector<int64_t>>> shape(const std::vector<ZoneGroup> &groups) {
    std::vector<std::pair<QString, std::vector<int64_t>>> out;
    for (const ZoneGroup &g : groups) {
        std::vector<int64_t> numbers;
        for (const RestaurantTable &t : g.tables) numbers.push_back(t.number);
        out.push_back({g.title, numbers});
    }
    return out;
}

TEST(TableSelectorGroups, ByZone) {
    const std::vector<RestaurantTable> tables{table(1, "terrace"), table(2, "default-main-hall"), table(3, "gone"),
                                              table(4, "hall"),    table(5, "terrace"),           table(6, "blank")};
    struct Case {
        const char *name;
        std::vector<Zone> zones;
        std::vector<std::pair<QString, std::vector<int64_t>>> groups;
    } cases[] = {
        {"no zones: one group without a heading", {}, {{"", {1, 2, 3, 4, 5, 6}}}},
        {"zones in their order, then Main Hall, then Other",
         {zone("hall", "  Hall "), zone("terrace", "Terrace"), zone("empty", "Empty"), zone("blank", "   ")},
         {{"Hall", {4}}, {"Terrace", {1, 5}}, {"Zone", {6}}, {"Main Hall", {2}}, {"Other", {3}}}},
        {"a zone with the default hall's id keeps its name",
         {zone("default-main-hall", "Ground floor")},
         {{"Ground floor", {2}}, {"Other", {1, 3, 4, 5, 6}}}},
    };
    for (const auto &c : cases) EXPECT_EQ(shape(byZone(tables, c.zones)), c.groups) << c.name;
}

TEST(TableSelectorGroups, FallbackTablesOnlyWithoutCloudTables) {
    const auto fallback = selectorTables({}, 12, 6);
    ASSERT_EQ(fallback.size(), 12u);
    EXPECT_EQ(fallback[0].id, "legacy-t1");
    EXPECT_EQ(fallback[11].name, "Table 12");
    EXPECT_EQ(fallback[11].seatCount, 6);
    EXPECT_EQ(fallback[11].zoneId, "default-main-hall");
    EXPECT_TRUE(fallback[11].isActive);
    EXPECT_TRUE(selectorTables({}, 0, 6).empty());
    // Zones exist but none is the default hall: the fallback tables sit under "Main Hall".
    EXPECT_EQ(shape(byZone(fallback, {zone("z", "Roof")})).front().first, "Main Hall");
    // Inactive cloud tables are shown as they are.
    RestaurantTable inactive = table(7, "x");
    inactive.isActive = false;
    EXPECT_EQ(selectorTables({inactive}, 12, 6).size(), 1u);
}

TEST(TableSelectorOccupancy, ParkedSeatsKeepTheirNumbersKitchenSeatsReadZeroAsOne) {
    struct Case {
        std::vector<int64_t> parked;
        QSet<int64_t> open;  // as the open-seats provider gives them (seat 0 already read as 1)
        std::set<int64_t> seats;
    } cases[] = {
        {{0}, {1}, {0, 1}},  // a parked whole table and a kitchen seat 1: two seats
        {{}, {1}, {1}},      // kitchen orders on seats 0 and 1: one seat
        {{2, 9}, {2, 3}, {2, 3, 9}},
        {{}, {}, {}},
    };
    for (const auto &c : cases) EXPECT_EQ(occupiedSeatsOf(c.parked, c.open), c.seats);
}

TEST(TableSelectorTitle, BlankNameReadsTableNumber) {
    RestaurantTable t = table(4, "x");
    t.name = "  ";
    EXPECT_EQ(tableTitle(t), "Table 4");
    t.name = " Window ";
    EXPECT_EQ(tableTitle(t), "Window");
}

TEST(SeatRingGeometry, SizesAndPlaces) {
    struct Case {
        double shorter, width;
        double side, seat, centre;
    } cases[] = {
        {768, 900, 320, 60, 82},    // the largest ring
        {400, 900, 280, 56, 75.6},  // the screen decides
        {300, 900, 220, 44, 60},    // never below 220, tiles at their minimum
        {768, 250, 250, 50, 67.5},  // the dialog's width decides
    };
    for (const auto &c : cases) {
        const SeatRing ring = seatRing(c.shorter, c.width, 4);
        EXPECT_DOUBLE_EQ(ring.side, c.side);
        EXPECT_DOUBLE_EQ(ring.seatSize, c.seat);
        EXPECT_DOUBLE_EQ(ring.centreSize, c.centre);
        EXPECT_DOUBLE_EQ(ring.radius, c.side / 2 - c.seat / 2 - 8);
    }
    // Seat 1 at the top, then clockwise: right, bottom, left.
    const SeatRing ring = seatRing(768, 900, 4);
    ASSERT_EQ(ring.seatCentres.size(), 4u);
    const double mid = 160, r = ring.radius;
    const QPointF expected[] = {{mid, mid - r}, {mid + r, mid}, {mid, mid + r}, {mid - r, mid}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(ring.seatCentres[i].x(), expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(ring.seatCentres[i].y(), expected[i].y(), 1e-9) << i;
    }
    EXPECT_TRUE(seatRing(768, 900, 0).seatCentres.empty());
}

TEST(TableSelectorGuard, OnlyRealOpeningsCount) {
    ScopedManualClock clock;
    ReopenGuard guard;
    EXPECT_TRUE(guard.tryOpen());
    clock->advance(399);
    EXPECT_FALSE(guard.tryOpen());  // a double tap
    clock->advance(1);
    EXPECT_TRUE(guard.tryOpen());  // 400 ms after the opening, not after the refused tap
    clock->advance(300);
    EXPECT_FALSE(guard.tryOpen());
    clock->advance(150);
    EXPECT_TRUE(guard.tryOpen());
}

}  // namespace
