// The desk's decisions without widgets: the accept sheet, the reject reason, the order row, the
// orders sheet's filters and search, the rider sheet and the pay sheet's amounts.
#include "features/delivery/accept_sheet_model.h"
#include "features/delivery/assign_sheet_model.h"
#include "features/delivery/order_row_model.h"
#include "features/delivery/orders_sheet_model.h"
#include "features/delivery/pickup_settle.h"

#include <gtest/gtest.h>

using namespace features::delivery;

namespace {

// Made after main() set the test time zone.
DateTime noon() {
    return DateTime::local(2026, 3, 10, 12, 0);
}

// Id, number and creation time are the same for each call, so a test that tells orders apart by id
// has to overwrite it.
WaiterOrder deliveryOrder(OrderStatus status) {
    WaiterOrder o;
    o.id = QStringLiteral("WO-1");
    o.orderNumber = QStringLiteral("42");
    o.orderType = QStringLiteral("Delivery");
    o.status = status;
    o.createdAt = noon();
    return o;
}

// The defaults give an active delivery boy; the last two arguments exist to build staff who must
// be left out of the rider list.
StaffMember rider(const char *id, const char *name, bool active = true, StaffRole role = StaffRole::deliveryBoy) {
    StaffMember s;
    s.id = QString::fromLatin1(id);
    s.name = QString::fromLatin1(name);
    s.isActive = active;
    s.role = role;
    return s;
}

}  // namespace

