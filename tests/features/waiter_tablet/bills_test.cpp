/*
 * Checks the bills a waiter shows and prints for a seat against the figures the counter would
 * charge. Rounds of orders are merged into receipt lines by aggregateLines(), preBillTotals() adds
 * zone charge, tax and round-off, and buildPreBill() makes the printable bill from the same steps.
 * Printing and closing go through SeatBillServices, which tests replace with their own coroutines
 * or, in one case, connect to a loopback printer. The remaining tests cover the messages, the seat
 * list of a table, and tasks that outlive their sheet.
 */
#include "core/billing/bill_totals.h"
#include "core/printer/printer_providers.h"
#include "core/printer/printer_service_notifier.h"
#include "features/cashier/order/current_order.h"
#include "core/state/provider_container.h"
#include "features/waiter_tablet/bills/pre_bill.h"
#include "features/waiter_tablet/bills/seat_bill_actions.h"
#include "features/waiter_tablet/bills/seat_bill_sheet.h"
#include "features/waiter_tablet/bills/table_bills_model.h"
#include "features/waiter_tablet/object_names.h"
#include "features/waiter_tablet/taking/order_details_model.h"
#include "features/waiter_tablet/taking/seat_history_model.h"
#include "features/waiter_tablet/taking/tablet_format.h"
#include "models/restaurant_settings.h"
#include "platform/network_printer_link.h"
#include "support/fake_printer_links.h"
#include "support/local_boxes.h"
#include "support/loopback_printer.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QPointer>

#include <gtest/gtest.h>

using namespace features::waiter_tablet;
using testing_support::runTask;

namespace {

// Each add-on costs 10 on top of the price, so a burger at 100 with two add-ons has a unit price
// of 120. Only the id "b" gets a name of its own.
WaiterOrderItem line(const QString &id, double price, int64_t qty, std::optional<QString> size = std::nullopt,
                     QStringList addOns = {}, std::optional<QString> note = std::nullopt) {
    WaiterOrderItem i;
    i.menuItemId = id;
    i.name = id == "b" ? QStringLiteral("Burger") : QStringLiteral("Item ") + id;
    i.price = price;
    i.quantity = qty;
    i.variationName = size;
    i.note = note;
    for (const QString &name : addOns) i.addOns.push_back(AddOn{.name = name, .price = 10});
    return i;
}

WaiterOrder round(const QString &id, std::vector<WaiterOrderItem> items, int64_t table = 4, int64_t seat = 1) {
    WaiterOrder o;
    o.id = id;
    o.items = std::move(items);
    o.tableNumber = table;
    o.seatNumber = seat;
    o.waiterName = QStringLiteral("(night) SERVER one");
    return o;
}

RestaurantSettings india() {
    RestaurantSettings s;
    s.country = "IN";
    s.gstPercentage = 5;
    return s;
}

}  // namespace

// Size, add-ons and note decide whether two lines merge, and the price does not: the burgers at
// 100 and 130 become one row of 3. Add-on names are sorted for the display, so "Onion, Cheese" and
// "Cheese, Onion" read the same. The note is left out of the name.
TEST(PreBill, LinesMergeAcrossRoundsByItemSizeAddOnsAndNote) {
    const std::vector<WaiterOrder> orders{
        round("WO-1", {line("b", 100, 1, "Large", {"Onion", "Cheese"}), line("t", 20, 1)}),
        round("WO-2", {line("b", 130, 2, "Large", {"Cheese", "Onion"}), line("t", 20, 1, std::nullopt, {}, "hot")}),
    };
    const std::vector<BillReceiptLine> lines = aggregateLines(orders);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].displayName, "Burger - Large +Cheese, Onion");
    EXPECT_EQ(lines[0].quantity, 3) << "add-ons in another order merge";
    EXPECT_EQ(lines[0].unitPrice, 120) << "the first price with its add-ons stays";
    EXPECT_EQ(lines[1].displayName, lines[2].displayName) << "another note: a second row under the same name";
}

