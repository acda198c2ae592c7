// billTotalsFor: which VAT mode a bill is totalled under, and that every charge reaches the total.
#include "features/cashier/billing/bill_totals.h"

#include <gtest/gtest.h>

using namespace features::cashier;

TEST(BillTotalsFor, TheStoredModeWinsOverTheChannelsAndTheChannelsOverTheRestaurants) {
    RestaurantSettings uae;
    uae.country = QStringLiteral("AE");
    uae.gstPercentage = 5;
    uae.vatInclusive = false;
    // The one entry names careem, so a talabat bill falls back to the restaurant's exclusive
    // setting, while careem turns inclusive unless the bill carries a stored mode of its own.
    uae.channelVatMode = {QStringLiteral("careem:1")};
    struct Case {
        std::optional<QString> channel;
        std::optional<bool> stored;
        bool inclusive;
    } cases[] = {
        {std::nullopt, std::nullopt, false},
        {QStringLiteral("careem"), std::nullopt, true},
        {QStringLiteral("talabat"), std::nullopt, false},
        {QStringLiteral("careem"), false, false},
        {std::nullopt, true, true},
    };
    for (const Case &c : cases) {
        // The four amounts differ from each other, so two swapped or one dropped on the way to the
        // total would show in the comparison.
        const BillTotals totals = billTotalsFor(uae, {.subtotal = 210,
                                                      .discount = 10,
                                                      .zoneCharge = 4,
                                                      .deliveryCharge = 6,
                                                      .channel = c.channel,
                                                      .vatInclusive = c.stored});
        // The arguments after the mode go by position: subtotal 210, rate 5, discount 10, zone
        // charge 4, delivery charge 6. In the failure text -1 means no stored mode.
        EXPECT_EQ(totals, computeBillTotals(RegionConfig::fromCountry("AE"), c.inclusive, 210, 5, 10, 4, 6))
            << c.channel.value_or("none").toStdString() << " stored " << (c.stored ? int(*c.stored) : -1);
    }
}
