// A tablet killed mid-order: waiter 1 sends a round for table 2, puts another dish in the cart and
// the tablet dies (SIGKILL). Started again, the sent round is in the cloud and on the kitchen
// display once; the unsent cart lived in the tablet's memory only and is gone. The till then bills
// the round by card.
#include "steps/floor_day_steps.h"

#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/floor_day_plan.h"
#include "steps/floor_day_tablet.h"
#include "steps/floor_day_till.h"
#include "steps/kitchen_board.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"

#include "features/signin/object_names.h"
#include "features/waiter_tablet/object_names.h"

namespace e2e {

namespace tablet = features::waiter_tablet::names;

// The three steps run in order and depend on each other. The first leaves the kitchen's ticket
// count for table 2 in `tickets`, the second compares the display with it after the restart, and
// the third bills the round the first one sent. `tickets` is declared outside the steps so that it
// outlives the first lambda.
void floorDayTabletRestart(DayRun &run) {
    Device &waiter = run.device(QStringLiteral("waiter1"));
    Device &display = run.kitchen();
    int tickets = 0;

    run.step(QStringLiteral("waiter 1 sends a round for table 2, adds another dish to the cart and the tablet is killed"),
             [&] {
                 openSeatForDining(waiter, kFloorTable2, kFloorKillSeat);
                 addOnTablet(waiter, kFloorSentBeforeKill);
                 waiter.click(tablet::kOrderCartView);
                 waiter.waitFor(tablet::kCartReview);
                 // Other rounds may already have put TABLE 02 tickets on the display, so the count
                 // is taken before the confirming tap; only a rise above it shows that this round
                 // arrived.
                 const int before = ticketsTitled(display, kFloorTitle2);
                 waiter.click(tablet::kCartReviewConfirm);
                 waiter.waitFor(tablet::kOrderSuccess);
                 if (!waitUntil([&] { return ticketsTitled(display, kFloorTitle2) > before; }, Device::kWaitMs))
                     throw DriverError(QStringLiteral("the round sent before the kill reached no kitchen display"));
                 // Read again once the round is there: this is the figure the restart must leave
                 // unchanged.
                 tickets = ticketsTitled(display, kFloorTitle2);
                 waiter.click(tablet::kOrderSuccessAddMore);
                 waiter.waitFor(tablet::kOrderTaking);
                 addOnTablet(waiter, kFloorUnsent);
                 // The kill has to find a dish in the cart, or its absence afterwards would prove
                 // nothing. "1 ITEM" also shows that the sent dish left the cart: with both still
                 // in it there would be two.
                 waiter.waitForText(tablet::kOrderCartText, QStringLiteral("1 ITEM"));
                 waiter.kill();
             });

    run.step(QStringLiteral("the tablet starts again: the sent round is intact, once; the unsent cart is gone"), [&] {
        waiter.start();
        // The tablet may come back signed in or at the staff sign-in. Waiting for either one first
        // lets the next check choose on a settled screen instead of on a start still under way.
        if (!waitUntil([&] { return waiter.isShown(tablet::kWaiterShell) || waiter.isShown(features::signin::names::kLoginSubmit); },
                       Device::kWaitMs))
            throw DriverError(QStringLiteral("the restarted tablet shows neither the floor nor the staff sign-in"));
        if (!waiter.isShown(tablet::kWaiterShell))
            signInStaff(waiter, QStringLiteral("waiter"), kWaiter, tablet::kWaiterShell);
        waiter.waitFor(tablet::tableCard(kFloorTable2));
        // Read only once table 2's card is up, so when the tablet asked for a sign-in, the time
        // for that is part of the figure.
        run.figure(QStringLiteral("waiter 1's tablet: start after the kill to its floor %1 ms").arg(waiter.msSinceStart()));
        if (waiter.text(tablet::tableCard(kFloorTable2)).contains(QLatin1String("AVAILABLE")))
            throw DriverError(QStringLiteral("the restarted tablet shows table 2 free though a round was sent"));

        // The round must be stored as one order with one line, the dish sent before the kill. With
        // no order at all, value(0) yields an empty map and so an empty item list, and the size
        // checks fail before items.first() is reached.
        const QList<QVariantMap> sent =
            seatOrders(ownerCloud(run).documents(QStringLiteral("waiter_orders")), kFloorTable2, kFloorKillSeat);
        const QVariantList items = sent.value(0).value(QStringLiteral("items")).toList();
        if (sent.size() != 1 || items.size() != 1 ||
            items.first().toMap().value(QStringLiteral("name")).toString() != kFloorSentBeforeKill)
            throw DriverError(QStringLiteral("the cloud holds %1 rounds for table 2 seat %2, not the one sent before the kill")
                                  .arg(sent.size())
                                  .arg(kFloorKillSeat));
        // A round sent again by the restarted tablet would need a moment to reach the display. The
        // comparison is for equality, so a lost ticket fails as well as a doubled one.
        pump(1'000);
        if (ticketsTitled(display, kFloorTitle2) != tickets)
            throw DriverError(QStringLiteral("the kitchen display shows %1 tickets of table 2 after the restart, not %2")
                                  .arg(ticketsTitled(display, kFloorTitle2))
                                  .arg(tickets));
        // The cart is the tablet's memory: the restarted tablet offers the seat with nothing to send.
        waiter.click(tablet::tableSeat(kFloorTable2, kFloorKillSeat));
        // The cart check below is about something absent, so it only counts once this seat's order
        // screen is really open.
        waiter.waitForText(tablet::kOrderSubtitle, QStringLiteral("SEAT %1").arg(kFloorKillSeat));
        // Gives a restored cart time to appear; checked at once, a late one would be missed.
        pump(500);
        if (waiter.isShown(tablet::kOrderCartView))
            throw DriverError(QStringLiteral("the restarted tablet still offers a cart: %1")
                                  .arg(waiter.text(tablet::kOrderCartText)));
        // The tablet is left on its floor, where the next step for this waiter can start.
        backToTheFloor(waiter);
    });

    run.step(QStringLiteral("till bills the round sent before the kill by card"), [&] {
        Device &till = run.till();
        openTab(till, QStringLiteral("cashier"));
        // One line, as only the dish sent before the kill was ever ordered for this seat in this
        // round.
        tillOpensSeat(till, kFloorTable2, kFloorKillSeat, 1);
        const QString number = tillBillsOpenSeatByCard(run, till, kFloorTable2, kFloorKillSeat, {kFloorSentBeforeKill},
                                                       kFloorKillTotal, QStringLiteral("the restarted tablet's round"));
        // Keeps the bill with its number and total, 20 plus 5 % = 21, in the day's list of bills.
        run.day().bills.append({QStringLiteral("the round sent before the tablet's kill"), number, kFloorKillTotal});
    });
}

}  // namespace e2e
