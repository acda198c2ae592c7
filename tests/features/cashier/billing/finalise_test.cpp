/*
 * Runs the cashier's billing flows, quickBill and printBill, from a filled cart to their end and
 * checks what they leave behind: stored bills, marks on the kitchen orders in the cloud, printed
 * paper, credit entries and messages on the screen. A test fills the cart, puts seat or parcel
 * links in OrderSide, starts a flow and moves the clock on, because stamping and printing can go
 * on after the flow has returned. Taking the link down shows which steps wait for the cloud.
 * Checks come before the mint, and a failure after it is reported without undoing the bill.
 */
#include "features/cashier/billing/flow_fixture.h"

#include "features/cashier/billing/flows/billing_guard.h"
#include "features/cashier/billing/flows/finalise_flow.h"
#include "features/cashier/billing/flows/seat_bill_claim.h"

using namespace flow_testing;

namespace {

class FinaliseTest : public FlowWorld {
protected:
    void quick(bool receipt = true) { flow(quickBill(&container, screen.messenger(), receipt)); }
    // Table 4 and seat 1 match what the tests give to fill, so the round belongs to the seat in
    // the cart. minute changes just the creation time, which sets the age of the rounds.
    WaiterOrder seatOrder(const QString &id, const QString &number, int minute) {
        WaiterOrder o;
        o.id = id;
        o.tableNumber = 4;
        o.seatNumber = 1;
        o.waiterId = "cashier";
        o.status = OrderStatus::placed;
        o.orderNumber = number;
        o.createdAt = DateTime::local(2026, 3, 14, 9, minute);
        o.items.push_back(kitchenLine("dal", 1, 120));
        put(kOrders + "/" + id, o.toMap());
        return o;
    }
    // A counter parcel fired as #0007 with one later round.
    void putFiredParcel() {
        // WO-2 names WO-1 as its parent and shares its number; the first round leaves
        // parentOrderId unset instead of storing an empty text.
        for (const auto &[id, parent] : {std::pair<QString, QString>{"WO-1", ""}, {"WO-2", "WO-1"}}) {
            WaiterOrder o;
            o.id = id;
            o.orderType = "Parcel";
            o.waiterId = "cashier";
            o.status = OrderStatus::placed;
            o.orderNumber = "0007";
            if (!parent.isEmpty()) o.parentOrderId = parent;
            o.createdAt = DateTime::now();
            o.items.push_back(kitchenLine("dal", 1, 120));
            put(kOrders + "/" + id, o.toMap());
        }
    }
};

TEST_F(FinaliseTest, TwoQuickTapsMintOneCashBillAndTheGuardIsFreeAfter) {
    fill({line("dal", 2, 120)}, "Dining", 4, 1);
    // Both are started before the clock moves, so the second tap arrives while the first still
    // holds the guard. It must end by itself, without a bill or an overlay of its own.
    auto first = begin(quickBill(&container, screen.messenger(), true));
    auto second = begin(quickBill(&container, screen.messenger(), true));
    advance(1000);
    advance(30000);
    ASSERT_TRUE(*first && *second);
    const auto all = bills();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->paymentMethod, "Cash");
    EXPECT_TRUE(order().isEmpty());
    EXPECT_FALSE(side(billingGuardProvider)->inFlight());
    ASSERT_EQ(screen.overlays.size(), 1u);
    EXPECT_EQ(screen.overlays[0].message, "Bill saved · printing…");
    EXPECT_TRUE(screen.overlays[0].printed);
}

TEST_F(FinaliseTest, ASeatsTwoRoundsShowBilledOnASecondDeviceWithTheirNumbersSortedAsText) {
    seatOrder("WO-9", "9", 1);
    seatOrder("WO-14", "14", 2);
    settle();
    fill({line("dal", 2, 120)}, "Dining", 4, 1);
    setSide(&OrderSide::linkedWaiterOrders, QStringList{"WO-9", "WO-14"});
    quick();
    const auto all = bills();
    ASSERT_EQ(all.size(), 1u);
    // Sorted as text, "14" comes before "9" because '1' is less than '9'. The seat links and the
    // creation times both put 9 first, so neither of those orders would give this result.
    EXPECT_EQ(all[0]->orderId, std::optional<QString>("14, 9"));
    advance(100);

    // Reading through another device's database shows that the marks reached the cloud and not
    // just the till's own copy.
    const auto tablet = device();
    use(tablet);
    for (const QString id : {"WO-9", "WO-14"}) {
        auto read = start(features::waiter::deviceOrderService(tablet.db).fetchOrder(id));
        settle();
        ASSERT_TRUE(read->has_value() && read->value());
        EXPECT_EQ((*read)->value().status, OrderStatus::billed) << id.toStdString();
        EXPECT_EQ((*read)->value().billNumber, std::optional<QString>(all[0]->billNumber));
    }
    use(till);
}

