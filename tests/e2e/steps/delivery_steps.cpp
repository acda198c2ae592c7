// The second day's road: a web order from the customer site reaches the till's desk, which
// accepts it (its kitchen ticket prints once); two riders claim it with the pickup PIN at once and
// one gets it; the rider picks it up, delivers it with the customer's code and collects cash; the
// order is billed once.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/customer_site_tool.h"
#include "steps/day_steps.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include "features/delivery/object_names.h"
#include "features/rider/object_names.h"
#include "features/signin/object_names.h"
#include "models/waiter_order.h"

#include <QElapsedTimer>

namespace e2e {

namespace desk = features::delivery::names;
namespace rider = features::rider::names;
namespace signin = features::signin::names;

namespace {

// The web order: two Veg Biryani at 140 (280, with 5 % GST 294), cash on delivery.
constexpr auto kWebItem = "Veg Biryani=140x2";
const QString kPickupPin = QStringLiteral("1234");
const QString kDeliveryCode = QStringLiteral("4321");
// The accept sheet, the cloud's bill and the day's record are all held to this amount, so it has
// to follow any change to kWebItem.
constexpr double kWebTotal = kRiderCash;

// What the steps share: the order's id as the site gave it, its number, the rider who got it.
struct Road {
    QString orderId;
    QString number;  // "0003", as the desk shows it without its "#"
    QString winner;  // the device of the rider who got it
};
// One object lives as long as the process. webOrderIsAccepted fills the id and the number,
// ridersRaceForTheOrder reads the id and fills the winner, and riderDelivers needs both the id and
// the winner, so the three steps must run in that order.
Road &road() {
    static Road r;
    return r;
}

// An empty command places an order. The code and PIN given here are the ones the riders type
// later, so both sides use the same constants.
QString placeWebOrder(DayRun &run) {
    return customerSite(run, QString(),
                        {QStringLiteral("--customer"), QStringLiteral("Asha"), QStringLiteral("--phone"),
                         QStringLiteral("9845012345"), QStringLiteral("--address"), QStringLiteral("12 Lake Road"),
                         QStringLiteral("--item"), QString::fromLatin1(kWebItem), QStringLiteral("--otp"), kDeliveryCode,
                         QStringLiteral("--pin"), kPickupPin});
}

// Watches the owner's view of the waiter orders until the shared order satisfies `holds`. It needs
// road().orderId to be set; the map stays empty if no document has that id.
QVariantMap webOrder(DayRun &run, const std::function<bool(const QVariantMap &)> &holds) {
    QVariantMap found;
    ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), [&](const CloudDocuments &docs) {
        for (const auto &doc : docs)
            if (doc.first == road().orderId) {
                // Stored before the test, so the result is the latest copy seen even if `holds`
                // refused it. A caller that depends on the condition checks the result again, as
                // riderDelivers does with the status.
                found = doc.second;
                return holds(found);
            }
        return false;
    });
    return found;
}

// The kitchen tickets printed since `from` for the order's number.
int ticketsFor(DayRun &run, qsizetype from, const QString &number) {
    int n = 0;
    // `from` is the job count taken before the order was placed, so tickets of earlier sales are
    // left out.
    const QList<QByteArray> jobs = run.printer().jobs().mid(from);
    // A job counts only if it has the kitchen heading, the two bytes 1D 56 and this order number.
    // Jobs are counted, not matches within a job.
    for (const QByteArray &job : jobs)
        if (job.contains("KITCHEN ORDER") && job.contains("\x1dV") && job.contains("Order#: " + number.toUtf8())) ++n;
    return n;
}

}  // namespace

