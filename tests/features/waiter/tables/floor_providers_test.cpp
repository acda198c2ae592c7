/*
 * Follows the floor through its providers, from stored documents to the table list. An order is
 * stored first, then the providers are listened to, which gives the fallback floor of 12. Table
 * and zone documents follow, and settle() lets them arrive before the list is read again. The list
 * then holds the active tables only, sorted by number, with the order already counted on table 9.
 */
#include "../order/order_world.h"

#include "features/waiter/tables/tables_providers.h"
#include "support/local_boxes.h"

using namespace order_testing;
using namespace features::waiter;

namespace {

class FloorProvidersTest : public OrderWorld {
protected:
    static QVariantMap tableDoc(int64_t number, const QString &zone, bool active = true) {
        RestaurantTable t;
        t.id = QStringLiteral("table-%1").arg(number);
        t.number = number;
        t.zoneId = zone;
        t.isActive = active;
        return t.toJson();
    }
    testing_support::LocalBoxes boxes;
};

TEST_F(FloorProvidersTest, TheFallbackFloorShowsUntilTheCloudTablesArriveAndOrdersFillThem) {
    put(order("o1", OrderStatus::preparing, 9, 2));
    state::ProviderContainer container;
    auto tables =
        container.listen(tablesProvider, state::Listener<std::vector<TableSummary>>([](const auto *, const auto &) {}));
    auto lookup = container.listen(tableNumberToZoneNameProvider,
                                   state::Listener<QHash<int64_t, QString>>([](const auto *, const auto &) {}));
    EXPECT_EQ(container.read(tablesProvider).size(), 12u) << "the fallback floor while loading";
    EngineWorld::put(kRoot + "/zones/z1", {{"id", "z1"}, {"name", "Patio"}, {"sortOrder", 0}});
    EngineWorld::put(kRoot + "/tables/t9", tableDoc(9, "z1"));
    EngineWorld::put(kRoot + "/tables/t2", tableDoc(2, "z1"));
    EngineWorld::put(kRoot + "/tables/t5", tableDoc(5, "z1", false));
    settle();
    const auto &floor = container.read(tablesProvider);
    ASSERT_EQ(floor.size(), 2u);
    EXPECT_EQ(floor[0].number, 2);
    EXPECT_EQ(floor[1].number, 9);
    EXPECT_EQ(floor[1].status, TableStatus::cooking);
    EXPECT_EQ(container.read(tableNumberToZoneNameProvider).value(5), QStringLiteral("Patio")) << "inactive tables too";

    // No settle() follows, so the two tables read next must come from the list kept before the
    // invalidation; a fresh start would show the 12 fallback tables.
    invalidateTablesBusinessScope(container);
    EXPECT_EQ(container.read(tablesProvider).size(), 2u) << "a re-created list serves its last list";
}

}  // namespace
