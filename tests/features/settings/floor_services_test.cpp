// The floor plan's writes: full replacement, the user's words for failures, no scope.
#include "features/settings/floor_services.h"

#include "cloud/engine/access_rules.h"
#include "support/engine_world.h"

using namespace features::settings;
using testing_support::EngineDevice;
using testing_support::EngineWorld;

namespace {

// Signs in as the owner and offers both services over that device's database. owner must stay
// declared above tables and zones, because members are initialised in declaration order and both
// take owner.db.
class FloorServices : public EngineWorld {
protected:
    FloorServices() : EngineWorld(1'700'000'000'000'000) { use(owner); }
    EngineDevice owner = device();
    TableService tables{owner.db};
    ZoneService zones{owner.db};
};

// Just the id goes through fromJson, so the remaining fields hold whatever it gives for absent
// keys.
RestaurantTable tableNumber(int number) {
    RestaurantTable t = RestaurantTable::fromJson({{"id", QStringLiteral("table-%1").arg(number)}});
    t.number = number;
    t.name = QStringLiteral("Table %1").arg(number);
    return t;
}

}  // namespace

// The stored table starts with a "legacy" field the saved one lacks. Its disappearance proves that
// saving replaces the document, since a merge would have kept it.
TEST_F(FloorServices, SaveReplacesTheWholeDocumentAndDeleteRemovesIt) {
    put("restaurants/u1/tables/table-4", {{"id", "table-4"}, {"number", 4}, {"legacy", true}});
    EXPECT_TRUE(run(tables.save(tableNumber(4))).ok());
    const auto stored4 = stored("restaurants/u1/tables/table-4");
    ASSERT_TRUE(stored4);
    EXPECT_FALSE(stored4->contains("legacy"));
    EXPECT_EQ(stored4->value("name").toString(), "Table 4");

    EXPECT_EQ(run(tables.fetchAll()).size(), 1u);
    EXPECT_TRUE(run(tables.remove("table-4")).ok());
    EXPECT_FALSE(stored("restaurants/u1/tables/table-4"));

    Zone hall = Zone::fromJson({{"id", "zone-1"}, {"name", "Hall"}});
    hall.tableNumbers = {1, 2};
    EXPECT_TRUE(run(zones.save(hall)).ok());
    EXPECT_EQ(stored("restaurants/u1/zones/zone-1")->value("tableNumbers").toList().size(), 2);
    EXPECT_TRUE(run(zones.remove("zone-1")).ok());
    EXPECT_FALSE(stored("restaurants/u1/zones/zone-1"));
}

// The access rule is installed here, so the refusal comes from the engine and not from a check in
// the service. The waiter's link carries the role claims, and the database is connected over that
// link, so the link has to be made first.
TEST_F(FloorServices, AWaiterIsRefusedInTheUsersWords) {
    engine->setAccessRule(cloud::engine::restaurantAccessRule());
    EngineDevice waiter;
    waiter.link = std::make_shared<cloud::InProcessTransport>(
        engine, cloud::Caller{QStringLiteral("staff-w"),
                              {{"restaurantUid", "u1"}, {"staffId", "s-w"}, {"role", "waiter"}},
                              false});
    waiter.db = cloud::Firestore::connect(waiter.link);
    use(waiter);
    // Needs a service of its own, as the fixture's tables is bound to the owner's database.
    EXPECT_EQ(run(TableService(waiter.db).save(tableNumber(2))).message(),
              "Permission denied. Make sure you are signed in as Admin.");
    EXPECT_FALSE(stored("restaurants/u1/tables/table-2"));
    EXPECT_TRUE(log.contains("TableService.save error: "));
}

// Writes without a scope return a message, while fetchAll gives an empty list and no error. The
// table save logs its refusal; the zone removal leaves no "ZoneService.delete" entry in the log.
TEST_F(FloorServices, WithoutAScopeNothingIsWritten) {
    signedIn = false;
    EXPECT_EQ(run(tables.save(tableNumber(1))).message(), "Not signed in. Sign in as Admin and try again.");
    EXPECT_TRUE(log.contains("TableService.save: no admin auth (safeRestaurantUid returned null)"));
    EXPECT_EQ(run(zones.remove("zone-1")).message(), "Not signed in. Sign in as Admin and try again.");
    EXPECT_FALSE(log.contains("ZoneService.delete"));
    EXPECT_TRUE(run(tables.fetchAll()).empty());
}

// Matching is by substring, in order and case-sensitive. "PERMISSION_DENIED unavailable" fits two
// rules and takes the permission one, while "Unavailable" with a capital fits none and falls
// through to "Save failed: " plus the raw text.
TEST(FloorWriteError, FirstMatchingRuleWins) {
    const struct {
        const char *error;
        const char *message;
    } cases[] = {
        {"permission-denied: no", "Permission denied. Make sure you are signed in as Admin."},
        {"PERMISSION_DENIED unavailable", "Permission denied. Make sure you are signed in as Admin."},
        {"unavailable: offline", "Network unavailable. Check your internet."},
        {"UNAUTHENTICATED", "Session expired. Please sign in again."},
        {"Unavailable", "Save failed: Unavailable"},
    };
    for (const auto &c : cases) EXPECT_EQ(floorWriteError(c.error), c.message) << c.error;
}