// Places the order, accepts it on the till and checks the result in two places, the printer and
// the cloud. It leaves the order's id and number in road() for what follows.
void webOrderIsAccepted(DayRun &run) {
    run.step(QStringLiteral("a web order from the customer site reaches the till's desk; accepted in 15 minutes, its "
                            "kitchen ticket prints once"),
             [&] {
                 Device &till = run.till();
                 // Read before the order exists; taken any later, it could skip the very ticket
                 // being counted.
                 const qsizetype before = run.printer().jobs().size();
                 QElapsedTimer placed;
                 // The timing includes running the customer site tool, not just the trip from the
                 // cloud to the till.
                 placed.start();
                 road().orderId = placeWebOrder(run);
                 till.waitFor(desk::kAcceptSheet);
                 run.figure(QStringLiteral("web order: placed to the till's accept sheet %1 ms").arg(placed.elapsed()));
                 till.waitForText(desk::kAcceptValue, QStringLiteral("₹%1").arg(kWebTotal));
                 // Read after the total has appeared, while the sheet is still open. The "#" goes
                 // because tickets are matched on "Order#: " followed by the bare number, such as
                 // "0003".
                 road().number = till.text(desk::kAcceptNumber).remove(QLatin1Char('#'));
                 till.click(desk::acceptEta(15));
                 // The button must show the chosen time before it is tapped, or the order could be
                 // accepted without the 15 minutes.
                 till.waitForText(desk::kAcceptAccept, QStringLiteral("15 MIN"));
                 QElapsedTimer tap;
                 tap.start();
                 till.click(desk::kAcceptAccept);
                 till.waitGone(desk::kAcceptSheet);
                 // Waits for at least one ticket only; whether there is exactly one is settled by
                 // the recount after the pause.
                 if (!waitUntil([&] { return ticketsFor(run, before, road().number) > 0; }, Device::kWaitMs))
                     throw DriverError(QStringLiteral("the accepted web order #%1 printed no kitchen ticket").arg(road().number));
                 run.figure(QStringLiteral("web order: accept to its kitchen ticket %1 ms").arg(tap.elapsed()));
                 // Both fields must have left pendingAcceptance, so an order with just one of them
                 // moved on is not taken as accepted. A missing field reads as empty text and
                 // passes.
                 const QVariantMap order = webOrder(run, [](const QVariantMap &o) {
                     return o.value(QStringLiteral("status")).toString() != QLatin1String("pendingAcceptance") &&
                            o.value(QStringLiteral("deliveryStatus")).toString() != QLatin1String("pendingAcceptance");
                 });
                 if (order.isEmpty()) throw DriverError(QStringLiteral("the cloud holds no web order %1").arg(road().orderId));
                 // Every device that prints kitchen tickets heard the order: still one ticket.
                 pump(3'000);
                 // Counted afresh from the same starting point, so a ticket printed during the
                 // pause is included: a second one makes this 2 and fails the step.
                 const int tickets = ticketsFor(run, before, road().number);
                 if (tickets != 1)
                     throw DriverError(QStringLiteral("the web order #%1 printed %2 kitchen tickets").arg(road().number).arg(tickets));
             });
}

// Brings both phones to the same point, one digit short of a claim, then finishes both claims back
// to back. The outcome is checked on the phones and in the cloud, and the winner's device name is
// kept for the delivery.
void ridersRaceForTheOrder(DayRun &run) {
    run.step(QStringLiteral("two riders go online and claim the order with its pickup PIN at once; one gets it"), [&] {
        QList<Device *> riders;
        for (const auto &[name, member] :
             {std::pair{QStringLiteral("rider1"), &kRider1}, std::pair{QStringLiteral("rider2"), &kRider2}}) {
            Device &phone =
                run.addDevice(name, {QStringLiteral("--form"), QStringLiteral("mobile")}, QSize(393, 851));
            phone.click(QStringLiteral("login.tab.delivery"));
            phone.type(signin::kLoginMobile, member->mobile);
            phone.type(signin::kLoginPins, member->pin);
            phone.waitFor(rider::kShell);
            phone.click(rider::kOnlineSwitch);
            phone.waitForText(rider::kOnlineTitle, QStringLiteral("You're Online"));
            riders.append(&phone);
        }
        // Object names are built from the order's id, so a card of some other order cannot satisfy
        // the checks.
        const QString waiting = rider::waitingCard(road().orderId);
        for (Device *phone : riders) {
            phone->waitFor(waiting);
            phone->click(rider::kCardClaim);
            // Typing "123" on both phones first leaves a single key each, "4", for the next loop.
            // Typing the whole PIN phone by phone would let the first claim finish before the
            // second began.
            phone->type(rider::kPickupPinField, kPickupPin.left(3));
        }
        // The last digit sends the claim: both are on their way together.
        for (Device *phone : riders) phone->type(rider::kPickupPinField, kPickupPin.right(1));
        const QString mine = rider::deliveryCard(road().orderId);
        QList<Device *> holders;
        // Each call empties and refills `holders`, so the list is always that of the latest call.
        // The error text and the winner below rely on the call in the size check.
        const auto holding = [&] {
            holders.clear();
            for (Device *phone : riders)
                if (phone->isShown(mine)) holders.append(phone);
            return holders;
        };
        // The result is not needed: if nobody gets the order in time, the size check below reports
        // 0 riders.
        waitUntil([&] { return !holding().isEmpty(); }, Device::kWaitMs);
        pump(2'000);  // a second winner would show by now
        if (holding().size() != 1)
            throw DriverError(QStringLiteral("%1 riders hold the web order").arg(holders.size()));
        // The name is kept rather than the pointer; riderDelivers looks the device up again
        // through the run.
        road().winner = holders.first()->name();
        // A card on a phone shows only that phone's view, so the cloud's order must name a rider
        // as well.
        const QString winnerId = webOrder(run, [](const QVariantMap &o) {
                                     return !o.value(QStringLiteral("assignedDeliveryBoyId")).toString().isEmpty();
                                 }).value(QStringLiteral("assignedDeliveryBoyId")).toString();
        if (winnerId.isEmpty()) throw DriverError(QStringLiteral("the cloud's web order has no rider"));
        // The other phone must have dropped its waiting card by now, or its rider could still try
        // to claim an order that is taken.
        for (Device *phone : riders)
            if (phone != holders.first() && phone->isShown(waiting))
                throw DriverError(QStringLiteral("%1 still offers the claimed order").arg(phone->name()));
    });
}

// Takes the winner's phone through pickup, code and cash, with the server stopped only for the
// last part. Then it checks that the marks reached the cloud and that they led to a single bill,
// which it adds to the day's record.
void riderDelivers(DayRun &run) {
    run.step(QStringLiteral("the rider picks up and gives the customer's code, which the server checks, then with "
                            "the server away collects cash; the marks land in order once it is back and the order is "
                            "billed once"),
             [&] {
                 Device &phone = run.device(road().winner);
                 // The order's alert shows first on the phone that got it.
                 waitUntil([&] { return phone.isShown(rider::kAlertYes) || phone.isShown(rider::kCardOpen); },
                           Device::kWaitMs);
                 // Either control may be the one on screen, so the choice is made at the moment of
                 // the tap. If neither came in time, the tap goes to the card.
                 phone.click(phone.isShown(rider::kAlertYes) ? rider::kAlertYes : rider::kCardOpen);
                 phone.waitFor(rider::kOrder);
                 QElapsedTimer swipe;
                 swipe.start();
                 phone.swipe(rider::kOrderSwipe, 340);
                 // Used purely as a wait, with the returned order dropped. The key alone is not
                 // enough, since pickedUpAt may be present and null.
                 webOrder(run, [](const QVariantMap &o) { return o.contains(QStringLiteral("pickedUpAt")) &&
                                                                 !o.value(QStringLiteral("pickedUpAt")).isNull(); });
                 run.figure(QStringLiteral("rider: swipe to picked up in the cloud %1 ms").arg(swipe.elapsed()));
                 // The customer's code is the server's to check; at the door the phone then loses the
                 // cloud (here the server goes), and the cash and the delivered mark are made while it is away.
                 for (int swipes = 0; swipes < 4 && !phone.isShown(rider::kOtp); ++swipes) {
                     phone.swipe(rider::kOrderSwipe, 340);
                     // Gives the sheet up to 1.5 seconds before another swipe. The loop tests for
                     // the sheet first, so it does not swipe again once it is open, and it stops
                     // after four swipes, about 6 seconds of waiting.
                     waitUntil([&] { return phone.isShown(rider::kOtp); }, 1'500);
                 }
                 phone.waitFor(rider::kOtpBoxes);
                 phone.type(rider::kOtpBoxes, kDeliveryCode);
                 // The fourth digit sends the code itself; VERIFY is tapped only while it waits for a
                 // tap, not while it spins for the server's answer (after which the sheet goes).
                 const auto waitsForATap = [&] {
                     // The control may be absent, which counts as not waiting. An empty text
                     // stands for the spinning state, so a visible and enabled button without text
                     // is not tapped either.
                     const std::optional<Control> verify = phone.control(rider::kOtpVerify);
                     return verify && verify->visible && verify->enabled && !verify->text.isEmpty();
                 };
                 // Ends on whichever comes first: the code went through by itself, or the button
                 // needs a tap.
                 waitUntil([&] { return phone.isShown(rider::kCollectCash) || waitsForATap(); }, Device::kWaitMs);
                 // The screen is read again because the answer may have arrived since the wait
                 // ended.
                 if (!phone.isShown(rider::kCollectCash) && waitsForATap()) {
                     try {
                         phone.click(rider::kOtpVerify);
                     } catch (const DriverError &) {
                         // A failed tap is forgiven only when the cash control is already showing;
                         // any other failure goes on to the caller.
                         if (!phone.isShown(rider::kCollectCash)) throw;  // the answer came as it was tapped
                     }
                 }
                 phone.waitFor(rider::kCollectCash);
                 // Stopped only after the cash control has appeared, because that shows the code
                 // was checked. Stopping sooner would leave the code without an answer.
                 run.cloud().stop();
                 phone.click(rider::kCollectCash);
                 // With the server down, this banner can come only from what the phone itself
                 // holds, so the delivery is marked before the cloud knows of it.
                 phone.waitForText(rider::kOrderBanner, QStringLiteral("Delivered"));
                 QElapsedTimer back;
                 // Started before the server, so the figure covers the server's own start as well
                 // as the phone's reconnecting and sending.
                 back.start();
                 run.cloud().start();
                 const QVariantMap order = webOrder(run, [](const QVariantMap &o) {
                     return o.value(QStringLiteral("status")).toString() == QLatin1String("delivered");
                 });
                 // Tested again because webOrder can hand back a copy that never reached
                 // "delivered"; the message then shows the status it stopped at.
                 if (order.value(QStringLiteral("status")).toString() != QLatin1String("delivered"))
                     throw DriverError(QStringLiteral("the rider's marks made while the server was away did not land: "
                                                      "the cloud's web order is %1")
                                           .arg(order.value(QStringLiteral("status")).toString()));
                 run.figure(QStringLiteral("rider: server start to the delivered mark in the cloud %1 ms").arg(back.elapsed()));
                 // In order: picked up before delivered, the cash with the delivery.
                 const WaiterOrder marks = WaiterOrder::fromMap(order);
                 // Both times are tested for presence before they are dereferenced, so the order
                 // of these conditions matters. Equal times pass, as only a delivery earlier than
                 // the pickup is wrong. If the message says yes for both marks, the fault is in
                 // their order or in the payment.
                 if (!marks.pickedUpAt || !marks.deliveredAt || marks.deliveredAt->isBefore(*marks.pickedUpAt) ||
                     marks.paymentMethod.value_or(QString()) != QLatin1String("Cash"))
                     throw DriverError(QStringLiteral("the rider's marks landed out of order: picked up %1, delivered %2, "
                                                      "paid by \"%3\"")
                                           .arg(marks.pickedUpAt ? QStringLiteral("yes") : QStringLiteral("no"),
                                                marks.deliveredAt ? QStringLiteral("yes") : QStringLiteral("no"),
                                                marks.paymentMethod.value_or(QString())));
                 // One bill across the owner's phone and the till, and it stays one.
                 const auto billsOfTheOrder = [&](const CloudDocuments &bills) {
                     // Bills are tied to the order by kitchenOrderId, not by amount or number.
                     // Cancelled ones are left out, so a voided bill beside a live one still
                     // counts as one.
                     QList<QVariantMap> found;
                     for (const auto &b : bills)
                         if (b.second.value(QStringLiteral("kitchenOrderId")).toString() == road().orderId &&
                             !b.second.value(QStringLiteral("isCancelled")).toBool())
                             found.append(b.second);
                     return found;
                 };
                 // Waits for the first bill only; a second one from another device could follow a
                 // little later.
                 ownerDocumentsUntil(run, QStringLiteral("bills"),
                                     [&](const CloudDocuments &bills) { return !billsOfTheOrder(bills).isEmpty(); });
                 pump(3'000);
                 // Read anew after the pause, since the documents seen by the wait above may
                 // predate a second bill.
                 const QList<QVariantMap> bills = billsOfTheOrder(ownerCloud(run).documents(QStringLiteral("bills")));
                 if (bills.size() != 1)
                     throw DriverError(QStringLiteral("the delivered web order has %1 bills").arg(bills.size()));
                 const QVariantMap &bill = bills.first();
                 // The total may differ by less than half a paisa, which allows for floating-point
                 // noise: with 294 expected, 293.996 passes and 293.99 fails.
                 if (std::abs(bill.value(QStringLiteral("total")).toDouble() - kWebTotal) >= 0.005 ||
                     bill.value(QStringLiteral("paymentMethod")).toString() != QLatin1String("Cash"))
                     throw DriverError(QStringLiteral("the web order's bill %1 is %2 by %3, not %4 by Cash")
                                           .arg(bill.value(QStringLiteral("billNumber")).toString())
                                           .arg(bill.value(QStringLiteral("total")).toDouble())
                                           .arg(bill.value(QStringLiteral("paymentMethod")).toString())
                                           .arg(kWebTotal));
                 // Recorded only after the checks above, with the expected total rather than the
                 // cloud's own figure, so later comparisons do not rest on the value being tested.
                 run.day().bills.append(
                     {QStringLiteral("web order delivered"), bill.value(QStringLiteral("billNumber")).toString(), kWebTotal});
             });
}

}  // namespace e2e