TEST_F(FinaliseTest, OfflineTheBillIsSavedConfirmedAndItsStampsLandOnReconnect) {
    seatOrder("WO-9", "9", 1);
    settle();
    fill({line("dal", 1, 120)}, "Dining", 4, 1);
    setSide(&OrderSide::linkedWaiterOrders, QStringList{"WO-9"});
    till.link->setOnline(false);
    auto billing = begin(quickBill(&container, screen.messenger(), true));
    advance(500);
    ASSERT_TRUE(*billing) << "finalising never waits for the cloud";
    ASSERT_EQ(bills().size(), 1u);
    EXPECT_EQ(screen.overlays.size(), 1u);
    // Thirty seconds let the stamping stop waiting and warn the cashier. The write itself stays
    // queued, which is why it lands once the link returns, in spite of the message.
    advance(30000);
    EXPECT_TRUE(
        screen.said("1 kitchen ticket(s) did not clear — the bill is saved. Clear them from End of Day, or "
                    "check your connection and reopen the table."));
    till.link->setOnline(true);
    advance(3000);
    EXPECT_EQ(stored(kOrders + "/WO-9")->value("status").toString(), "billed") << "the queued stamp landed";
}

TEST_F(FinaliseTest, TheSeatsOrdersAreStampedWhileTheReceiptIsStillPrintingAndTheSheetIsClosed) {
    seatOrder("WO-9", "9", 1);
    settle();
    fill({line("dal", 1, 120)}, "Dining", 4, 1);
    testing_support::Gate paper;
    // The gate holds the receipt back, so a stamp that waited for the printer could not be there
    // yet. The printer keeps a pointer to this local object, so it is released and settled before
    // the test ends.
    printer.holdBill = &paper;
    screen.shown = false;  // the phone's bill sheet closed at once
    quick();
    advance(100);
    ASSERT_EQ(printer.bills.size(), 1u) << "the receipt is printing";
    EXPECT_EQ(stored(kOrders + "/WO-9")->value("status").toString(), "billed");
    EXPECT_TRUE(screen.messages.empty() && screen.overlays.empty());
    paper.release();
    settle();
}

TEST_F(FinaliseTest, AFiredParcelLeftUnpaidSaysSoInStrongRed) {
    putFiredParcel();
    fill({line("dal", 2, 120)});
    cart().setPaymentMethod("Cash");
    // KotFired says the parcel is already in the kitchen as WO-1, so billing has a paid mark to
    // write on that order. With the link down the mark cannot be confirmed and the alarm follows,
    // while the bill still names WO-1.
    setSide(&OrderSide::kotFired, std::optional<KotFired>(KotFired{"WO-1", "0007"}));
    till.link->setOnline(false);
    quick();
    advance(40000);
    const QString text = QStringLiteral(
                             "Bill %1 saved but parcel #0007 is NOT marked paid — check internet; it still "
                             "shows as unbilled in the kitchen lists")
                             .arg(bills().at(0)->billNumber);
    EXPECT_TRUE(screen.alarmed(text));
    EXPECT_EQ(bills().at(0)->kitchenOrderId, std::optional<QString>("WO-1"));
}

TEST_F(FinaliseTest, AFiredParcelAndItsLaterRoundCarryTheBill) {
    putFiredParcel();
    fill({line("dal", 2, 120)});
    cart().setPaymentMethod("Cash");
    setSide(&OrderSide::kotFired, std::optional<KotFired>(KotFired{"WO-1", "0007"}));
    quick();
    advance(20000);
    const auto bill = bills().at(0);
    EXPECT_EQ(bill->kitchenOrderId, std::optional<QString>("WO-1"));
    EXPECT_EQ(stored(kOrders + "/WO-1")->value("billNumber").toString(), bill->billNumber);
    EXPECT_DOUBLE_EQ(stored(kOrders + "/WO-1")->value("billedTotal").toDouble(), bill->total);
    EXPECT_EQ(stored(kOrders + "/WO-2")->value("billNumber").toString(), bill->billNumber);
    // The full total goes on the first round and 0 on the later one, so adding up billedTotal over
    // the parcel's rounds counts the bill once.
    EXPECT_DOUBLE_EQ(stored(kOrders + "/WO-2")->value("billedTotal").toDouble(), 0);
    ASSERT_FALSE(printer.bills.empty());
    EXPECT_EQ(printer.bills.back().second.parcelToken, std::optional<QString>("0007"));
}

