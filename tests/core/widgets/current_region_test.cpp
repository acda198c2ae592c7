/*
 * Checks which RegionConfig the region functions hand out for a stored country, comparing
 * addresses, so the shared instance itself must come back and not an equal copy. One test passes
 * settings directly; the other takes the settings box from closed to empty to holding a record.
 */
#include "core/region/current/current_region.h"

#include "core/database/database_service.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

TEST(SettingsRegion, TheSettingsCountryPicksTheRulesExactly) {
    // Matching is exact, case included: "ae" gets India's rules just as "US" and the empty string
    // do.
    const std::pair<QString, const RegionConfig *> cases[] = {
        {"AE", &RegionConfig::uae()},   {"ae", &RegionConfig::india()}, {"", &RegionConfig::india()},
        {"US", &RegionConfig::india()}, {"IN", &RegionConfig::india()},
    };
    for (const auto &[country, expected] : cases) {
        EXPECT_EQ(&region::of(RestaurantSettings{.country = country}), expected) << country.toStdString();
    }
}

TEST(SettingsRegion, CurrentFollowsTheStoredRecordAndFallsBackToIndia) {
    EXPECT_EQ(&region::current(), &RegionConfig::india());  // no box open at all

    testing_support::LocalBoxes boxes;
    EXPECT_EQ(&region::current(), &RegionConfig::india());  // empty box: the default record

    runTask(DatabaseService::settingsBox().put(box::Key("restaurant_settings"),
                                               RestaurantSettings{.restaurantName = "Spice", .country = "AE"}));
    EXPECT_EQ(&region::current(), &RegionConfig::uae());
}

}  // namespace
