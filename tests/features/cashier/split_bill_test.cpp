// The split bill sheet: units, groups and shares; the bills of a split and the one kitchen
// settle after them; one headless pass over the sheet in each mode.
#include "features/cashier/billing/billing_fixture.h"
#include "sheet_host.h"

#include "core/database/database_service.h"
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "core/widgets/price_text.h"
#include "core/widgets/snack_bar.h"
#include "features/cashier/billing/split_bill_model.h"
#include "features/cashier/billing/split_billing.h"
#include "features/cashier/object_names.h"
#include "features/cashier/order/cashier_providers.h"
#include "features/cashier/sheets/split_bill_sheet.h"
#include "models/menu.h"
#include "support/fake_printer_links.h"
#include "support/loopback_printer.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

namespace {

using namespace billing_testing;

MenuItem dish(const QString &id, double price) {
    return cashier_testing::menuItem(id, id, price);
}

class SplitBillTest : public BillingWorld {
protected:
    // Bills are made within a shift, so one is open before any test starts.
    SplitBillTest() { openShift(shift("s1", "1")); }
    ~SplitBillTest() override {
        // Closed while the container still exists, because the sheet's widgets use it. Queued work
        // then runs before the base goes.
        sheets.closeWindow();
        settle();
    }
    CurrentOrderNotifier &cart() { return container.notifier(currentOrderProvider); }
    // Reads the local box itself, so a test counts what was really saved and not what a provider
    // has cached.
    std::vector<std::shared_ptr<Bill>> bills() const { return DatabaseService::billsBox().values(); }

    // A dining seat holding two kitchen orders (in the cloud) of tea and cake.
    void diningSeat() {
        WaiterOrder first = round("wo-1", 0, {kitchenLine("tea", 3, 20)});
        WaiterOrder second = round("wo-2", 5, {kitchenLine("cake", 1, 40)});
        // These orders must still be open: the status is placed, and the closing batch and payment
        // method are removed. They are put in the cloud because the kitchen settle is checked on
        // those documents.
        for (WaiterOrder *o : {&first, &second}) {
            o->status = OrderStatus::placed;
            o->closeBatchId.reset();
            o->paymentMethod.reset();
            put("restaurants/u1/waiter_orders/" + o->id, o->toMap());
        }
        // The seat is chosen before the orders are merged in, so they land in that seat's cart. It
        // then holds 3 x 20 + 40 = 100.
        cart().selectTableAndSeat(3, 1);
        settle();
        cart().reconcileFromWaiterOrders({first, second});
    }
    // The document must exist, since the result is dereferenced without a check. Here that means
    // calling diningSeat() first.
    QVariantMap orderDoc(const QString &id) { return *stored("restaurants/u1/waiter_orders/" + id); }

    SheetHost sheets;
};

TEST_F(SplitBillTest, UnitsGroupsAndShares) {
    CurrentOrder order = cartOf({line("tea", 2, 10)});
    // Two teas in a set of 3 parcels make 2 x 3 = 6 units. Each unit then has quantity 1 and
    // parcelQty 1, so the multiplier is not applied twice.
    order.parcelSets.front().parcelQty = 3;
    const std::vector<BillItem> units = splitUnits(order);
    ASSERT_EQ(units.size(), 6u);
    EXPECT_EQ(units.front().quantity, 1);
    EXPECT_EQ(units.front().parcelQty, 1);
    // One entry per unit, in the order of `units`, each holding a group index counted from 0. Four
    // units go to the second group and two to the first.
    std::vector<int> assign = {1, 1, 1, 1, 0, 0};
    const std::vector<SplitGroup> merged = splitGroups(units, assign, 2, order, std::nullopt);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[1].items.size(), 1u);
    EXPECT_EQ(merged[1].items.front().quantity, 4) << "one line of 4 units";

    std::vector<int> four = {3, 2, 3, 0};
    // Three groups remain, with indexes 0 to 2, so each 3 becomes 0 while the 2 stays.
    foldGroups(four, 3);
    EXPECT_EQ(four, (std::vector<int>{0, 2, 0, 0})) << "G4 goes into G1";
    // Tapping a unit moves it one group on, and after the last of three groups it starts again at
    // 0.
    EXPECT_EQ(nextGroup(2, 3), 0);
    EXPECT_EQ(nextGroup(0, 3), 1);

