// The rider's lists, cash to deposit, amount to collect, stage, distance and the swipe's geometry.
#include "features/rider/rider_lists.h"
#include "features/rider/swipe_geometry.h"

#include <gtest/gtest.h>

using namespace features::rider;

namespace {

// Every order's creation time is counted from this one fixed local instant, so sorting depends on
// the minute offsets alone and not on when the test runs.
const DateTime kNoon = DateTime::local(2026, 3, 10, 12, 0);

// By default a free order created at noon. `minute` shifts the creation time, so 3 means 12:03. A
// missing rider (`std::nullopt`) and an empty rider id are different inputs here, and the tests
// use both.
WaiterOrder order(const char *id, OrderStatus status, std::optional<QString> rider = std::nullopt, int minute = 0) {
    WaiterOrder o;
    o.id = QString::fromLatin1(id);
    o.orderType = QStringLiteral("Delivery");
    o.status = status;
    o.assignedDeliveryBoyId = std::move(rider);
    o.createdAt = kNoon.addSeconds(minute * 60);
    return o;
}

// Keeps the order of the list, so comparing ids checks the sorting as well as which orders got in.
QStringList idsOf(const Orders &orders) {
    QStringList ids;
    for (const WaiterOrder &o : orders) ids << o.id;
    return ids;
}

}  // namespace

TEST(RiderListsTest, OwnOffersAndWaiting) {
    const QString me = QStringLiteral("r1");
    // This order and the next two are ready and have no rider, like "readyFree". Each differs from
    // it by one field, so its absence from the lists below is down to that field.
    WaiterOrder pickup = order("pickup", OrderStatus::ready);
    pickup.isPickup = true;
    WaiterOrder partner = order("partner", OrderStatus::ready);
    partner.channel = QStringLiteral("talabat");
    WaiterOrder own = order("own", OrderStatus::ready);
    own.selfHandled = true;
    // "cooking" carries an empty rider id instead of none, and must still count as unassigned.
    const Orders active = {order("readyFree", OrderStatus::ready, std::nullopt, 1),
                           order("cooking", OrderStatus::preparing, QStringLiteral(""), 2),
                           order("mineOut", OrderStatus::outForDelivery, me, 3),
                           order("mineReady", OrderStatus::ready, me, 4),
                           order("othersReady", OrderStatus::ready, QStringLiteral("r2"), 5),
                           pickup, partner, own};
    EXPECT_EQ(idsOf(myAssignedDeliveries(active, me)), (QStringList{"mineReady", "mineOut"}));
    // No rider id means no deliveries: the empty id must not match the empty rider of "cooking".
    EXPECT_TRUE(myAssignedDeliveries(active, QString()).empty());
    // An offer has to be ready as well as free, so "cooking" waits below but is not offered here.
    EXPECT_EQ(idsOf(availableDeliveryOffers(active)), QStringList{"readyFree"});
    EXPECT_EQ(idsOf(waitingDeliveryOrders(active)), (QStringList{"cooking", "readyFree"}));
}

TEST(RiderListsTest, CashToDepositCountsUnverifiedCashOfTheRider) {
    const QString me = QStringLiteral("r1");
    const auto delivered = [&](const char *id, std::optional<QString> method, double collected) {
        WaiterOrder o = order(id, OrderStatus::delivered, me);
        o.paymentMethod = std::move(method);
        o.collectedAmount = collected;
        return o;
    };
    WaiterOrder split = delivered("split", QStringLiteral("Split"), 100);
    // Only the cash part of a split may count: 40 here, not the 100 collected.
    split.splitCash = 40;
    split.splitCard = 60;
    WaiterOrder splitCard = delivered("splitCard", QStringLiteral("Split"), 100);
    splitCard.splitCard = 100;
    WaiterOrder noAmount = delivered("noAmount", QStringLiteral("COD"), 0);
    // The amount is absent, which is not the same input as a collected 0.
    noAmount.collectedAmount.reset();
    // This order and the next two hold 500 each, so any of them slipping through would show at
    // once in the amount.
    WaiterOrder verified = delivered("verified", QStringLiteral("Cash"), 500);
    verified.collectionVerified = true;
    WaiterOrder partner = delivered("partner", QStringLiteral("Cash"), 500);
    partner.channel = QStringLiteral("careem");
    WaiterOrder others = delivered("others", QStringLiteral("Cash"), 500);
    others.assignedDeliveryBoyId = QStringLiteral("r2");
    const Orders list = {split, splitCard, noAmount, verified, partner, others,
                         delivered("card", QStringLiteral("Card"), 70), delivered("none", std::nullopt, 25),
                         delivered("settled", QStringLiteral("CareemSettlement"), 90)};
    // 65 is the 40 in cash from "split" plus the 25 of "none", whose missing method counts as
    // cash. The count is 3, so an order that adds nothing to the amount is counted too.
    EXPECT_EQ(cashToDeposit(list, me), (CashToDeposit{65, 3}));
}

