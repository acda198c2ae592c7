#include "app/application_pages.h"

#include "core/router/route_table.h"
#include "core/router/screen_builders.h"
#include "features/dashboard/dashboard_model.h"
#include "features/settings/settings_hub_model.h"
#include "models/restaurant_settings.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Every address a person can reach (the route table, the settings hub, the dashboard's tiles in
// either region) opens its own page in the program as main() starts it, never the not-found page,
// and no hub entry or tile is hidden for want of one.
TEST(EveryPageBuilt, EveryAddressTheProgramOffersHasItsPage) {
    registerApplicationPages();
    registerRootScreens();
    QStringList missing;
    QSet<QString> seen;
    const auto check = [&](const QString &path, const char *from) {
        if (hasScreen(path) || seen.contains(path)) return;
        seen.insert(path);
        missing << path + QStringLiteral(" (") + from + ')';
    };
    for (const RouteDef &route : routeTable()) check(route.path, "route table");
    for (const QString &path : features::settings::hubPagePaths()) check(path, "settings hub");
    for (const QString &country : {QStringLiteral("IN"), QStringLiteral("AE")}) {
        RestaurantSettings settings;
        settings.country = country;
        // A stamp card with a reward, so that the members tile is offered too.
        settings.loyaltyStampsNeeded = 5;
        settings.loyaltyEarnItemIds = {QStringLiteral("tea")};
        settings.loyaltyRewardItemId = QStringLiteral("tea");
        for (const bool owner : {true, false})
            for (const features::dashboard::QuickTile &tile : features::dashboard::quickTilesFor(owner, settings))
                check(tile.path, "dashboard tile");
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
