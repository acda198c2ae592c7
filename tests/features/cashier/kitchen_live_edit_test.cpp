// The edit order sheet's model: the draft's rules, the line-key diff, the refusals and the
// revision of a cash-on-delivery bill.
#include "core/region/region_config.h"
#include "features/cashier/billing/edit_order_model.h"
#include "models/restaurant_settings.h"

#include "features/cashier/billing/billing_fixture.h"

#include <gtest/gtest.h>

using namespace features::cashier;

using billing_testing::kitchenLine;

namespace {

// Writes each line as quantity and name, such as "2xTea". Notes, prices and stations are left out,
// so tests that care about those check them separately.
QStringList described(const Lines &lines) {
    QStringList out;
    for (const auto &l : lines) out << QStringLiteral("%1x%2").arg(l.quantity).arg(l.name);
    return out;
}

// The id doubles as the name, and the category is c1 unless a test changes it.
MenuItem item(const QString &id, double price) {
    MenuItem m;
    m.id = id;
    m.name = id;
    m.price = price;
    m.categoryId = QStringLiteral("c1");
    return m;
}

}  // namespace

TEST(EditOrderDraft, ATapMergesOnlyIntoAPlainLineOfTheSameItemAndVariation) {
    // Its id matches the category of the items made by item(), which is how the tapped tea gets
    // the station Tandoor.
    Category kitchen;
    kitchen.id = QStringLiteral("c1");
    kitchen.counter = QStringLiteral("Tandoor");
    MenuItem tea = item("Tea", 30);
    MenuItem combo = item("Combo", 99);
    combo.isCombo = true;
    // The id "gone" is not on the menu, so it must be missing from the components of the added
    // line.
    combo.comboItemIds = {QStringLiteral("Tea"), QStringLiteral("gone")};
    const std::vector<MenuItem> menu = {tea, combo};

    // Starts with a noted line, so the first tap has to append a plain one; the second tap then
    // finds that plain line and raises it to 2.
    Lines draft = {kitchenLine("Tea", 1, 30, QStringLiteral("less sugar"))};
    addToDraft(draft, tea, std::nullopt, false, std::nullopt, {kitchen}, menu);
    EXPECT_EQ(described(draft), (QStringList{"1xTea", "1xTea"})) << "a line with a note is not merged into";
    addToDraft(draft, tea, std::nullopt, false, std::nullopt, {kitchen}, menu);
    EXPECT_EQ(described(draft), (QStringList{"1xTea", "2xTea"}));
    EXPECT_EQ(draft[1].station, QStringLiteral("Tandoor"));
    EXPECT_FALSE(draft[1].isDone);
    // With no categories passed there is nothing to take a station from, and the line is left
    // without one.
    addToDraft(draft, combo, std::nullopt, false, std::nullopt, {}, menu);
    EXPECT_EQ(draft.back().comboComponents, QStringList{"Tea"});
    EXPECT_FALSE(draft.back().station);

    // Indexes shift when a line goes. Removing the noted tea leaves the plain tea at 0 and the
    // combo at 1, so the next step up raises the combo to 2. Once the tea is removed the subtotal
    // is 2 x 99 = 198.
    stepDown(draft, 0);
    EXPECT_EQ(described(draft), (QStringList{"2xTea", "1xCombo"})) << "minus at quantity 1 removes the line";
    stepUp(draft, 1);
    removeLine(draft, 0);
    EXPECT_EQ(described(draft), QStringList{"2xCombo"});
    EXPECT_DOUBLE_EQ(draftSubtotal(draft), 198);
}