    // Subtotal 100 with a flat discount of 10, groups of 60 and 40; a flat zone charge of 20.
    CurrentOrder seat = cartOf({line("a", 1, 60), line("b", 1, 40)});
    seat.discountType = QStringLiteral("flat");
    seat.discountValue = 10;
    const Zone flat = zone(QStringLiteral("Garden"), 20, false);
    // Flat amounts are shared by each group's part of the subtotal: 60 of 100 takes 6 of the
    // discount and 12 of the zone charge, and 40 takes 4 and 8. The indexes 0 and 2 leave the
    // middle group empty, and labels count from 1, so 1 and 3 remain.
    const std::vector<SplitGroup> shares = splitGroups(splitUnits(seat), {0, 2}, 3, seat, flat);
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0].label, 1);
    EXPECT_EQ(shares[1].label, 3) << "an empty group is skipped, the numbers stay";
    EXPECT_DOUBLE_EQ(shares[0].discount, 6);
    EXPECT_DOUBLE_EQ(shares[1].discount, 4);
    EXPECT_DOUBLE_EQ(shares[0].zone, 12);
    EXPECT_DOUBLE_EQ(shares[1].zone, 8);
    const std::vector<SplitGroup> none =
        splitGroups(splitUnits(cartOf({line("a", 1, 60)})), {0}, 2, cartOf({line("a", 1, 60)}), std::nullopt);
    EXPECT_DOUBLE_EQ(none[0].discount + none[0].zone, 0);

    RestaurantSettings uae;
    uae.country = QStringLiteral("AE");
    uae.customPaymentMethods = {QStringLiteral("Talabat Pay")};
    // "Split" and "Credit" are missing from both lists: a group of a split is paid in one plain
    // way.
    EXPECT_EQ(splitPaymentMethods(uae), (QStringList{"Cash", "Card", "Talabat Pay"}));
    EXPECT_EQ(splitPaymentMethods(RestaurantSettings()), (QStringList{"Cash", "UPI", "Card"}));
    EXPECT_EQ(groupColour(9), "#C77C00");
}

TEST_F(SplitBillTest, ADiningSeatSplitByItemsMakesOneBillPerGroupAndSettlesItsOrdersOnce) {
    diningSeat();
    cart().setDiscount(QStringLiteral("regular"), QStringLiteral("flat"), 50);
    const std::vector<BillItem> units = splitUnits(container.read(currentOrderProvider));
    ASSERT_EQ(units.size(), 4u);  // three teas and a cake: 60 and 40
    const std::vector<SplitGroup> groups =
        splitGroups(units, {0, 0, 0, 1}, 2, container.read(currentOrderProvider), std::nullopt);
    auto progress = std::make_shared<SplitProgress>();
    // The result is empty on success and holds a value when a group fails. The methods run
    // parallel to the groups, so "Cash" pays the teas.
    EXPECT_FALSE(run(billGroupSplit(&container, groups, {"Cash", "Card"}, progress)));
    settle();

    ASSERT_EQ(bills().size(), 2u);
    ASSERT_EQ(progress->numbers.size(), 2);
    const auto first = BillRepository().getByBillNumber(progress->numbers[0]);
    const auto second = BillRepository().getByBillNumber(progress->numbers[1]);
    ASSERT_TRUE(first && second);
    // The flat 50 is shared over 60 and 40 as 30 and 20. Each bill keeps the full 50 in
    // discountValue, so only discountAmount tells what that bill really took off.
    EXPECT_DOUBLE_EQ(first->discountAmount, 30);
    EXPECT_DOUBLE_EQ(second->discountAmount, 20);
    EXPECT_EQ(first->discountType, "flat");
    EXPECT_DOUBLE_EQ(second->discountValue, 50);
    EXPECT_EQ(first->paymentMethod, "Cash");
    EXPECT_EQ(second->paymentMethod, "Card");
    for (const QString id : {"wo-1", "wo-2"}) {
        EXPECT_EQ(orderDoc(id).value("status"), "billed") << id.toStdString();
        // An order can belong to several bills but holds one number, so both orders get the first
        // bill's number along with the sum of all the bills.
        EXPECT_EQ(orderDoc(id).value("billNumber"), progress->numbers[0]) << "the first number";
        EXPECT_DOUBLE_EQ(orderDoc(id).value("billedTotal").toDouble(), first->total + second->total) << "the sum";
    }
    EXPECT_TRUE(container.read(orderSideProvider).linkedWaiterOrders.isEmpty());
    EXPECT_EQ(container.read(currentOrderProvider).orderType, "Parcel") << "the cart is cleared";
}