TEST(RiderListsTest, AmountStageDistanceAndBadge) {
    RestaurantSettings india;
    india.country = QStringLiteral("IN");
    india.gstPercentage = 5;
    WaiterOrder o = order("o", OrderStatus::outForDelivery);
    EXPECT_DOUBLE_EQ(grandTotalOf(o, india), 0) << "no lines, no charge";
    WaiterOrderItem line;
    line.price = 99;
    line.quantity = 1;
    o.items = {line};
    o.deliveryCharge = 20;
    EXPECT_DOUBLE_EQ(grandTotalOf(o, india), 124) << "99 + 4.95 tax + 20, raised to the whole rupee";

    // The status is already out for delivery, but without a pickup or on-the-way time the stage
    // stays at accepted.
    EXPECT_EQ(deliveryStageOf(o), DeliveryStage::accepted);
    o.onTheWayAt = kNoon;
    EXPECT_EQ(deliveryStageOf(o), DeliveryStage::onTheWay) << "on the way without a pickup time";
    o.pickedUpAt = kNoon;
    EXPECT_EQ(deliveryStageOf(o), DeliveryStage::onTheWay);
    // Both times are still set; the delivered status outranks them.
    o.status = OrderStatus::delivered;
    EXPECT_EQ(deliveryStageOf(o), DeliveryStage::delivered);

    // One degree along a meridian: 6371 km × π / 180 is about 111.2 km.
    EXPECT_NEAR(haversineKm(12, 77, 13, 77), 111.2, 0.05);
    // The distance needs both coordinates at both ends. Neither end has any here, and at the next
    // check only the drop's longitude is missing.
    EXPECT_FALSE(dropDistanceKm(o, india).has_value());
    india.restaurantLat = 12;
    india.restaurantLng = 77;
    o.deliveryLat = 13;
    EXPECT_FALSE(dropDistanceKm(o, india).has_value());
    o.deliveryLng = 77;
    EXPECT_NEAR(*dropDistanceKm(o, india), 111.2, 0.05);

    o.paymentMethod = QStringLiteral("UPI");
    EXPECT_EQ(payKindOf(o), PayKind::paid);
    o.paymentMethod = QStringLiteral("Card");
    EXPECT_EQ(payKindOf(o), PayKind::card);
    o.paymentMethod.reset();
    EXPECT_EQ(payKindOf(o), PayKind::cash);
    EXPECT_EQ(itemsCount(1), QStringLiteral("1 item"));
    EXPECT_EQ(itemsCount(3), QStringLiteral("3 items"));
}

TEST(SwipeGeometryTest, TravelFillOpacitiesAndTheConfirmLine) {
    struct Case {
        double width, offset;
        double travel, progress, fill, fillOpacity, labelOpacity;
    };
    // At width 358 the travel is 358 − 58 = 300 and the fill is the offset plus 58, so 150 gives
    // 208. Fill opacity follows 0.16 + 0.24 × progress. The label follows 1 − 1.4 × progress, held
    // at 0: 0.3 halfway, already gone before the end.
    const Case cases[] = {
        {358, 0, 300, 0, 58, 0.16, 1},
        {358, 150, 300, 0.5, 208, 0.28, 0.3},
        {358, 300, 300, 1, 358, 0.40, 0},
        {358, 400, 300, 1, 358, 0.40, 0},  // the fill never passes the track
        {40, 0, 0, 0, 50, 0.16, 1},         // too narrow: no travel, the fill keeps the knob's size
    };
    for (const Case &c : cases) {
        const SwipeGeometry g = swipeGeometry(c.width, c.offset);
        EXPECT_DOUBLE_EQ(g.travel, c.travel) << c.width << " " << c.offset;
        EXPECT_DOUBLE_EQ(g.progress, c.progress) << c.width << " " << c.offset;
        EXPECT_DOUBLE_EQ(g.fillWidth, c.fill) << c.width << " " << c.offset;
        EXPECT_NEAR(g.fillOpacity, c.fillOpacity, 1e-12) << c.width << " " << c.offset;
        EXPECT_NEAR(g.labelOpacity, c.labelOpacity, 1e-12) << c.width << " " << c.offset;
    }
    // 290 + 50 = 340 is held to the travel of 300, and 10 − 50 is held to 0 in the next line.
    EXPECT_DOUBLE_EQ(draggedOffset(358, 290, 50), 300);
    EXPECT_DOUBLE_EQ(draggedOffset(358, 10, -50), 0);
    EXPECT_FALSE(confirmsAt(358, 254.9));
    // The line is at 85 % of the travel, 0.85 × 300 = 255, and reaching it exactly is enough.
    EXPECT_TRUE(confirmsAt(358, 255));
    // With no travel, offset 0 would already be at 85 % of 0, so a track this narrow must be ruled
    // out or it would confirm untouched.
    EXPECT_FALSE(confirmsAt(40, 0));
}
