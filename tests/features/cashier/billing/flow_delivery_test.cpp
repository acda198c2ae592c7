/*
 * Runs the bill-printing flow on delivery carts in a simulated till and checks the result in three
 * places: the stored kitchen orders, the saved bills and the messages on screen. A delivery goes
 * to the kitchen first, and its bill then carries that order's id and code, so a send that fails
 * or times out leaves no bill and keeps the cart. Each test fills a cart, drives the flow to its
 * end on a manual clock, then reads the stores back.
 */
#include "features/cashier/billing/flow_fixture.h"

#include "features/cashier/billing/flows/delivery_dispatch.h"
#include "features/cashier/billing/flows/finalise_flow.h"

using namespace flow_testing;

namespace {

class DeliveryTest : public FlowWorld {
protected:
    DeliveryTest() {
        editSettings([](RestaurantSettings &s) {
            s.deliveryFlatCharge = 30;
            s.deliveryOtpRequired = true;
        });
    }
    void deliveryCart() {
        fill({line("biryani", 1, 200)}, "Delivery");
        setSide(&OrderSide::deliveryInfo,
                std::optional<DeliveryInfo>(DeliveryInfo{"12 Lake Rd", "Meera", "9876543210"}));
    }
    // The total includes the flat charge: 200 for the biryani plus 30 for delivery.
    void sendDelivery() { flow(printBill(&container, screen.messenger(), 230)); }
};

TEST_F(DeliveryTest, ADeliveryIsSentAndBilledCodWithTheKitchensCode) {
    QStringList upserts;
    upsertCustomer = [&upserts](QString name, QString phone, QString address) {
        upserts << name + "|" + phone + "|" + address;
    };
    deliveryCart();
    sendDelivery();
    const auto orders = storedOrders();
    ASSERT_EQ(orders.size(), 1u);
    const WaiterOrder kitchen = WaiterOrder::fromMap(orders[0]);
    EXPECT_EQ(kitchen.orderType, "Delivery");
    EXPECT_EQ(kitchen.deliveryCharge, 30);
    EXPECT_EQ(kitchen.customerName, std::optional<QString>("Meera"));
    // Both codes must exist before the bill is compared, since two empty optionals would also be
    // equal.
    ASSERT_TRUE(kitchen.deliveryOtp && kitchen.pickupPin);
    const auto all = bills();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->paymentMethod, "COD");
    EXPECT_DOUBLE_EQ(all[0]->deliveryCharge, 30);
    EXPECT_EQ(all[0]->deliveryOtp, kitchen.deliveryOtp);
    EXPECT_EQ(all[0]->kitchenOrderId, std::optional<QString>(kitchen.id));
    EXPECT_EQ(upserts, QStringList{"Meera|9876543210|12 Lake Rd"});
    EXPECT_TRUE(order().isEmpty());
    EXPECT_FALSE(side(orderSideProvider).deliveryInfo);
    ASSERT_EQ(screen.overlays.size(), 1u);
    EXPECT_EQ(screen.overlays[0].title, "0001");
    EXPECT_EQ(screen.overlays[0].message, "Delivery order sent to kitchen · COD");
    // The kitchen copy was read earlier, so the stored document is fetched again by its path after
    // one more second to see the bill number on it.
    advance(1000);
    EXPECT_EQ(stored(kOrders + "/" + kitchen.id)->value("billNumber").toString(), all[0]->billNumber);
    EXPECT_FALSE(side(cashierSendInFlightProvider));
}

TEST_F(DeliveryTest, APartnerRefAlreadyBilledTodayIsRefusedBeforeAnythingIsSent) {
    fill({line("biryani", 1, 200)}, "Delivery");
    cart().setOnlineOrder("talabat", "SW-77");
    // A partner order is billed at 200, without the 30 that the settings would add to an own
    // delivery.
    flow(printBill(&container, screen.messenger(), 200));
    ASSERT_EQ(bills().size(), 1u);
    EXPECT_EQ(bills().at(0)->paymentMethod, OrderChannel::settlementMethod("talabat"));
    EXPECT_DOUBLE_EQ(bills().at(0)->deliveryCharge, 0);

    // A minute exceeds the 45 s a billing guard can stay taken, so a leftover guard cannot be what
    // stops the second sale.
    clock->advance(60000);
    fill({line("biryani", 1, 200)}, "Delivery");
    cart().setOnlineOrder("talabat", "SW-77");
    flow(printBill(&container, screen.messenger(), 200));
    EXPECT_EQ(bills().size(), 1u);
    // Still one kitchen order, so the refusal came before the send and not only before the bill.
    EXPECT_EQ(storedOrders().size(), 1u);
    EXPECT_TRUE(screen.said(QStringLiteral("%1 ref SW-77 already billed today as %2")
                                .arg(OrderChannel::label("talabat"), bills().at(0)->billNumber)))
        << screen.texts().join("\n").toStdString();
}

TEST_F(DeliveryTest, WithoutAKitchenOrderNothingIsBilledAndTheCartStays) {
    deliveryCart();
    signedIn = false;  // no restaurant scope: no kitchen order
    sendDelivery();
    EXPECT_TRUE(bills().empty());
    EXPECT_FALSE(order().isEmpty());
    EXPECT_TRUE(screen.said("Could not send — check your connection"));
    EXPECT_FALSE(side(cashierSendInFlightProvider));
}

TEST_F(DeliveryTest, ATimedOutDispatchSaysItMayHaveGoneAndARetryBillsThatOrder) {
    deliveryCart();
    stallNextKitchenWrite();
    sendDelivery();
    EXPECT_TRUE(bills().empty());
    EXPECT_FALSE(order().isEmpty());
    EXPECT_TRUE(
        screen.said("Send is taking long — check Kitchen · live before sending again (it may have gone through)"))
        << screen.texts().join("\n").toStdString();
    // Moves the clock 21 s, past the 20 s confirmation, so the late answer has arrived before the
    // retry.
    unstall();
    ASSERT_EQ(storedOrders().size(), 1u);
    sendDelivery();
    EXPECT_EQ(storedOrders().size(), 1u) << "the retry bills the order that landed";
    ASSERT_EQ(bills().size(), 1u);
    EXPECT_EQ(bills().at(0)->kitchenOrderId, std::optional<QString>(WaiterOrder::fromMap(storedOrders()[0]).id));
}

}  // namespace
