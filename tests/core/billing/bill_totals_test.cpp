// billTotalsFor: which VAT mode a bill is totalled under, and that every charge reaches the total.
#include "core/billing/bill_totals.h"

#include <gtest/gtest.h>

using namespace billing;

// The mode is looked up in the bill first, then the channel, then the restaurant. The entry
// careem:1 makes careem inclusive, while talabat has no entry and falls back to the restaurant's
// exclusive setting. A stored false still beats careem's entry, so an empty optional and false
// must stay distinct.
TEST(BillTotalsFor, TheStoredModeWinsOverTheChannelsAndTheChannelsOverTheRestaurants) {
    RestaurantSettings uae;
    uae.country = QStringLiteral("AE");
    uae.gstPercentage = 5;
    uae.vatInclusive = false;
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
        const BillTotals totals = billTotalsFor(uae, {.subtotal = 210,
                                                      .discount = 10,
                                                      .zoneCharge = 4,
                                                      .deliveryCharge = 6,
                                                      .channel = c.channel,
                                                      .vatInclusive = c.stored});
        // The expected side gets its mode spelled out, so this checks the choice of mode and the
        // handing over of the charges, not the arithmetic. The failure text shows -1 when no mode
        // is stored.
        EXPECT_EQ(totals, computeBillTotals(RegionConfig::fromCountry("AE"), c.inclusive, 210, 5, 10, 4, 6))
            << c.channel.value_or("none").toStdString() << " stored " << (c.stored ? int(*c.stored) : -1);
    }
}

TEST(BillTotalsFor, FiguresByRegionModeDiscountAndRoundOff) {
    struct Case {
        const char *name;
        QString country;
        bool inclusive;
        BillCharges charges;
        double cgst, sgst, roundOff, total;
    } cases[] = {
        {"IN discount before tax", "IN", false, {.subtotal = 200, .discount = 20}, 4.5, 4.5, 0, 189},
        {"IN rounded up to the rupee", "IN", false, {.subtotal = 121}, 3.025, 3.025, 0.95, 128},
        {"IN delivery untaxed", "IN", false, {.subtotal = 100, .deliveryCharge = 30}, 2.5, 2.5, 0, 135},
        {"AE exclusive with a discount", "AE", false, {.subtotal = 210, .discount = 10}, 10, 0, 0, 210},
        {"AE inclusive keeps the fils", "AE", true, {.subtotal = 99.99}, 99.99 * 5 / 105, 0, 0, 99.99},
        {"AE delivery taxed", "AE", false, {.subtotal = 100, .deliveryCharge = 20}, 6, 0, 0, 126},
    };
    for (const Case &c : cases) {
        RestaurantSettings settings;
        settings.country = c.country;
        settings.gstPercentage = 5;
        settings.vatInclusive = c.inclusive;
        // The charges name no channel and no stored mode, which leaves the decision to the
        // settings' own vatInclusive.
        const BillTotals t = billTotalsFor(settings, c.charges);
        EXPECT_NEAR(t.cgst, c.cgst, 1e-9) << c.name;
        EXPECT_NEAR(t.sgst, c.sgst, 1e-9) << c.name;
        EXPECT_NEAR(t.roundOff, c.roundOff, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(t.total, c.total) << c.name;
    }
}
