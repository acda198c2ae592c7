// A table on the till: two rounds sent to the kitchen, which cooks them, then one bill for the seat.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/navigation.h"
#include "steps/kitchen_board.h"
#include "steps/owner_cloud.h"

#include "features/cashier/panel/object_names.h"
#include "features/cashier/tables/object_names.h"
#include "features/kitchen/object_names.h"

#include <QElapsedTimer>

#include <algorithm>

namespace e2e {

namespace cashier = features::cashier::names;
namespace kitchen = features::kitchen::names;

namespace {

// The table number serves both the selector's object name and the tableNumber match in the cloud;
// kTableTitle must name the same table, or the ticket counts below would look at another one.
constexpr int kTable = 1;
constexpr int kSeat = 2;
const QString kTableTitle = QStringLiteral("TABLE 01");

// Counts controls by object name prefix at this moment, without waiting; callers poll it and
// compare two readings.
int kitchenLines(Device &display) {
    return display.shownStartingWith(kitchen::ticketLine).size();
}

// Adds the top match of the search to the cart and sends what is new to the kitchen; the kitchen
// display shows one more line.
void sendRound(DayRun &run, const QString &item, int line) {
    Device &till = run.till();
    Device &display = run.kitchen();
    // Read before anything is typed: a count taken after the send could already include the new
    // line, and the wait for a larger one would then run out.
    const int before = kitchenLines(display);
    till.type(QStringLiteral("cashier.search"), item);
    till.key(QStringLiteral("Return"), QStringLiteral("cashier.search"));
    // Waits for the cart row at this zero-based index, so the send is not tapped before the dish
    // is in the cart. The rounds of one seat stay in the cart, hence index 0 for the first and 1
    // for the second.
    till.waitFor(cashier::line(line));
    till.click(cashier::kSendKot);
    if (!waitUntil([&] { return kitchenLines(display) > before; }, Device::kWaitMs))
        throw DriverError(QStringLiteral("%1 did not reach the kitchen display").arg(item));
}

// Picks this seat's orders out of the whole collection. A document without a table or seat number
// reads as 0 and so matches neither constant.
QList<QVariantMap> seatOrders(const CloudDocuments &orders) {
    QList<QVariantMap> seat;
    for (const auto &doc : orders)
        if (doc.second.value(QStringLiteral("tableNumber")).toInt() == kTable &&
            doc.second.value(QStringLiteral("seatNumber")).toInt() == kSeat)
            seat.append(doc.second);
    return seat;
}

}  // namespace

// Leaves the till on the cashier tab with the parcel pill chosen and the table selector closed,
// which is the state the next sale starts from.
void diningRightAfterARestart(DayRun &run) {
    Device &till = run.till();
    // A clean stop and a quick start: the till's listeners (its bill mirror among them) follow the
    // cloud again, which the owner's void later shows on the till's dashboard.
    run.step(QStringLiteral("till: a clean stop, a quick start; Dining offers the two tables, not twelve"), [&] {
        till.stop();
        till.start();
        // The title shows that the restarted till has reached its dashboard; opening a tab earlier
        // would race the start.
        till.waitForText(QStringLiteral("dashboard.title"), QStringLiteral("Spice Route"));
        openTab(till, QStringLiteral("cashier"));
        till.click(QStringLiteral("cashier.pill.dining"));
        till.waitFor(cashier::selectorTable(1));
        till.waitFor(cashier::selectorTable(2));
        // isShown looks once and does not wait, so it means something only after tables 1 and 2
        // have appeared: before that, table 3 would be absent simply because the selector was not
        // drawn yet.
        if (till.isShown(cashier::selectorTable(3)))
            throw DriverError(QStringLiteral("the table selector offers table 3, which the restaurant does not have"));
        till.click(cashier::kTableSelectorCancel);
        till.waitGone(cashier::selectorTable(1));
        till.click(QStringLiteral("cashier.pill.parcel"));  // the next sale is a parcel
    });
}

// Needs an empty cart at the start, since the two rounds are awaited at cart rows 0 and 1. The
// second step needs the tickets of the first, and the third bills the rounds that the second left
// ready.
void diningTwoRounds(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: dining at table 1 seat 2, two rounds sent to the kitchen display"), [&] {
        openTab(till, QStringLiteral("cashier"));
        till.click(QStringLiteral("cashier.pill.dining"));
        till.click(cashier::selectorTable(kTable));
        till.click(cashier::selectorSeat(kSeat));
        // The seat selector must be gone before the search field is used, as the next call types
        // into the panel behind it.
        till.waitGone(cashier::kSeatSelector);
        sendRound(run, QStringLiteral("Chicken Biryani"), 0);
        sendRound(run, QStringLiteral("Water Bottle"), 1);
    });
    run.step(QStringLiteral("kitchen: starts and finishes both rounds of table 1"), [&] {
        Device &display = run.kitchen();
        // Both tickets have to be on the board before the buttons are pressed, or a round that
        // arrives late could miss its press and never become ready.
        if (!waitUntil([&] { return ticketsTitled(display, kTableTitle) == 2; }, Device::kWaitMs))
            throw DriverError(QStringLiteral("the kitchen display shows %1 tickets of table 1, not 2")
                                  .arg(ticketsTitled(display, kTableTitle)));
        // The order matters: a ticket is started first and marked ready after, and both rounds go
        // through one stage before the next.
        pressEveryTicket(display, kTableTitle, QStringLiteral("START COOKING"));
        pressEveryTicket(display, kTableTitle, QStringLiteral("MARK READY"));
        const auto ready = [](const QList<QVariantMap> &orders) {
            // The size is checked first because all_of is true for an empty list; without it, a
            // cloud with no orders for the seat would count as ready.
            return orders.size() == 2 && std::all_of(orders.begin(), orders.end(), [](const QVariantMap &o) {
                       return o.value(QStringLiteral("status")).toString() == QLatin1String("ready");
                   });
        };
        // The predicate ends the wait early, and the same test runs again on what came back, so a
        // wait that ends without both rounds ready becomes an error here. It also guarantees the
        // two entries that at(0) and at(1) read below.
        const QList<QVariantMap> orders = seatOrders(ownerDocumentsUntil(
            run, QStringLiteral("waiter_orders"), [&](const auto &docs) { return ready(seatOrders(docs)); }));
        if (!ready(orders)) throw DriverError(QStringLiteral("the cloud does not hold both rounds ready"));
        // The later round runs under the first round's number.
        const QString first = orders.at(0).value(QStringLiteral("orderNumber")).toString();
        const QString second = orders.at(1).value(QStringLiteral("orderNumber")).toString();
        // Two missing numbers would be equal to each other, so an empty first number is refused
        // before the two are compared.
        if (first.isEmpty() || first != second)
            throw DriverError(QStringLiteral("the two rounds carry the numbers \"%1\" and \"%2\"").arg(first, second));
    });
    run.step(QStringLiteral("till: the seat's bill by card prints; both rounds are billed in the cloud"), [&] {
        // 180 + 20 with 5 % GST: 210.
        till.click(cashier::paymentChip(QStringLiteral("Card")));
        till.click(cashier::kBillButton);
        // The confirmation must show the computed total before the save is tapped, so a wrong
        // price or tax stops the step before a bill is made.
        till.waitForText(QStringLiteral("confirmBill.total"), QStringLiteral("₹210"));
        // Jobs printed so far, the kitchen tickets among them, are skipped by this index; it is
        // read before the tap so that the receipt cannot fall below it.
        const qsizetype before = run.printer().jobs().size();
        // The receipt is the job that names both rounds' items (the kitchen tickets name one
        // each), whole once the paper is cut.
        const auto receiptPrinted = [&] {
            // The job list is fetched anew on each poll. While nothing new has been printed,
            // mid(before) is empty and any_of gives false, so the wait goes on.
            const QList<QByteArray> jobs = run.printer().jobs().mid(before);
            return std::any_of(jobs.begin(), jobs.end(), [](const QByteArray &job) {
                // The hex escape ends at V because V is not a hex digit. A letter from A to F in
                // that place would be read as part of the number.
                return job.contains("Chicken Biryani") && job.contains("Water Bottle") && job.contains("\x1dV");
            });
        };
        // Started just before the tap, so the figure includes the click itself and the polling
        // delay, not just the printing.
        QElapsedTimer tap;
        tap.start();
        till.click(QStringLiteral("confirmBill.printAndSave"));
        if (!waitUntil(receiptPrinted, Device::kWaitMs))
            throw DriverError(QStringLiteral("no printed bill names both rounds' items"));
        run.figure(QStringLiteral("dining bill: tap to printed bytes %1 ms").arg(tap.elapsed()));
        // With the first cart row gone the sale is closed on the till, and the cloud is asked
        // after that.
        till.waitGone(cashier::line(0));

        // Stops at the first bill of type Dining; bills of other order types already in the cloud
        // do not end the wait.
        const auto bills = ownerDocumentsUntil(run, QStringLiteral("bills"), [](const auto &docs) {
            for (const auto &d : docs)
                if (d.second.value(QStringLiteral("orderType")).toString() == QLatin1String("Dining")) return true;
            return false;
        });
        QString number;
        for (const auto &d : bills)
            if (d.second.value(QStringLiteral("orderType")).toString() == QLatin1String("Dining"))
                number = d.second.value(QStringLiteral("billNumber")).toString();
        // Covers both a wait that found no dining bill and a bill stored without a number; the
        // order check below compares against this number.
        if (number.isEmpty()) throw DriverError(QStringLiteral("the cloud holds no dining bill"));
        // Adds the bill to the day's shared record as label, number and total; the 210 is the
        // amount confirmed on the till above.
        run.day().bills.append({QStringLiteral("dining"), number, 210});

        const auto billed = [&](const QList<QVariantMap> &orders) {
            // Without this guard the loop would pass over an empty list and report the seat as
            // billed.
            if (orders.size() < 2) return false;
            // Each round must carry this very bill's number as well as the status, so a round
            // billed under some other number fails.
            for (const QVariantMap &o : orders)
                if (o.value(QStringLiteral("billNumber")).toString() != number ||
                    o.value(QStringLiteral("status")).toString() != QLatin1String("billed"))
                    return false;
            return true;
        };
        const QList<QVariantMap> orders = seatOrders(ownerDocumentsUntil(
            run, QStringLiteral("waiter_orders"), [&](const auto &docs) { return billed(seatOrders(docs)); }));
        if (!billed(orders)) {
            // Lists what the cloud held at the end of the wait, so the failure shows which round
            // lacks the status or the number.
            QStringList seen;
            for (const QVariantMap &o : orders)
                seen.append(QStringLiteral("%1 (%2, bill \"%3\")")
                                .arg(o.value(QStringLiteral("orderNumber")).toString(),
                                     o.value(QStringLiteral("status")).toString(),
                                     o.value(QStringLiteral("billNumber")).toString()));
            throw DriverError(QStringLiteral("the seat's kitchen orders are not both billed with %1: %2")
                                  .arg(number, seen.join(QStringLiteral(", "))));
        }
        // Billed, the rounds leave the kitchen's board.
        Device &display = run.kitchen();
        if (!waitUntil([&] { return ticketsTitled(display, kTableTitle) == 0; }, Device::kWaitMs))
            throw DriverError(QStringLiteral("the billed rounds of table 1 stay on the kitchen display"));
    });
}

}  // namespace e2e