TEST_F(SplitBillTest, AFailedGroupKeepsTheSavedBillsAndARetryBillsOnlyTheRest) {
    diningSeat();
    Bill last;  // the series ends after one more number
    last.id = QStringLiteral("last");
    // One below the largest signed 64-bit number. The first group can still take the next number,
    // ending in 807, and the second finds none, which makes it fail after a bill has been saved.
    last.billNumber = QStringLiteral("ZRBW9223372036854775806");
    run(BillRepository().save(last));
    const std::vector<BillItem> units = splitUnits(container.read(currentOrderProvider));
    const std::vector<SplitGroup> groups =
        splitGroups(units, {0, 0, 0, 1}, 2, container.read(currentOrderProvider), std::nullopt);
    auto progress = std::make_shared<SplitProgress>();
    const std::optional<QString> failed = run(billGroupSplit(&container, groups, {"Cash", "Card"}, progress));
    settle();
    ASSERT_TRUE(failed);
    EXPECT_EQ(progress->numbers, QStringList{"ZRBW9223372036854775807"});
    // Labels count from 1, so this is the first group. The retry needs it to know what to leave
    // out.
    EXPECT_EQ(progress->billedLabels, QList<int>{1});
    EXPECT_EQ(orderDoc("wo-1").value("status"), "placed") << "the kitchen waits for every group";
    EXPECT_FALSE(container.read(orderSideProvider).linkedWaiterOrders.isEmpty()) << "the cart stays";
}

TEST_F(SplitBillTest, ARetryClosesWithTheFirstRunsNumberAndEveryTotal) {
    diningSeat();
    const std::vector<SplitGroup> groups = splitGroups(splitUnits(container.read(currentOrderProvider)), {0, 0, 0, 1},
                                                       2, container.read(currentOrderProvider), std::nullopt);
    auto progress = std::make_shared<SplitProgress>();  // as a first run left it: group 1 saved
    progress->numbers = {QStringLiteral("ZRBW0041")};
    progress->total = 60;
    // Only the unpaid group is passed, with one method to match. The earlier number and total come
    // in through `progress`, so the orders close with ZRBW0041 and with 60 plus the new bill's
    // total.
    EXPECT_FALSE(run(billGroupSplit(&container, {groups[1]}, {"Card"}, progress)));
    settle();
    ASSERT_EQ(bills().size(), 1u) << "only the group that was left";
    for (const QString id : {"wo-1", "wo-2"}) {
        EXPECT_EQ(orderDoc(id).value("billNumber"), "ZRBW0041") << id.toStdString();
        EXPECT_DOUBLE_EQ(orderDoc(id).value("billedTotal").toDouble(), 60 + bills().front()->total);
    }
}

TEST_F(SplitBillTest, TheSheetBillsEqualSharesAsOneBill) {
    // Three teas at 30 make the 90 that is passed to the sheet as the total.
    cart().addItemWithQty(dish("tea", 30), 3, 1, {});
    SplitBillSheet::show(sheets.open(), container, 90);
    settle();
    auto *sheet = sheets.window().findChild<SplitBillSheet *>();
    ASSERT_TRUE(sheet);
    sheet->setPeople(1);
    sheet->setPeople(3);
    sheet->setPeople(31);
    // Share labels that were replaced may still be children of the window until their deferred
    // deletion runs, and findChildren() would count them too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sheets.window().findChildren<QLabel *>(QLatin1String(names::kSplitShare)).size(), 30)
        << "at most 30 people";
    sheet->setPeople(3);
    sheets.click(names::kSplitBillButton);
    sheets.click(QStringLiteral("paymentMethod.Cash"));
    settle();
    // Equal shares only divide the amount to collect. The order itself stays whole, so it gives a
    // single bill.
    ASSERT_EQ(bills().size(), 1u);
    EXPECT_EQ(bills().front()->paymentMethod, "Cash");
    EXPECT_EQ(sheets.snack(), "Split bill saved · 3 equal shares");
    EXPECT_TRUE(container.read(currentOrderProvider).allFlattenedItems().empty());
}

