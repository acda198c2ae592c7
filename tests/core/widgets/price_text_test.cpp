/*
 * Checks that an amount is written in the money form of the country held in the settings box, both
 * by the static formatter and by a label.
 */
#include "core/widgets/price_text.h"

#include "core/database/database_service.h"
#include "core/theme/app_typography.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

void storeCountry(const QString &country) {
    runTask(DatabaseService::settingsBox().put(box::Key("restaurant_settings"),
                                               RestaurantSettings{.restaurantName = "Spice", .country = country}));
}

TEST(PriceText, FollowsTheStoredRegionsMoneyForm) {
    // The boxes must be open before storeCountry() writes to one of them.
    testing_support::LocalBoxes boxes;
    storeCountry(QStringLiteral("IN"));
    // India groups by lakh and shows no decimals here, so 123456.5 rounds up to 1,23,457.
    EXPECT_EQ(PriceText::format(123456.5), QStringLiteral("₹1,23,457"));
    EXPECT_EQ(PriceText::format(123456.5, false), QStringLiteral("1,23,457"));
    // Changing the stored country changes the very next format() call, so a region remembered from
    // the first call would fail here.
    storeCountry(QStringLiteral("AE"));
    EXPECT_EQ(PriceText::format(1234.5), QStringLiteral("AED 1,234.50"));
    EXPECT_EQ(PriceText::format(1234.5, false), QStringLiteral("1,234.50"));
    PriceText label(99, AppTypography::priceMedium());
    EXPECT_EQ(label.text(), QStringLiteral("AED 99.00"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

}  // namespace