TEST(EditOrderDiff, TheLastLinePerKeyStandsForItDraftAfterSnapshot) {
    // Quantities are summed per key before they are compared: 1 + 1 against 2 + 0 gives no
    // difference. Only the change is reported, so A going from 2 to 1 removes "1xA". The note is
    // part of the key, so adding one shows up as a removal and an addition.
    struct Case {
        const char *name;
        Lines snapshot;
        Lines draft;
        QStringList removed;
        QStringList added;
    } cases[] = {
        {"one less A, one B",
         {kitchenLine("A", 2, 10)},
         {kitchenLine("A", 1, 10), kitchenLine("B", 1, 20)},
         {"1xA"},
         {"1xB"}},
        {"two lines of one key balance",
         {kitchenLine("A", 1, 10), kitchenLine("A", 1, 10)},
         {kitchenLine("A", 2, 10), kitchenLine("A", 0, 10)},
         {},
         {}},
        {"a note makes another key",
         {kitchenLine("A", 1, 10)},
         {kitchenLine("A", 1, 10, QString("no ice"))},
         {"1xA"},
         {"1xA"}},
        {"removed in snapshot order",
         {kitchenLine("B", 1, 1), kitchenLine("A", 3, 1)},
         {kitchenLine("A", 1, 1)},
         {"1xB", "2xA"},
         {}},
    };
    for (const auto &c : cases) {
        const LineDiff diff = lineDiff(c.snapshot, c.draft);
        EXPECT_EQ(described(diff.removed), c.removed) << c.name;
        EXPECT_EQ(described(diff.added), c.added) << c.name;
    }
    const LineDiff noted = lineDiff({kitchenLine("A", 1, 10)}, {kitchenLine("A", 1, 10, QString("no ice"))});
    // The described() text hides notes, so this checks that the added line still carries its own.
    EXPECT_EQ(noted.added.front().note, QStringLiteral("no ice"));
    // One removed line is named with its quantity. With several, the lines are counted and not the
    // pieces: 1 of A and 2 of B make "2 items".
    EXPECT_EQ(removalSubject({kitchenLine("A", 1, 10)}, "0042"), QStringLiteral("Remove 1x A from #0042?"));
    EXPECT_EQ(removalSubject({kitchenLine("A", 1, 10), kitchenLine("B", 2, 1)}, "0042"),
              QStringLiteral("Remove 2 items from #0042?"));
}

TEST(EditOrderRefusals, LiveStoredAndBillRulesRefuseInTheirOrder) {
    WaiterOrder snapshot;
    snapshot.id = QStringLiteral("o1");
    snapshot.status = OrderStatus::placed;
    snapshot.items = {kitchenLine("A", 1, 10)};
    snapshot.orderType = QStringLiteral("Delivery");

    // An empty refusal means the edit may go on. Placed and awaiting acceptance pass, while
    // pending is refused with the same words as cooking. A bill number blocks the edit unless the
    // caller says the bill can be revised.
    struct Case {
        const char *name;
        OrderStatus status;
        std::optional<QString> rider;
        std::optional<QString> bill;
        bool revisable;
        bool ticked;
        QString refusal;
    } cases[] = {
        {"placed", OrderStatus::placed, {}, {}, false, false, ""},
        {"awaiting acceptance", OrderStatus::awaitingAcceptance, {}, {}, false, false, ""},
        {"cooking", OrderStatus::preparing, {}, {}, false, false, "Cooking already started — cannot edit now"},
        {"pending", OrderStatus::pending, {}, {}, false, false, "Cooking already started — cannot edit now"},
        {"rider", OrderStatus::placed, QString("r1"), {}, false, false, "A delivery boy is assigned — cannot edit now"},
        {"billed",
         OrderStatus::placed,
         {},
         QString("B5"),
         false,
         false,
         "Bill B5 is already settled — this order can no longer be edited."},
        {"cod bill", OrderStatus::placed, {}, QString("B5"), true, false, ""},
        {"kitchen ticked a line", OrderStatus::placed, {}, {}, false, true, kChangedElsewhere},
    };
    for (const auto &c : cases) {
        WaiterOrder stored = snapshot;
        stored.status = c.status;
        stored.assignedDeliveryBoyId = c.rider;
        stored.billNumber = c.bill;
        // Name, quantity and price stay the same here; the kitchen's tick alone is enough to count
        // as a change since the snapshot.
        if (c.ticked) stored.items.front().isDone = true;
        EXPECT_EQ(storedRefusal(stored, snapshot, c.revisable), c.refusal) << c.name;
    }
}

