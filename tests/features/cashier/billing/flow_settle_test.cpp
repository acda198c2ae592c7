/*
 * Runs the settling of a pay-later bill from end to end and checks what it leaves behind. Each
 * test mints a Pending bill in one shift, loads it into the cart in the next, picks a payment and
 * runs the quick-bill flow. The stored bill, the cart, the overlay and the printed paper then show
 * how it went. The payment has to be picked after the bill is loaded, because the loading is what
 * puts the cart into settling mode.
 */
#include "features/cashier/billing/flow_fixture.h"

#include "features/cashier/billing/flows/finalise_flow.h"

using namespace flow_testing;

namespace {

class SettleTest : public FlowWorld {
protected:
    // A pay-later bill of 1,000 minted an hour ago in shift "s0", loaded into the cart.
    Bill pending() {
        // The bill is minted under s0 and settled under s1, so a test can tell the settling shift
        // from the one that first rang it up. Opening s1 before the mint would hide that move.
        openShift(shift("s0", "1"));
        Bill bill = mint(cartOf({line("thali", 1, 1000)}, QStringLiteral("Pending")));
        settle();
        openShift(shift("s1", "1"));
        clock->advance(3'600'000);
        cart().loadPendingBillForSettle(bill);
        return bill;
    }
    void settleNow(bool receipt = true) { flow(quickBill(&container, screen.messenger(), receipt)); }
};

TEST_F(SettleTest, ASplitSettlementIsClampedRestampedInPlaceAndBooksItsCredit) {
    const Bill before = pending();
    // The parts come to 900 + 0 + 300 = 1,200 on a bill of 1,000. The 200 too much comes off the
    // cash, stored as 700, while the credit keeps its 300 and is booked as such.
    cart().setSplitPayment(900, 0, 300);
    setSide(&OrderSide::creditInfo, std::optional<CreditInfo>(CreditInfo{"Ravi", "9876543210"}));
    settleNow();
    const auto all = bills();
    ASSERT_EQ(all.size(), 1u) << "settled in place, no new bill";
    const Bill &after = *all[0];
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.billNumber, before.billNumber);
    EXPECT_EQ(after.dateTime, before.dateTime);
    EXPECT_EQ(after.paymentMethod, "Split");
    EXPECT_DOUBLE_EQ(after.splitCredit, 300);
    EXPECT_DOUBLE_EQ(after.splitCash, 700);
    EXPECT_DOUBLE_EQ(after.splitCard, 0);
    EXPECT_EQ(after.sessionId, std::optional<QString>("s1")) << "moved into the settling shift";
    EXPECT_EQ(after.customerPhone, std::optional<QString>("9876543210"));
    ASSERT_EQ(credits.size(), 1u);
    EXPECT_EQ(credits[0].note, QStringLiteral("Bill #%1 (balance after part payment)").arg(before.billNumber));
    EXPECT_DOUBLE_EQ(credits[0].amount, 300);
    EXPECT_TRUE(order().isEmpty());
    EXPECT_FALSE(side(orderSideProvider).settlingPendingBill);
    ASSERT_EQ(screen.overlays.size(), 1u);
    EXPECT_EQ(screen.overlays[0].message, "Settled · printing…");
    advance(1000);
    ASSERT_EQ(printer.bills.size(), 1u);
}

TEST_F(SettleTest, ACartStillOnPendingIsRefusedAndKeepsTheBill) {
    pending();
    cart().setPaymentMethod("Pending");
    settleNow();
    EXPECT_TRUE(screen.said("Pick how the customer is paying, then bill."));
    EXPECT_EQ(bills().at(0)->paymentMethod, "Pending");
    EXPECT_TRUE(side(orderSideProvider).settlingPendingBill);
}

TEST_F(SettleTest, ACreditPartWithoutACustomerIsRefusedBeforeAnythingIsClaimed) {
    const Bill bill = pending();
    cart().setPaymentMethod("Credit");
    settleNow();
    EXPECT_TRUE(screen.said("Customer required for the credit balance"));
    EXPECT_EQ(bills().at(0)->paymentMethod, "Pending");
    // With no claim on the stored document, the customer check must run before the claim, so a
    // refusal leaves no mark that would hold up another till.
    EXPECT_FALSE(stored("restaurants/u1/bills/" + bill.id)->contains("settleClaim"));
}

TEST_F(SettleTest, AClaimHeldByAnotherTillIsTreatedLikeAStaleBill) {
    const Bill bill = pending();
    QVariantMap doc = *stored("restaurants/u1/bills/" + bill.id);
    // The mark carries the current time, so it is still in force. A mark past its lifetime would
    // no longer stop this till.
    doc.insert("settleClaim", QVariantMap{{"deviceId", "till-2"},
                                          {"paymentMethod", "Card"},
                                          {"claimedAtMs", qlonglong(DateTime::now().millisecondsSinceEpoch())}});
    put("restaurants/u1/bills/" + bill.id, doc);
    cart().setPaymentMethod("Cash");
    settleNow();
    EXPECT_TRUE(screen.said("Already settled or voided on another screen."));
    EXPECT_EQ(bills().at(0)->paymentMethod, "Pending");
    EXPECT_TRUE(order().isEmpty());
}

TEST_F(SettleTest, ABillVoidedMeanwhileEmptiesTheCart) {
    const Bill bill = pending();
    // The void is made on a copy and saved through the repository, so the cart still holds the
    // bill as it was loaded and only the stored one shows the cancellation.
    auto voided = std::make_shared<Bill>(bill);
    voided->isCancelled = true;
    run(BillRepository().save(voided));
    cart().setPaymentMethod("Card");
    settleNow();
    EXPECT_TRUE(screen.said("Already settled or voided on another screen."));
    EXPECT_TRUE(order().isEmpty());
}

TEST_F(SettleTest, SaveOnlySettlesWithoutPaper) {
    pending();
    cart().setPaymentMethod("Card");
    setSide(&OrderSide::cardBrand, std::optional<QString>("Visa"));
    settleNow(false);
    const Bill &after = *bills().at(0);
    EXPECT_EQ(after.paymentMethod, "Card");
    EXPECT_EQ(after.cardBrand, std::optional<QString>("Visa"));
    EXPECT_DOUBLE_EQ(after.splitCard, 0);
    ASSERT_EQ(screen.overlays.size(), 1u);
    EXPECT_EQ(screen.overlays[0].message, "Settled");
    EXPECT_FALSE(screen.overlays[0].paperWanted);
    // Gives a late print time to turn up before the printer is expected to be empty.
    advance(1000);
    EXPECT_TRUE(printer.bills.empty());
}

}  // namespace
