// The ordering site writes order times as the restaurant's clock shows them, whatever zone its
// own process runs in: a table of the site's zones and the restaurant's (India, the UAE). Read
// back on a till in the restaurant's zone, every one is the instant the customer ordered.
#include "features/waiter/order/order_clock.h"
#include "support/engine_world.h"
#include "tests/features/delivery/biryani_order.h"
#include "tools/customer_site/web_order.h"

#include <gtest/gtest.h>

namespace {

using delivery_testing::biryaniOrder;

}  // namespace

TEST(WebOrderClock, EveryTimeIsTheRestaurantsWallClockWhateverTheSitesZone) {
    const DateTime ordered = DateTime::utc(2026, 12, 27, 23, 59, 30);  // 05:29:30 in India, 03:59:30 in Dubai
    struct Restaurant {
        const char *country;
        const char *zone;
        QString wallClock;
    } restaurants[] = {
        {"IN", "Asia/Kolkata", QStringLiteral("2026-12-28T05:29:30.000")},
        {"AE", "Asia/Dubai", QStringLiteral("2026-12-28T03:59:30.000")},
    };
    for (const char *site : {"UTC", "Asia/Kolkata", "Asia/Dubai", "America/New_York", "Asia/Tokyo"}) {
        for (const Restaurant &r : restaurants) {
            const std::string label = std::string(site) + " site, " + r.country + " restaurant";
            QVariantMap doc;
            QVariantMap cancel;
            {
                testing_support::ZoneScope siteZone(site);
                const QTimeZone zone =
                    customer_site::restaurantZone({{QStringLiteral("country"), QString::fromLatin1(r.country)}});
                doc = customer_site::webOrderDocument(biryaniOrder(), QStringLiteral("u1"), QStringLiteral("WEB-1"),
                                                      ordered, zone);
                cancel = customer_site::cancellationFields(QStringLiteral("Asha"), QStringLiteral("Ordered twice"),
                                                           ordered.addSeconds(600), zone);
            }
            EXPECT_EQ(doc.value(QStringLiteral("createdAt")).toString(), r.wallClock) << label;
            EXPECT_EQ(doc.value(QStringLiteral("updatedAt")).toString(), r.wallClock) << label;

            // The till, in the restaurant's zone, reads the instant of the order; the server's
            // write time a second later changes nothing.
            testing_support::ZoneScope tillZone(r.zone);
            WaiterOrder order = WaiterOrder::fromMap(doc);
            EXPECT_EQ(order.createdAt.microsecondsSinceEpoch(), ordered.microsecondsSinceEpoch()) << label;
            const cloud::Timestamp written = cloud::Timestamp::fromDateTime(ordered.addSeconds(1));
            EXPECT_FALSE(features::waiter::trustServerClock(order, written, written)) << label;
            const auto cancelledAt = DateTime::tryParse(cancel.value(QStringLiteral("cancelledAt")).toString());
            ASSERT_TRUE(cancelledAt.has_value()) << label;
            EXPECT_EQ(cancelledAt->microsecondsSinceEpoch(), ordered.addSeconds(600).microsecondsSinceEpoch()) << label;
        }
    }
}

// A zone named on the site wins over the region's; an unknown or empty name falls back to it.
TEST(WebOrderClock, AZoneSettingOverridesTheRegion) {
    const QVariantMap india{{QStringLiteral("country"), QStringLiteral("IN")}};
    EXPECT_EQ(customer_site::zoneNamed(QStringLiteral("Asia/Dubai"), india).id(), QByteArray("Asia/Dubai"));
    EXPECT_EQ(customer_site::zoneNamed(QStringLiteral("Nowhere/Atlantis"), india).id(), QByteArray("Asia/Kolkata"));
    EXPECT_EQ(customer_site::zoneNamed(QString(), {}).id(), QByteArray("Asia/Kolkata"));
}