TEST(EditOrderBills, OnlyAnOwnCodDeliveryWithoutRiderIsRevised) {
    WaiterOrder order;
    order.orderType = QStringLiteral("Delivery");
    Bill cod;
    cod.paymentMethod = QStringLiteral(" COD ");
    // The first row is the one that passes, and its spaces show that the payment method is
    // trimmed. Each later row breaks one condition: a partner channel, a rider, another payment
    // method, another order type or a cancelled bill.
    struct Case {
        const char *name;
        QString type;
        std::optional<QString> channel;
        std::optional<QString> rider;
        QString method;
        bool cancelled;
        bool revise;
    } cases[] = {
        {"own cod", "Delivery", {}, {}, " COD ", false, true},
        {"partner", "Delivery", QString("talabat"), {}, "COD", false, false},
        {"rider", "Delivery", {}, QString("r1"), "COD", false, false},
        {"cash", "Delivery", {}, {}, "Cash", false, false},
        {"dining", "Dining", {}, {}, "COD", false, false},
        {"voided", "Delivery", {}, {}, "COD", true, false},
    };
    for (const auto &c : cases) {
        WaiterOrder o = order;
        o.orderType = c.type;
        o.channel = c.channel;
        o.assignedDeliveryBoyId = c.rider;
        Bill b = cod;
        b.paymentMethod = c.method;
        b.isCancelled = c.cancelled;
        EXPECT_EQ(mayReviseBill(&b, o), c.revise) << c.name;
    }
    // A null bill answers false, so a caller with no bill for the order can pass that straight in.
    EXPECT_FALSE(mayReviseBill(nullptr, order));
}

TEST(EditOrderBills, ARevisionTakesTheDraftCutsTheDiscountAndTotalsAgain) {
    RestaurantSettings settings;
    settings.country = QStringLiteral("IN");
    settings.gstPercentage = 5;
    Bill bill;
    bill.id = QStringLiteral("b1");
    bill.billNumber = QStringLiteral("ZRBW0009");
    bill.paymentMethod = QStringLiteral("COD");
    // Larger than the new subtotal of 2 x 100 + 50 = 250, so the revision has to cut it.
    bill.discountAmount = 500;
    bill.deliveryCharge = 30;
    // Three blank items, so a size of 2 afterwards shows that the draft replaced the old lines and
    // was not appended to them.
    bill.items.resize(3);
    const Bill revised = revisedBill(bill, {kitchenLine("A", 2, 100), kitchenLine("B", 1, 50)}, settings);
    EXPECT_EQ(revised.items.size(), 2u);
    EXPECT_DOUBLE_EQ(revised.subtotal, 250);
    EXPECT_DOUBLE_EQ(revised.discountAmount, 250) << "a discount above the new subtotal is cut to it";
    EXPECT_EQ(revised.billNumber, bill.billNumber);
    EXPECT_EQ(revised.paymentMethod, QStringLiteral("COD"));
    // The expected total comes from the shared bill calculation, given the cut discount, 5 percent
    // and the delivery charge of 30. The test therefore pins that a revision uses the same
    // arithmetic, not a particular tax figure.
    const BillTotals expected = computeBillTotals(RegionConfig::fromCountry("IN"), false, 250, 5, 250, 0, 30);
    EXPECT_DOUBLE_EQ(revised.total, expected.total);
    // Differences below about half a cent are treated as rounding: 0.004 does not count as a move
    // and 0.006 does. A fall counts as well as a rise.
    struct Case {
        double before;
        double after;
        bool moved;
    } cases[] = {{100, 100.004, false}, {100, 100.006, true}, {100, 80, true}};
    for (const auto &c : cases) EXPECT_EQ(totalMoved(c.before, c.after), c.moved) << c.after;
    EXPECT_EQ(revisionReason(315, 262.5), QStringLiteral("Order edited: total 315.00 → 262.50"));
}

TEST(EditOrderMenu, OffersSellableItemsOfTheCategoryMatchingTheSearch) {
    MenuItem a = item("Masala Dosa", 80);
    a.sortOrder = 2;
    MenuItem b = item("Plain Dosa", 60);
    b.sortOrder = 1;
    MenuItem c = item("Dosa Off", 60);
    c.isAvailable = false;
    MenuItem d = item("Idli", 40);
    d.categoryId = QStringLiteral("c2");
    QStringList names;
    // The search is trimmed and ignores case. The idli drops out by category and "Dosa Off" by
    // availability; the two left come back by sortOrder, the reverse of how they were passed in.
    for (const auto &m : menuOffered({a, b, c, d}, QString("c1"), " DOSA ")) names << m.name;
    EXPECT_EQ(names, (QStringList{"Plain Dosa", "Masala Dosa"}));
    // No category and an empty search filter nothing, so only the unavailable item is missing from
    // the four.
    EXPECT_EQ(menuOffered({a, b, c, d}, std::nullopt, "").size(), 3u);
    EXPECT_EQ(slipMessage(Slip::nothingToTell), QStringLiteral("Order updated"));
    EXPECT_EQ(slipMessage(Slip::sent), QStringLiteral("Order updated · change slip printing"));
}