TEST(PreBill, RowsAreTheRowsOfTheCountersBillOfTheSeat) {
    // A "+" in an add-on's name keeps its line apart from the two add-ons it reads like.
    const std::vector<WaiterOrder> orders{
        round("WO-1", {line("b", 100, 1, std::nullopt, {"Cheese+Onion"}), line("t", 20, 1, "Half")}),
        round("WO-2", {line("b", 100, 2, std::nullopt, {"Cheese", "Onion"}), line("t", 20, 2, "Half")}),
    };
    // These pointers refer to items inside orders, which must stay unchanged while the counter
    // merges them.
    std::vector<const WaiterOrderItem *> all;
    for (const WaiterOrder &o : orders)
        for (const WaiterOrderItem &i : o.items) all.push_back(&i);
    const std::vector<BillItem> counter = features::cashier::mergedKitchenLines(all);
    const std::vector<BillReceiptLine> lines = aggregateLines(orders);
    // The sizes are asserted before the loop because it indexes both lists by the same position;
    // the rows must also come in the same order, that of first appearance.
    ASSERT_EQ(lines.size(), counter.size());
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].menuItemId, counter[i].menuItemId) << i;
        EXPECT_EQ(lines[i].quantity, counter[i].quantity) << i;
        EXPECT_DOUBLE_EQ(lines[i].unitPrice * double(lines[i].quantity), counter[i].total()) << i;
    }
    EXPECT_EQ(lines[0].displayName, "Burger +Cheese+Onion");
    EXPECT_EQ(lines[1].displayName, "Item t - Half");
    EXPECT_EQ(lines[1].quantity, 3);
    EXPECT_EQ(lines[2].displayName, "Burger +Cheese, Onion");
}

// In India the zone share is taxed too: 250 plus 10 percent is 275, and 5 percent of that is
// 13.75, split into two halves of 6.875. The sum of 288.75 is raised to 289, so the round-off is
// 0.25. With inclusive VAT the tax is taken out of the price instead: 105 × 5 / 105 = 5, and the
// total stays 105.
TEST(PreBill, TotalsZoneAndRoundOffByRegion) {
    Zone roof{.id = "z", .name = "Roof Top", .charge = 10, .chargePercent = true};
    const std::vector<BillReceiptLine> lines{{"a", "A", 250, 1, true}};
    PreBillTotals t = preBillTotals(lines, 4, roof, india());
    EXPECT_DOUBLE_EQ(t.zoneCharge, 25);
    EXPECT_DOUBLE_EQ(t.cgst, 6.875);
    EXPECT_DOUBLE_EQ(t.total, 289);
    EXPECT_NEAR(t.roundOff, 0.25, 1e-9);
    t = preBillTotals(lines, 0, roof, india());
    EXPECT_EQ(t.zoneCharge, 0) << "no table, no zone charge";
    RestaurantSettings uae;
    uae.country = "AE";
    uae.gstPercentage = 5;
    uae.vatInclusive = true;
    t = preBillTotals({{"a", "A", 105, 1, true}}, 4, std::nullopt, uae);
    EXPECT_TRUE(t.vatInclusive);
    EXPECT_DOUBLE_EQ(t.total, 105);
    EXPECT_DOUBLE_EQ(t.cgst, 5);
    EXPECT_EQ(t.roundOff, 0);
}