TEST(AcceptSheetModelTest, EffectiveEtaAndTheButton) {
    struct Case {
        bool custom;
        int chosen;
        const char *typed;
        std::optional<int> eta;
    };
    // With custom off the chosen 45 stands even though 601 is typed. With it on the chosen 30 is
    // no fallback: empty text, 0, 601 and 4x give no time at all. 600 passes and 601 does not, so
    // the upper limit is inclusive, and blanks around 40 are dropped.
    const Case cases[] = {
        {false, 30, "", 30}, {false, 45, "601", 45}, {true, 30, "", std::nullopt}, {true, 30, "0", std::nullopt},
        {true, 30, "601", std::nullopt}, {true, 30, "600", 600}, {true, 30, " 40 ", 40}, {true, 30, "4x", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(effectiveEta(c.custom, c.chosen, QString::fromLatin1(c.typed)), c.eta) << c.typed;
    EXPECT_EQ(acceptLabel(30), QStringLiteral("ACCEPT · 30 MIN"));
    // Without a usable time the label loses its minutes part instead of showing a zero.
    EXPECT_EQ(acceptLabel(std::nullopt), QStringLiteral("ACCEPT"));
}

TEST(AcceptSheetModelTest, WaitingTurnsAtTheFirstWholeMinute) {
    WaiterOrder o = deliveryOrder(OrderStatus::awaitingAcceptance);
    // The time is passed in, so no test has to wait. 59 seconds hold no whole minute and read
    // "just now"; 61 seconds hold one.
    EXPECT_EQ(placedLine(o, noon().addSeconds(59)), QStringLiteral("Placed 12:00 PM · just now"));
    EXPECT_EQ(placedLine(o, noon().addSeconds(61)), QStringLiteral("Placed 12:00 PM · waiting 1 min"));
    WaiterOrderItem a;
    a.name = QStringLiteral("Biryani");
    a.quantity = 2;
    a.variationName = QStringLiteral("Large");
    // Quantity and variation stay unset here: the expected "1× Coke" rests on an item's default
    // quantity of one, and no dash appears without a variation.
    WaiterOrderItem b;
    b.name = QStringLiteral("Coke");
    o.items = {a, b};
    EXPECT_EQ(itemsLine(o), QStringLiteral("2× Biryani - Large, 1× Coke"));
}

TEST(RejectReasonTest, PresetOrTypedAndWhoRejects) {
    // The flag alone picks the source. When it is false the preset counts and typed text is
    // ignored; when it is true the typed text counts, and blanks give no reason even though a
    // preset is still selected.
    EXPECT_EQ(effectiveReason(false, std::nullopt, QString()), std::nullopt);
    EXPECT_EQ(effectiveReason(false, rejectReasons()[1], QStringLiteral("ignored")), rejectReasons()[1]);
    EXPECT_EQ(effectiveReason(true, rejectReasons()[1], QStringLiteral("   ")), std::nullopt);
    EXPECT_EQ(effectiveReason(true, std::nullopt, QStringLiteral(" Rain ")), QStringLiteral("Rain"));

    CashSession shift;
    shift.cashierName = QStringLiteral(" Meera ");
    AuthSession session;
    session.name = QStringLiteral("Owner");
    session.role = QStringLiteral("manager");
    // The name is looked for in the open shift's cashier, then the session's name, then its role,
    // and last comes the fixed word "Cashier". Names are trimmed, and one of only blanks counts as
    // missing, which is why the role is reached below.
    EXPECT_EQ(rejectedByName(shift, session), QStringLiteral("Meera"));
    EXPECT_EQ(rejectedByName(std::nullopt, session), QStringLiteral("Owner"));
    session.name = QStringLiteral("  ");
    EXPECT_EQ(rejectedByName(std::nullopt, session), QStringLiteral("manager"));
    EXPECT_EQ(rejectedByName(std::nullopt, std::nullopt), QStringLiteral("Cashier"));
}

TEST(OrderRowModelTest, DueThenLateByTheMinute) {
    RestaurantSettings settings;
    WaiterOrder o = deliveryOrder(OrderStatus::placed);
    o.acceptedAt = noon();
    o.deliveryEtaMinutes = 30;
    // Captures the order by reference, so each change made to it further down shows in the next
    // call. The seconds count from noon, which is also when the order was accepted.
    const auto at = [&](int64_t seconds) {
        return orderRowView(o, RowContext{&settings, false, false, noon().addSeconds(seconds)});
    };
    // Accepted at 12:00 with 30 minutes, so due at 12:30. At 12:30:59 no whole minute has passed
    // and the row still says due; 12:31:00 makes it 1 late, and 12:32:05 makes it 2, with the odd
    // seconds cut off.
    EXPECT_EQ(at(30 * 60 + 59).timeTail, QStringLiteral("due 12:30 PM"));
    EXPECT_EQ(at(30 * 60 + 59).tone, TimeTone::due);
    EXPECT_EQ(at(31 * 60).timeTail, QStringLiteral("LATE by 1 min · due 12:30 PM"));
    EXPECT_EQ(at(32 * 60 + 5).timeTail, QStringLiteral("LATE by 2 min · due 12:30 PM"));
    o.isPickup = true;
    EXPECT_EQ(at(0).timeTail, QStringLiteral("ready by 12:30 PM"));
    // A delivery time takes the place of the estimate, which is still set, and it does so even
    // though the row's own time is noon, before the delivery.
    o.deliveredAt = noon().addSeconds(40 * 60);
    EXPECT_EQ(at(0).timeTail, QStringLiteral("delivered 12:40 PM"));
    // The acceptance time remains, but without an estimate there is nothing to add it to, so the
    // tail is empty.
    o.deliveredAt.reset();
    o.deliveryEtaMinutes.reset();
    EXPECT_TRUE(at(0).timeTail.isEmpty());
}

// Each row sets up one order and lists the six actions expected of it, in the order of the
// struct's last line. A new action needs a field there, a value in each row and a check in the
// loop.
TEST(OrderRowModelTest, WhichActionsAnOrderOffers) {
    RestaurantSettings settings;
    struct Case {
        const char *what;
        OrderStatus status;
        bool pickup, self, billed, kitchenShows;
        std::optional<QString> rider, channel;
        bool accept, ready, settle, editItems, editCustomer, riderTap;
    };
    const QString ravi = QStringLiteral("r1");
    // Neighbouring rows often change one input. The second and third differ only in whether the
    // kitchen shows the order, which takes away the mark-ready action; the fourth has a rider
    // instead, which takes away item editing. An existing bill stops settling for the ready
    // pickup, yet the own delivery that is already billed can still be settled.
    const Case cases[] = {
        {"new web order", OrderStatus::awaitingAcceptance, false, false, false, false, {}, {}, true, false, false, true, true, true},
        {"placed, no kitchen screen", OrderStatus::placed, false, false, false, false, {}, {}, false, true, false, true, true, true},
        {"placed, the kitchen shows it", OrderStatus::placed, false, false, false, true, {}, {}, false, false, false, true, true, true},
        {"placed with a rider", OrderStatus::placed, false, false, false, false, ravi, {}, false, true, false, false, true, true},
        {"pickup preparing", OrderStatus::preparing, true, false, false, true, {}, {}, false, false, false, false, true, false},
        {"pickup ready", OrderStatus::ready, true, false, false, true, {}, {}, false, false, true, false, true, false},
        {"pickup billed elsewhere", OrderStatus::ready, true, false, true, true, {}, {}, false, false, false, false, true, false},
        {"own delivery out", OrderStatus::outForDelivery, false, true, true, true, {}, {}, false, false, true, false, true, true},
        {"own delivery placed and billed", OrderStatus::placed, false, true, true, true, {}, {}, false, false, true, true, true, true},
        {"rider delivery ready", OrderStatus::ready, false, false, false, true, ravi, {}, false, false, false, false, true, true},
        {"partner order", OrderStatus::placed, false, false, false, true, {}, QStringLiteral("talabat"), false, false, false, true, false, false},
        {"delivered", OrderStatus::delivered, false, false, false, true, ravi, {}, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        WaiterOrder o = deliveryOrder(c.status);
        o.isPickup = c.pickup;
        o.selfHandled = c.self;
        if (c.billed) o.billNumber = QStringLiteral("W0007");
        o.assignedDeliveryBoyId = c.rider;
        // The rider's name is set only together with the id, so a row without a rider has neither.
        if (c.rider) o.assignedDeliveryBoyName = QStringLiteral("Ravi");
        o.channel = c.channel;
        const OrderRowView v = orderRowView(o, RowContext{&settings, false, c.kitchenShows, noon()});
        EXPECT_EQ(v.acceptReject, c.accept) << c.what;
        EXPECT_EQ(v.markReady, c.ready) << c.what;
        EXPECT_EQ(v.settle, c.settle) << c.what;
        EXPECT_EQ(v.editItems, c.editItems) << c.what;
        EXPECT_EQ(v.editCustomer, c.editCustomer) << c.what;
        EXPECT_EQ(v.riderTappable, c.riderTap) << c.what;
    }
}

TEST(OrderRowModelTest, SettleInFlightAndTexts) {
    RestaurantSettings settings;
    WaiterOrder o = deliveryOrder(OrderStatus::ready);
    o.isPickup = true;
    o.deliveryOtp = QStringLiteral("4821");
    // The first flag in the context says that a settlement is running, and the view passes it on
    // as settling. The pickup code is shown while the order waits and disappears once it is
    // delivered, as checked below.
    OrderRowView v = orderRowView(o, RowContext{&settings, true, true, noon()});
    EXPECT_TRUE(v.settling);
    EXPECT_EQ(v.settleLabel, QStringLiteral("COLLECT & BILL"));
    EXPECT_EQ(v.code, QStringLiteral("Pickup code: 4821"));
    EXPECT_EQ(v.footer, QStringLiteral("Ready — waiting for the customer"));
    o.status = OrderStatus::delivered;
    // With no payment method recorded, the delivered row falls back to "Cash".
    o.paymentMethod.reset();
    o.collectedAmount = 0;
    v = orderRowView(o, RowContext{&settings, false, true, noon()});
    EXPECT_TRUE(v.code.isEmpty());
    EXPECT_DOUBLE_EQ(v.collected, 0);  // present, even 0
    EXPECT_EQ(v.method, QStringLiteral("Cash"));
}

TEST(OrdersSheetModelTest, FiltersCountsAndSearch) {
    WaiterOrder served = deliveryOrder(OrderStatus::served);
    served.isPickup = true;
    WaiterOrder out = deliveryOrder(OrderStatus::outForDelivery);
    out.id = QStringLiteral("WO-2");
    out.orderNumber = QStringLiteral("A17");
    out.customerName = QStringLiteral("Asha Rao");
    out.customerPhone = QStringLiteral("98450 12345");
    WaiterOrder waiting = deliveryOrder(OrderStatus::awaitingAcceptance);
    const Orders day = {served, out, waiting};
    // Three orders, yet pending, active and complete add up to two: the status filters do not
    // cover the whole day, so their counts must not be used as its total.
    EXPECT_EQ(countFor(day, OrderFilter::all), 3);
    EXPECT_EQ(countFor(day, OrderFilter::pickup), 1);
    EXPECT_EQ(countFor(day, OrderFilter::pending), 1);  // served is not pending
    EXPECT_EQ(countFor(day, OrderFilter::active), 1);
    EXPECT_EQ(countFor(day, OrderFilter::complete), 0);
    // A search of only blanks matches, as if nothing had been typed. Order number and name are
    // compared without regard to case.
    EXPECT_TRUE(matchesSearch(out, QStringLiteral("   ")));
    EXPECT_TRUE(matchesSearch(out, QStringLiteral("a17")));
    EXPECT_TRUE(matchesSearch(out, QStringLiteral("ASHA")));
    // The phone is searched as it is stored, space included: "50 123" is a run inside "98450
    // 12345", while the same number typed without the space is not found.
    EXPECT_TRUE(matchesSearch(out, QStringLiteral("50 123")));
    EXPECT_FALSE(matchesSearch(out, QStringLiteral("9845012345")));
    EXPECT_EQ(emptyText(OrderFilter::pickup), QStringLiteral("No pickup orders today"));
}

TEST(OrdersSheetModelTest, VerifyMarksEveryNonCardOrder) {
    DeliveryBoyToday row;
    WaiterOrder cash = deliveryOrder(OrderStatus::delivered);
    cash.paymentMethod = QStringLiteral("Cash");
    // Copies of the cash order, so each stays delivered and differs only in its id and the one
    // field set after it.
    WaiterOrder card = cash;
    card.id = QStringLiteral("card");
    card.paymentMethod = QStringLiteral("CARD");
    WaiterOrder splitNoCash = cash;
    splitNoCash.id = QStringLiteral("split");
    splitNoCash.paymentMethod = QStringLiteral("Split");
    WaiterOrder done = cash;
    // Still paid in cash, so only the verified mark can keep it out of the result.
    done.id = QStringLiteral("done");
    done.collectionVerified = true;
    row.orders = {cash, card, splitNoCash, done};
    const Orders marked = ordersToVerify(row);
    // Card is recognised in capitals too and left out. The split order stays in although no cash
    // amount was set on it, since the method decides and not the amount. The result keeps the
    // order of the row.
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(marked[0].id, cash.id);
    EXPECT_EQ(marked[1].id, QStringLiteral("split"));
}

TEST(AssignSheetModelTest, LoadsAndTheLeastBusyRider) {
    const std::vector<StaffMember> staff = {rider("a", "Arun"), rider("b", "bala"), rider("c", "Chitra"),
                                            rider("x", "Inactive", false), rider("w", "Waiter", true, StaffRole::waiter)};
    // Five staff go in and three come out: the inactive rider and the waiter are dropped.
    const std::vector<StaffMember> riders = ridersOf(staff);
    ASSERT_EQ(riders.size(), 3u);
    std::vector<WaiterOrder> active;
    for (OrderStatus status : {OrderStatus::ready, OrderStatus::outForDelivery, OrderStatus::placed}) {
        WaiterOrder o = deliveryOrder(status);
        o.assignedDeliveryBoyId = QStringLiteral("a");
        active.push_back(o);
    }
    WaiterOrder preparing = deliveryOrder(OrderStatus::preparing);
    preparing.assignedDeliveryBoyId = QStringLiteral("b");
    active.push_back(preparing);
    // Arun has three orders but a load of 2, and the order being prepared for bala adds nothing:
    // an assignment alone is not load, the status has to count as well.
    EXPECT_EQ(riderLoad(QStringLiteral("a"), active), 2);
    EXPECT_EQ(riderLoad(QStringLiteral("b"), active), 0);
    EXPECT_EQ(loadLine(0), QStringLiteral("0 active deliveries"));
    EXPECT_EQ(loadLine(1), QStringLiteral("1 active delivery"));
    // "Chitra" and "bala" both carry nothing: the upper-case letter comes first in code units.
    EXPECT_EQ(leastLoadedDeliveryBoy(riders, active)->id, QStringLiteral("c"));
    // With no riders there is no answer, so a caller has to check before dereferencing. The line
    // above can skip that because its list has three.
    EXPECT_FALSE(leastLoadedDeliveryBoy({}, active).has_value());
}

// Two questions are asked here: whether the rider sheet stays shut with a message, and what is
// said when an assignment is refused. An order the desk delivers itself still opens the sheet, but
// assigning a rider to it is refused.
TEST(AssignSheetModelTest, PickupsAndPartnersGetOnlyAMessage) {
    WaiterOrder o = deliveryOrder(OrderStatus::placed);
    EXPECT_FALSE(assignNotOpened(o).has_value());
    o.selfHandled = true;
    EXPECT_FALSE(assignNotOpened(o).has_value());
    EXPECT_TRUE(assignRefused(o).startsWith(QStringLiteral("You are delivering this one yourself.")));
    o.selfHandled = false;
    // Each flag is cleared before the next is set, so every message has a single cause.
    o.isPickup = true;
    EXPECT_EQ(assignNotOpened(o), QStringLiteral("Pickup order — the customer collects it."));
    o.isPickup = false;
    // The channel's id is turned into a display name, and "InstaShop" shows that capitalising the
    // first letter would not be enough.
    o.channel = QStringLiteral("instashop");
    EXPECT_EQ(assignNotOpened(o), QStringLiteral("InstaShop sends its own rider."));
    o.channel = QStringLiteral("talabat");
    EXPECT_EQ(assignNotOpened(o), QStringLiteral("Talabat sends its own rider."));
    EXPECT_EQ(assignRefused(o), QStringLiteral("That order is not ours to deliver."));
}

TEST(PickupPayTest, CashPartAndWhatTheOrderIsMarkedWith) {
    // Empty text and a lone point read as zero. More than the total is cut to it, so 80 typed
    // against 50 gives 50 and the remainder cannot go negative.
    EXPECT_DOUBLE_EQ(cashPartOf(QString(), 50), 0);
    EXPECT_DOUBLE_EQ(cashPartOf(QStringLiteral("."), 50), 0);
    EXPECT_DOUBLE_EQ(cashPartOf(QStringLiteral("80"), 50), 50);
    EXPECT_DOUBLE_EQ(cashPartOf(QStringLiteral("20.5"), 50), 20.5);
    // The parts are the amount collected, the share not paid in cash and the cash share: 20 in
    // cash out of 50 leaves 30. Only a split fills the last two; plain cash leaves both at zero,
    // and credit collects nothing. The outer parentheses keep the macro from splitting the braces
    // at their commas.
    EXPECT_EQ(paymentParts({20, QStringLiteral("Split")}, 50), (PaymentParts{50, 30, 20}));
    EXPECT_EQ(paymentParts({0, QStringLiteral("Split")}, 50), (PaymentParts{50, 50, 0}));
    EXPECT_EQ(paymentParts({0, QStringLiteral("Cash")}, 50), (PaymentParts{50, 0, 0}));
    EXPECT_EQ(paymentParts({0, QStringLiteral("Credit")}, 50), (PaymentParts{0, 0, 0}));
}