TEST_F(FinaliseTest, AnErrorAfterTheMintLeavesOneBillAndAnEmptyCart) {
    // Fails in a step that comes after the bill is stored. The cart must still be emptied and the
    // guard freed, or the same sale could be billed twice and the till kept from billing.
    upsertCustomer = [](QString, QString, QString) { throw std::runtime_error("address book down"); };
    fill({line("dal", 1, 250)});
    cart().setPaymentMethod("Credit");
    setSide(&OrderSide::creditInfo, std::optional<CreditInfo>(CreditInfo{"Ravi", "9876543210"}));
    quick();
    const auto all = bills();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(order().isEmpty());
    EXPECT_TRUE(screen.said(afterSaveFailed(all[0]->billNumber))) << "a short message; the cause is logged";
    EXPECT_FALSE(side(billingGuardProvider)->inFlight());
}

TEST_F(FinaliseTest, ALineAddedWhileTheBillIsMintedIsRefused) {
    // The scope object alone locks the cart while it lives; no flow is run here.
    MintingScope minting(container);
    EXPECT_TRUE(cart().isLockedForBilling());
}

TEST_F(FinaliseTest, ChecksStopBeforeAnythingIsMinted) {
    struct Case {
        const char *name;
        std::function<void()> arrange;
        // quickBill falls back to Cash when no method is chosen, so the missing method is tested
        // through printBill.
        bool print;
        QString message;
    };
    const Case cases[] = {
        {"seatless dining", [this] { fill({line("dal", 1, 120)}, "Dining"); }, false,
         "Please select a table and seat for dining"},
        {"partner without ref",
         [this] {
             fill({line("dal", 1, 120)}, "Delivery");
             cart().setChannel(QStringLiteral("talabat"));
         },
         false, QStringLiteral("Enter the %1 order ref").arg(OrderChannel::label("talabat"))},
        {"print bill without payment", [this] { fill({line("dal", 1, 120)}); }, true, "Please select a payment method"},
        {"split credit, dialog dismissed",
         [this] {
             fill({line("dal", 1, 120)});
             // 20 paid now and 100 on credit cover the total of 120, so the amounts are right and
             // the missing customer is what stops the bill.
             cart().setSplitPayment(20, 0, 100);
         },
         false, "Customer required for the credit balance"},
        {"credit without customer",
         [this] {
             fill({line("dal", 1, 120)});
             cart().setPaymentMethod("Credit");
         },
         false, "Customer required for the credit balance"},
        {"delivery address missing", [this] { fill({line("dal", 1, 120)}, "Delivery"); }, false,
         "Delivery address required"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An older message could satisfy the check below, and a customer left in the side state
        // would let the credit cases through.
        screen.messages.clear();
        setSide(&OrderSide::creditInfo, std::optional<CreditInfo>());
        c.arrange();
        if (c.print) {
            flow(printBill(&container, screen.messenger(), 120));
        } else {
            quick();
        }
        EXPECT_TRUE(screen.said(c.message)) << screen.texts().join("\n").toStdString();
        EXPECT_TRUE(bills().empty());
        EXPECT_EQ(screen.confirmsAsked, 0);
    }
}

TEST_F(FinaliseTest, NoOpenShiftStopsWithTheGatesMessage) {
    openShift(std::nullopt);
    fill({line("dal", 1, 120)});
    quick();
    EXPECT_TRUE(bills().empty());
    EXPECT_TRUE(screen.said("Start a day before billing — open it on the Cashier screen."))
        << screen.texts().join("\n").toStdString();
}

TEST_F(FinaliseTest, PrintBillAsksAndSaveOnlyPrintsNothing) {
    fill({line("dal", 1, 120)});
    cart().setPaymentMethod("Cash");
    screen.confirmAnswer = BillConfirmChoice::saveOnly;
    flow(printBill(&container, screen.messenger(), 120));
    EXPECT_EQ(screen.confirmsAsked, 1);
    ASSERT_EQ(bills().size(), 1u);
    ASSERT_EQ(screen.overlays.size(), 1u);
    EXPECT_EQ(screen.overlays[0].message, "Bill saved");
    EXPECT_FALSE(screen.overlays[0].paperWanted);
    advance(30000);
    // The printer may have received a pre-bill, so its list is not required to be empty; what must
    // be missing is a final receipt.
    for (const auto &[bill, extras] : printer.bills) EXPECT_TRUE(extras.preBill) << "no receipt for save only";
}

TEST_F(FinaliseTest, ASeatWhoseRoundsLeaveTheCartWhileTheBillIsConfirmedBillsNothingAndSaysWhy) {
    // Another counter bills the seat (its claim names the round) or a waiter cancels the round;
    // either way the cart follows the kitchen and is empty when the cashier taps Print & Save.
    const struct {
        const char *name;
        // The two cases use different rounds because the claim stored by the first stays in the
        // cloud; on the same round it would make the second look billed elsewhere too.
        QString round;
        bool billedElsewhere;
        QString message;
    } cases[] = {
        {"billed on counter 2", "WO-1", true, features::cashier::kSeatBilledElsewhere},
        {"cancelled", "WO-2", false, "The seat's order changed on another device — nothing was billed."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        screen.messages.clear();
        seatOrder(c.round, "1", 1);
        settle();
        fill({line("dal", 1, 120)}, "Dining", 4, 1);
        setSide(&OrderSide::linkedWaiterOrders, QStringList{c.round});
        cart().setPaymentMethod("Card");
        // Runs while the confirm dialog is open, so the cart has passed the first checks and is
        // emptied before the answer arrives. The flow has to look at the cart again after the
        // answer, and the stored claim is what separates the two messages.
        screen.whileConfirming = [&] {
            if (c.billedElsewhere)
                put("restaurants/u1/close_batch_claims/" + c.round,
                    {{"deviceId", "till-2"}, {"billNumber", "C2-0009"}});
            cart().reconcileFromWaiterOrders({});
        };
        flow(printBill(&container, screen.messenger(), 120));
        EXPECT_TRUE(bills().empty());
        EXPECT_TRUE(screen.said(c.message)) << screen.texts().join("\n").toStdString();
        EXPECT_FALSE(side(billingGuardProvider)->inFlight());
        // The callback refers to local data of this test, so it must not stay behind in the screen
        // object.
        screen.whileConfirming = nullptr;
    }
}

TEST_F(FinaliseTest, AnIndianCashBillWithAUpiIdShowsTheUpiDialogAndPendingShowsTheOverlay) {
    editSettings([](RestaurantSettings &s) {
        s.country = "IN";
        s.upiId = " shop@upi ";
    });
    fill({line("dal", 1, 120)});
    // With no method chosen the bill is paid in cash, and with country IN and a UPI id set, the
    // dialog takes the place of the overlay. The Pending bill after it goes the other way, so the
    // dialog count stays at 1.
    quick();
    EXPECT_EQ(screen.upiBills.size(), 1u);
    EXPECT_TRUE(screen.overlays.empty());
    clock->advance(60000);
    fill({line("dal", 1, 120)});
    cart().setPaymentMethod("Pending");
    quick();
    EXPECT_EQ(screen.upiBills.size(), 1u);
    EXPECT_EQ(screen.overlays.size(), 1u);
}

TEST_F(FinaliseTest, AFreshParcelReachesTheKitchenPaidAndItsReceiptCarriesTheNumber) {
    editSettings([](RestaurantSettings &s) { s.autoPrintKot = false; });
    fill({line("dal", 1, 120)});
    quick();
    advance(20000);
    const auto orders = storedOrders();
    ASSERT_EQ(orders.size(), 1u);
    const WaiterOrder kitchen = WaiterOrder::fromMap(orders[0]);
    const auto bill = bills().at(0);
    EXPECT_EQ(kitchen.status, OrderStatus::placed);
    EXPECT_EQ(kitchen.billNumber, std::optional<QString>(bill->billNumber));
    EXPECT_EQ(bill->kitchenOrderId, std::optional<QString>(kitchen.id));
    ASSERT_EQ(printer.kots.size(), 1u) << "autoPrintKot off: this device prints the ticket";
    ASSERT_EQ(printer.bills.size(), 1u);
    EXPECT_EQ(printer.bills[0].second.parcelToken, std::optional<QString>("0001"));
}

TEST_F(FinaliseTest, OfflineAFreshParcelsReceiptWaitsForTheKitchenOrderButNotItsPaidMark) {
    fill({line("dal", 1, 120)});
    till.link->setOnline(false);
    quick();
    advance(4000);  // the kitchen order's own write waits 3 s offline; the paid mark would take 8 more
    // The receipt carries the kitchen order's number, so it waits up to 3 s for that write.
    // Waiting for the paid mark as well would take 3 + 8 = 11 s, so a receipt at 4 s shows that it
    // did not.
    ASSERT_EQ(printer.bills.size(), 1u) << "the receipt waited for the cloud to acknowledge the paid mark";
    till.link->setOnline(true);
    advance(3000);
    const auto orders = storedOrders();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(WaiterOrder::fromMap(orders[0]).billNumber, std::optional<QString>(bills().at(0)->billNumber))
        << "the queued paid mark landed";
}

TEST_F(FinaliseTest, AFreshParcelThatMissedTheKitchenSaysSoInStrongRed) {
    fill({line("dal", 1, 120)});
    signedIn = false;  // no restaurant scope: the kitchen order cannot be written
    quick();
    advance(20000);
    ASSERT_EQ(bills().size(), 1u);
    const QString text = QStringLiteral(
                             "Bill %1 saved but NOT sent to kitchen — check internet, then tell the "
                             "kitchen or send it again")
                             .arg(bills().at(0)->billNumber);
    EXPECT_TRUE(screen.alarmed(text));
    EXPECT_TRUE(storedOrders().empty());
}

TEST_F(FinaliseTest, AHeldParcelIsNamedByTheBillFromItsFirstSaveAndAFailedReleaseSaysSo) {
    WaiterOrder held;
    held.id = "WO-5";
    held.orderType = "Parcel";
    held.status = OrderStatus::awaitingPayment;
    held.orderNumber = "0005";
    held.items.push_back(kitchenLine("dal", 1, 120));
    put(kOrders + "/WO-5", held.toMap());
    cart().loadHeldParcelForPayment(held);
    cart().setPaymentMethod("Cash");
    till.link->setOnline(false);
    auto billing = begin(quickBill(&container, screen.messenger(), false));
    // A tenth of a second is too short for the offline release to have run its course, so the
    // order id checked here was in the bill from the start.
    advance(100);
    ASSERT_TRUE(*billing);
    ASSERT_EQ(bills().size(), 1u);
    EXPECT_EQ(bills().at(0)->kitchenOrderId, std::optional<QString>("WO-5")) << "named at the first save";
    advance(30000);
    EXPECT_TRUE(
        screen.said("Bill saved but parcel NOT sent to kitchen — check internet, then tap it in Pending "
                    "parcels to release"));
}

TEST_F(FinaliseTest, CreditPartsGoToTheCreditBookWithTheirNotes) {
    struct Case {
        const char *name;
        std::function<void()> pay;
        // The part that goes to the credit book: the whole 250 for a credit bill, but 100 for the
        // split, where 150 is paid at once.
        double amount;
        QString note;
    };
    const Case cases[] = {
        {"credit", [this] { cart().setPaymentMethod("Credit"); }, 250, "Bill #%1"},
        {"split", [this] { cart().setSplitPayment(150, 0, 100); }, 100, "Bill #%1 (balance after part payment)"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        credits.clear();
        // Gives each bill its own time. The search below picks the newest with a strict isBefore
        // and, on equal times, would keep the first bill it met.
        clock->advance(60000);
        fill({line("dal", 1, 250)});
        k.pay();
        setSide(&OrderSide::creditInfo, std::optional<CreditInfo>(CreditInfo{"Ravi", "9876543210"}));
        quick();
        settle();
        ASSERT_EQ(credits.size(), 1u);
        std::shared_ptr<Bill> newest;
        for (const auto &b : bills())
            if (!newest || newest->dateTime.isBefore(b->dateTime)) newest = b;
        EXPECT_EQ(credits[0].note, k.note.arg(newest->billNumber));
        EXPECT_DOUBLE_EQ(credits[0].amount, k.amount);
        EXPECT_EQ(credits[0].phone, "9876543210");
        // A customer left in the side state could be taken for the next credit sale.
        EXPECT_FALSE(side(orderSideProvider).creditInfo) << "the customer goes with the sale";
    }
}

}  // namespace