// The pre-bill, seat history and order details show the totals the counter bills for the same
// lines: its closed-seat bill totals the subtotal and the zone charge, with no discount and no
// channel, under the restaurant's own VAT mode.
TEST(WaiterTotals, PreBillSeatHistoryAndDetailsShowTheCountersTotals) {
    const Zone patio{.id = "z", .name = "Patio", .charge = 10, .chargePercent = true};
    const Zone flat{.id = "f", .name = "Terrace", .charge = 10, .chargePercent = false};
    // The channel mode is set to the opposite of the restaurant's own flag. If a total followed
    // the channel, the AE cases would show it: the exclusive one would total 105 instead of
    // 110.25.
    const auto restaurant = [](const QString &country, bool vatInclusive) {
        RestaurantSettings s;
        s.country = country;
        s.gstPercentage = 5;
        s.vatInclusive = vatInclusive;
        // A channel mode for dine-in that the counter's closed-seat bill does not read.
        s.channelVatMode = {vatInclusive ? QStringLiteral("Dine In:0") : QStringLiteral("Dine In:1")};
        return s;
    };
    struct Case {
        const char *name;
        RestaurantSettings settings;
        std::vector<WaiterOrderItem> lines;
        std::optional<Zone> zone;
        double tax, roundOff, total;  // the counter's figures, worked by hand
    };
    // The first case shows that India rounds up, not to the nearest: 121 + 6.05 = 127.05 becomes
    // 128, a round-off of 0.95. AE keeps its fractions, so 110.25 stays. In the last case the flat
    // 10 joins the 100 of the lines before the tax is taken out, which gives 110 × 5 / 105, about
    // 5.24.
    const Case cases[] = {
        {"IN split tax rounded up", restaurant("IN", false), {line("a", 60.5, 2)}, std::nullopt, 6.05, 0.95, 128},
        {"IN with a zone share", restaurant("IN", false), {line("a", 250, 1)}, patio, 13.75, 0.25, 289},
        {"IN ignores the inclusive flag", restaurant("IN", true), {line("a", 50, 2)}, std::nullopt, 5, 0, 105},
        {"AE exclusive, no round-up", restaurant("AE", false), {line("a", 52.5, 2)}, std::nullopt, 5.25, 0, 110.25},
        {"AE inclusive", restaurant("AE", true), {line("a", 105, 1)}, std::nullopt, 5, 0, 105},
        {"AE inclusive with a flat zone",
         restaurant("AE", true),
         {line("a", 40, 1), line("b", 60, 1)},
         flat,
         110.0 * 5 / 105,
         0,
         110},
    };
    for (const Case &c : cases) {
        const RestaurantSettings &settings = c.settings;
        const RegionConfig &region = RegionConfig::fromCountry(settings.country);
        const std::vector<WaiterOrder> orders{round("r1", c.lines)};
        const double subtotal = orders.front().subtotal();
        const double zoneCharge = c.zone ? c.zone->chargeOn(subtotal) : 0;
        const BillTotals counter = billing::billTotalsFor(settings, {.subtotal = subtotal, .zoneCharge = zoneCharge});
        // The tax is compared as a sum because India splits it into two parts while AE puts it all
        // in cgst.
        EXPECT_NEAR(counter.cgst + counter.sgst, c.tax, 1e-9) << c.name;
        EXPECT_NEAR(counter.roundOff, c.roundOff, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(counter.total, c.total) << c.name;

        const PreBillTotals preBill = preBillTotals(aggregateLines(orders), 4, c.zone, settings);
        // The pre-bill's fields are gathered into a BillTotals so that both tax parts, round-off,
        // total and VAT mode are compared in one step.
        EXPECT_EQ((BillTotals{preBill.cgst, preBill.sgst, preBill.roundOff, preBill.total, preBill.vatInclusive}),
                  counter)
            << c.name;
        EXPECT_DOUBLE_EQ(preBill.zoneCharge, zoneCharge) << c.name;

        const SeatTotals seat = seatTotals(orders, 4, c.zone, settings, region);
        EXPECT_EQ(seat.totals, counter) << c.name;
        EXPECT_EQ(seat.rows.back().amount, wholeAmount(region, counter.total)) << c.name;

        // The details are of the one round: no zone charge, as its own card says.
        const BillTotals oneRound = billing::billTotalsFor(settings, {.subtotal = subtotal});
        const DetailsView details = detailsView({.table = 4, .seat = 1}, orders.front(), settings, region, {});
        EXPECT_EQ(details.tax, wholeAmount(region, oneRound.cgst + oneRound.sgst)) << c.name;
        EXPECT_EQ(details.grandTotal, wholeAmount(region, oneRound.total)) << c.name;
        EXPECT_EQ(details.taxLabel.startsWith(QStringLiteral("Incl. ")), oneRound.vatInclusive) << c.name;
    }
}

TEST(PreBill, PrintedBillIsAnUnnumberedPendingCopyOfTheCard) {
    const DateTime now = DateTime::local(2026, 3, 7, 13, 0);
    const Zone flat{.id = "z", .name = "Patio", .charge = 30, .chargePercent = false};
    const std::vector<WaiterOrder> orders{round("WO-1", {line("t", 20, 2)}), round("WO-2", {line("t", 20, 1)})};
    // The two rounds merge into one row of 3 at 20, so the bill is 60 + 30 zone charge + 4.50 tax
    // = 94.50, raised to 95. The id is that of the first round.
    const Bill bill = buildPreBill(orders, 4, 2, flat, india(), now);
    EXPECT_EQ(bill.id, "WO-1");
    EXPECT_TRUE(bill.billNumber.isEmpty());
    EXPECT_EQ(bill.paymentMethod, "Pending");
    EXPECT_EQ(bill.orderType, "Dining");
    ASSERT_EQ(bill.items.size(), 1u);
    EXPECT_EQ(bill.items[0].quantity, 3);
    EXPECT_DOUBLE_EQ(bill.zoneCharge, 30);
    EXPECT_EQ(bill.zoneName, QStringLiteral("Patio"));
    EXPECT_DOUBLE_EQ(bill.total, preBillTotals(aggregateLines(orders), 4, flat, india()).total);

    // The order's own table decides here: it is 0, so the bill becomes a parcel without a zone
    // charge even though table 4 is passed in.
    const Bill parcel = buildPreBill({round("WO-9", {line("t", 20, 1)}, 0)}, 4, 1, flat, india(), now);
    EXPECT_EQ(parcel.orderType, "Parcel");
    EXPECT_EQ(parcel.zoneCharge, 0);
    const Bill empty = buildPreBill({}, 4, 1, std::nullopt, india(), now);
    // With no round to take an id from, the id is built from the time passed in, which keeps the
    // result repeatable.
    EXPECT_EQ(empty.id, QStringLiteral("WO-%1").arg(now.millisecondsSinceEpoch()));
    EXPECT_EQ(empty.total, 0);
}

// The name "(night) SERVER one" loses its brackets, and its first word is capitalised. If nothing
// is left, the name falls back to "Waiter". Order numbers are listed once each and sorted, so
// 0042, 0041, 0042 reads "0041, 0042".
TEST(PreBill, HeaderValues) {
    EXPECT_EQ(receiptWaiterName({round("a", {})}), "Night");
    EXPECT_EQ(receiptWaiterName({}), "Waiter");
    WaiterOrder brackets = round("a", {});
    brackets.waiterName = QStringLiteral(" ( ) ");
    EXPECT_EQ(receiptWaiterName({brackets}), "Waiter");
    WaiterOrder a = round("WO-1", {}), b = round("WO-2", {}), c = round("WO-3", {});
    a.orderNumber = "0042";
    b.orderNumber = "0041";
    c.orderNumber = "0042";
    EXPECT_EQ(receiptOrderLabel({a, b, c}), "0041, 0042");
    RestaurantSettings s = india();
    EXPECT_EQ(previewSequentialBillNumber(s).left(2), "#W");
}

TEST(PreBill, PrintAndCloseMessages) {
    SeatBillInput input;
    input.settings = india();
    input.orders = {round("WO-1", {line("t", 20, 1)})};
    input.table = 4;
    input.seat = 1;
    struct Case {
        const char *name;
        bool canPrint;
        std::function<bool()> print;  // throws for an error
        QString message;
    } cases[] = {
        {"no printer", false, [] { return true; }, kPrinterMissing},
        {"printed", true, [] { return true; }, kPrinted},
        {"refused", true, [] { return false; }, kPrintFailed},
        {"error", true, []() -> bool { throw std::runtime_error("Exception: paper out"); }, kPrintFailed},
    };
    for (const Case &c : cases) {
        std::optional<Bill> printed;
        SeatBillServices services;
        services.canPrint = [&] { return c.canPrint; };
        // The bill is recorded before the outcome is decided, so printed shows whether printing
        // was tried at all, even when it fails. An exception from c.print() leaves through the
        // task, and printSeatPreBill() must turn it into the same message as a refusal. The
        // captures are read through this function object, so services has to outlive the task;
        // runTask() finishes it within the loop pass.
        services.printPreBill = [&](Bill bill, RestaurantSettings) -> QCoro::Task<utils::Result<>> {
            printed = bill;
            if (!c.print()) co_return utils::Failure{kPrintFailed, QStringLiteral("refused")};
            co_return utils::Result<>();
        };
        EXPECT_EQ(runTask(printSeatPreBill(services, input)), c.message) << c.name;
        EXPECT_EQ(printed.has_value(), c.canPrint) << c.name;
    }
    for (const QString &error : {kPrinterMissing, kPrintFailed, kCloseFailed, QStringLiteral("Print error: x")})
        EXPECT_TRUE(isErrorMessage(error)) << error.toStdString();
    EXPECT_FALSE(isErrorMessage(kPrinted));
}

// Table 4 has orders on seats 0, 3 and 1, and seat 0 is filed under seat 1, so two seats remain: 1
// with two orders and 3 with one. The order on table 5 must not show up. A table without a
// summary, such as 6, counts as not taken.
TEST(TableBills, SeatsFollowTheLiveListAndChecksReadItAgain) {
    std::vector<WaiterOrder> active{round("a", {}, 4, 0), round("b", {}, 4, 3), round("c", {}, 5, 1),
                                    round("d", {}, 4, 1)};
    const auto seats = seatsOfTable(active, 4);
    ASSERT_EQ(seats.size(), 2u);
    EXPECT_EQ(seats.at(1).size(), 2u) << "seat 0 counts as seat 1";
    EXPECT_EQ(followSelection(seats, 3), std::optional<int64_t>(3));
    EXPECT_EQ(followSelection(seats, 2), std::optional<int64_t>(1)) << "a gone seat gives the lowest";
    EXPECT_EQ(followSelection({}, 2), std::nullopt);
    EXPECT_EQ(occupiedLine(1), "1 SEAT OCCUPIED");
    EXPECT_EQ(occupiedLine(2), "2 SEATS OCCUPIED");
    EXPECT_EQ(occupiedLine(0), "No bills yet");
    EXPECT_EQ(ordersOfSeat(active, 4, 1).size(), 2u);
    features::waiter::TableSummary t5;
    t5.number = 5;
    t5.occupiedSeats = {1};
    EXPECT_TRUE(seatTaken({t5}, 5, 1));
    EXPECT_FALSE(seatTaken({t5}, 5, 2));
    EXPECT_FALSE(seatTaken({t5}, 6, 1));
    EXPECT_EQ(moveMessage(true, 4, 4, 2), "Moved to seat 2.");
    EXPECT_EQ(moveMessage(true, 4, 7, 2), "Moved to Table 7, seat 2.");
    EXPECT_EQ(mergeTablesMessage(true, 2, 4, 1), "Merged 2 tables into T4 S1 — one bill now.");
    EXPECT_EQ(mergeTablesMessage(true, 1, 4, 1), "Merged 1 table into T4 S1 — one bill now.");
}

TEST(PreBill, PrintBillReachesALoopbackPrinterWithoutADrawerPulse) {
    testing_support::LocalBoxes boxes;
    testing_support::LoopbackPrinter printer;
    state::ProviderContainer container({printerLinksProvider.overrideWithValue(
        PrinterLinks{std::make_shared<TcpPrinterLink>(), nullptr, nullptr, nullptr})});
    auto &service = container.notifier(printerServiceProvider);
    ASSERT_TRUE(runTask(service.connectWifiPrinter(printer.host(), printer.port())));
    spin();
    // Connecting may already have sent something, so the count is taken after spin() and the bill
    // is checked as exactly one job more.
    const int before = printer.jobs().size();  // the connection's own probe

    SeatBillInput input;
    input.settings = india();
    input.orders = {round("WO-1", {line("t", 20, 2)}), round("WO-2", {line("b", 130, 1, "Large")})};
    input.table = 4;
    input.seat = 1;
    EXPECT_EQ(runTask(printSeatPreBill(container.read(seatBillServicesProvider), input)), kPrinted);
    spin();
    ASSERT_EQ(printer.jobs().size(), before + 1);
    const QByteArray job = printer.jobs().last();
    EXPECT_FALSE(job.isEmpty());
    // These bytes are ESC p, the ESC/POS command that pulses a cash drawer; the check looks at the
    // start of the job.
    EXPECT_FALSE(job.startsWith(QByteArray::fromHex("1b70"))) << "a pre-bill opens no drawer";
    EXPECT_EQ(service.state().status, PrinterConnectionStatus::connected);
}

TEST(SeatBill, APrintAndACloseOutlivingTheSheetStillLand) {
    testing_support::LocalBoxes boxes;
    // The gates hold the print and the close halfway, so the sheet can be deleted while each is
    // waiting. Gates and results are declared before the container because the service lambdas
    // hold references to them and must not outlive them.
    testing_support::Gate printGate, closeGate;
    int printed = 0;
    std::vector<QString> closed;
    state::ProviderContainer container({seatBillServicesProvider.overrideWith([&](state::Ref &) {
        SeatBillServices services;
        services.canPrint = [] { return true; };
        services.printPreBill = [&](Bill, RestaurantSettings) -> QCoro::Task<utils::Result<>> {
            co_await printGate.wait();
            ++printed;
            co_return utils::Result<>();
        };
        services.closeSeat = [&](std::vector<WaiterOrder> orders) -> QCoro::Task<utils::Result<>> {
            co_await closeGate.wait();
            for (const WaiterOrder &o : orders) closed.push_back(o.id);
            co_return utils::Result<>();
        };
        return services;
    })});
    // Events are drained before the lookup so that a sheet or dialog just opened has its buttons,
    // and after the click so that the task it starts runs up to its gate. The search begins at the
    // top window. A failed ASSERT leaves only this lambda, not the test.
    const auto tap = [](QWidget *root, const QString &name) {
        testing_support::drainEvents();
        auto *button = root->window()->findChild<QAbstractButton *>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
        testing_support::drainEvents();
    };
    QWidget window;
    window.resize(1280, 800);
    window.show();
    const std::vector<WaiterOrder> seat{round("WO-1", {line("t", 20, 2)}), round("WO-2", {line("b", 130, 1)})};

    QPointer<SeatBillSheet> sheet = SeatBillSheet::open(&window, container, seat, 4, 1);
    tap(&window, names::kSeatBillPrint);
    // The sheet dies while the print task is suspended, so what runs after release() may not
    // depend on the sheet or its children.
    delete sheet.data();
    printGate.release();
    testing_support::drainEvents();
    EXPECT_EQ(printed, 1) << "the pre-bill prints after its sheet is gone";

    sheet = SeatBillSheet::open(&window, container, seat, 4, 1);
    tap(&window, names::kSeatBillPayAtCounter);
    // Closing takes a second tap to confirm, so closeSeat is reached only from here. Both rounds
    // of the seat must then be closed, in their order.
    tap(&window, names::kClosePaymentConfirm);
    delete sheet.data();
    closeGate.release();
    testing_support::drainEvents();
    EXPECT_EQ(closed, (std::vector<QString>{"WO-1", "WO-2"})) << "the seat closes after its sheet is gone";
}