TEST_F(SplitBillTest, TheSheetBillsEachGroupAfterAskingEveryMethod) {
    cart().addItemWithQty(dish("tea", 30), 2, 1, {});
    cart().addItemWithQty(dish("cake", 50), 1, 1, {});
    SplitBillSheet::show(sheets.open(), container, 110);
    settle();
    auto *sheet = sheets.window().findChild<SplitBillSheet *>();
    ASSERT_TRUE(sheet);
    sheet->setMode(1);
    sheet->setGroups(3);
    // Unit 2 is the cake, after the two teas. Each call moves it one group on, so two calls take
    // it from G1 to G3.
    sheet->moveUnit(2);
    sheet->moveUnit(2);  // the cake into G3
    EXPECT_EQ(sheet->assignment(), (std::vector<int>{0, 0, 2}));
    sheet->moveUnit(2);
    EXPECT_EQ(sheet->assignment()[2], 0) << "the last group wraps to G1";
    // Back to G3 after the wrap. G2 stays empty, so only two groups are asked for a method and
    // only two bills are made.
    sheet->moveUnit(2);
    sheet->moveUnit(2);
    sheets.click(names::kSplitBillButton);
    sheets.click(QStringLiteral("paymentMethod.Cash"));
    EXPECT_TRUE(bills().empty()) << "every method is asked before any bill";
    sheets.click(QStringLiteral("paymentMethod.Card"));
    settle();
    ASSERT_EQ(bills().size(), 2u);
    EXPECT_EQ(sheets.snack(), "Split into 2 bills");
}

// A till whose main printer is a loopback TCP printer.
class SplitPrintTest : public SplitBillTest {
protected:
    SplitPrintTest() {
        // The cool-off is kept by the class and not by one notifier, so it could carry over from
        // an earlier test and hold up this connection.
        PrinterServiceNotifier::resetCoolOffForTests();
        drive(container.notifier(printerServiceProvider).connectWifiPrinter("127.0.0.1", paper.port()), clock.clock());
    }
    testing_support::LoopbackPrinter paper;
};

TEST_F(SplitPrintTest, EveryBillOfASplitPrints) {
    ASSERT_TRUE(container.read(printerServiceProvider).hasAnyPrinter());
    diningSeat();
    const std::vector<SplitGroup> groups = splitGroups(splitUnits(container.read(currentOrderProvider)), {0, 0, 0, 1},
                                                       2, container.read(currentOrderProvider), std::nullopt);
    auto progress = std::make_shared<SplitProgress>();
    EXPECT_FALSE(run(billGroupSplit(&container, groups, {"Cash", "Card"}, progress)));
    // The prints run on their own, one after the other on the printer's link (the clock moves
    // them past the pause between jobs).
    const auto bills = [&] {
        int n = 0;
        // Empty jobs are skipped, since a connection that carried no bytes is not a printed bill.
        for (const QByteArray &job : paper.jobs()) n += job.isEmpty() ? 0 : 1;
        return n;
    };
    // Real time has to pass for the socket and test time for the pause between jobs, so each turn
    // moves both. The limit of 500 turns, or 5 seconds of test time, ends the wait when a print
    // never comes.
    for (int i = 0; i < 500 && bills() < 2; ++i) {
        spin(5);
        clock->advance(10);
    }
    ASSERT_EQ(bills(), 2) << "one job per bill";
    for (const QString &number : progress->numbers) {
        int printed = 0;
        // The bill number is looked for in the raw bytes of every job. Exactly one match each
        // means that no bill was left out, printed twice or printed under the other's number.
        for (const QByteArray &job : paper.jobs()) printed += job.contains(number.toLatin1()) ? 1 : 0;
        EXPECT_EQ(printed, 1) << number.toStdString();
    }
}

}  // namespace
