// The second day's floor: two waiters on their own devices take Dining orders, the kitchen display
// and the till follow each round at once, the kitchen cooks them while the waiter watches, and the
// till bills each seat once.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/floor_day_tablet.h"
#include "steps/floor_day_till.h"
#include "steps/kitchen_board.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include "features/waiter_tablet/object_names.h"

#include <QElapsedTimer>

#include <algorithm>

namespace e2e {

namespace tablet = features::waiter_tablet::names;

namespace {

// A waiter's round: the table and seat tapped, the dishes found by the search, what the bill of
// the seat comes to with 5 % GST rounded up to the rupee.
struct Round {
    QString waiter;  // the device
    const StaffMember *member;
    int table;
    int seat;
    QStringList dishes;
    QString subtotal;  // as the cart review shows it
    // What the till's final bill comes to, tax and rounding included. For waiter1 it also covers
    // the later round, which dishes and subtotal leave out.
    double total;
    QString kitchenTitle;
};

// Waiter 1's later round for table 1, sent while the server is down.
const QString kLaterRound = QStringLiteral("Water Bottle");

// Shared by the steps below, so a change here moves what is ordered, cooked and billed together.
// The first entry must stay the one that gets kLaterRound: aRoundWhileTheServerIsDown and
// tillBillsTheFloor take it with rounds().first(), and its total already counts that water.
const QList<Round> &rounds() {
    // 140 + 50 = 190 and a later round's water 20, with 5 % GST 220.50 → 221; 180 → 189.
    static const QList<Round> all{
        {QStringLiteral("waiter1"), &kWaiter, 1, 1, {QStringLiteral("Veg Biryani"), QStringLiteral("Lassi")},
         QStringLiteral("₹190"), 221, QStringLiteral("TABLE 01")},
        {QStringLiteral("waiter2"), &kWaiter2, 2, 1, {QStringLiteral("Chicken Biryani")}, QStringLiteral("₹180"), 189,
         QStringLiteral("TABLE 02")},
    };
    return all;
}


}  // namespace

// Has to run before the other floor steps, because they fetch the devices by the names registered
// here, the same names that rounds() holds. Only kWaiter2 and the riders are added; kWaiter has to
// be on the staff already for the first sign-in to work.
void floorStaffJoin(DayRun &run) {
    run.step(QStringLiteral("owner adds a second waiter and two riders; both waiters sign in on their devices"), [&] {
        Device &owner = run.owner();
        openSettingsPage(owner, QStringLiteral("/settings/staff"));
        addStaff(owner, kWaiter2, StaffRoleChip::waiter);
        addStaff(owner, kRider1, StaffRoleChip::delivery);
        addStaff(owner, kRider2, StaffRoleChip::delivery);
        // A tablet at 1280x800 and a phone at 393x851.
        Device &first = run.addDevice(QStringLiteral("waiter1"), {QStringLiteral("--form"), QStringLiteral("mobile")},
                                      QSize(1280, 800));
        Device &second = run.addDevice(QStringLiteral("waiter2"), {QStringLiteral("--form"), QStringLiteral("mobile")},
                                       QSize(393, 851));
        signInStaff(first, QStringLiteral("waiter"), kWaiter, tablet::kWaiterShell);
        signInStaff(second, QStringLiteral("waiter"), kWaiter2, tablet::kWaiterShell);
        // Each device must show both tables before the step ends, so that the later seat taps do
        // not race the loading of the floor.
        for (Device *d : {&first, &second}) {
            d->waitFor(tablet::tableCard(1));
            d->waitFor(tablet::tableCard(2));
        }
    });
}

// Sends the rounds one after the other, so each change on the kitchen display and the till belongs
// to one tap. Leaves both devices on the order success screen, where the next steps pick up.
void waitersSendRounds(DayRun &run) {
    run.step(QStringLiteral("each waiter sends a Dining round for another table; the kitchen display and the till "
                            "show it at once"),
             [&] {
                 Device &till = run.till();
                 Device &display = run.kitchen();
                 openTab(till, QStringLiteral("cashier"));
                 for (const Round &round : rounds()) {
                     Device &waiter = run.device(round.waiter);
                     waiter.click(tablet::tableSeat(round.table, round.seat));
                     waiter.waitFor(tablet::kOrderTaking);
                     for (const QString &dish : round.dishes) addOnTablet(waiter, dish);
                     waiter.click(tablet::kOrderCartView);
                     // The review shows the amount before tax, 190 for waiter1 rather than 221, so
                     // a missing or doubled dish is caught before the round is sent.
                     waiter.waitForText(tablet::kCartReviewTotal, round.subtotal);
                     tapReachesKitchenAndTill(
                         run, [&] { waiter.click(tablet::kCartReviewConfirm); },
                         [&] { return ticketsTitled(display, round.kitchenTitle); }, [&] { return tillKitchenCount(till); },
                         QStringLiteral("%1's round").arg(round.waiter));
                     waiter.waitFor(tablet::kOrderSuccess);
                 }
             });
}

// Continues from waiter 1's success screen. Checks in turn that no ticket appears while the server
// is down, that exactly one appears after it is back, and that the cloud holds the round once. The
// till's bill for table 1 relies on this round having arrived.
void aRoundWhileTheServerIsDown(DayRun &run) {
    run.step(QStringLiteral("the server stops while waiter 1 sends a later round for table 1; it reaches the kitchen "
                            "display once the server is back, once"),
             [&] {
                 const Round &round = rounds().first();
                 Device &waiter = run.device(round.waiter);
                 Device &display = run.kitchen();
                 // The first round's ticket has the same title, so the checks below compare with
                 // this count: from 1 it must stay 1 while the server is down and then become 2.
                 const int tickets = ticketsTitled(display, round.kitchenTitle);
                 waiter.click(tablet::kOrderSuccessAddMore);
                 waiter.waitFor(tablet::kOrderTaking);
                 // Stopped only once the order screen is open, so choosing the dish, reviewing and
                 // confirming all happen without the server.
                 run.cloud().stop();
                 addOnTablet(waiter, kLaterRound);
                 waiter.click(tablet::kOrderCartView);
                 // Only the new round is in the cart: 20, not 190 + 20 = 210.
                 waiter.waitForText(tablet::kCartReviewTotal, QStringLiteral("₹20"));
                 waiter.click(tablet::kCartReviewConfirm);
                 // The waiter is told where the round stands; nothing reaches the kitchen meanwhile.
                 pump(2'000);
                 if (ticketsTitled(display, round.kitchenTitle) != tickets)
                     throw DriverError(QStringLiteral("a round reached the kitchen display with the server down"));
                 QElapsedTimer back;
                 back.start();
                 run.cloud().start();
                 if (!waitUntil([&] { return ticketsTitled(display, round.kitchenTitle) > tickets; }, 60'000))
                     throw DriverError(QStringLiteral("the round sent while the server was down never reached the kitchen"));
                 run.figure(QStringLiteral("the round sent while the server was down: server start to the kitchen "
                                           "display %1 ms")
                                .arg(back.elapsed()));
                 // The wait above ends at the first new ticket; three more seconds give a repeated
                 // delivery time to show up before the exact count.
                 pump(3'000);
                 if (ticketsTitled(display, round.kitchenTitle) != tickets + 1)
                     throw DriverError(QStringLiteral("the round sent while the server was down shows %1 times")
                                           .arg(ticketsTitled(display, round.kitchenTitle) - tickets));
                 // Counts matching item rows across all orders found for the seat, since a resent
                 // round could be stored as a second order. The comparison adds 1 or 0; quantities
                 // are not looked at.
                 int stored = 0;
                 for (const QVariantMap &order :
                      seatOrders(ownerCloud(run).documents(QStringLiteral("waiter_orders")), round.table, round.seat))
                     for (const QVariant &item : order.value(QStringLiteral("items")).toList())
                         stored += item.toMap().value(QStringLiteral("name")).toString() == kLaterRound;
                 if (stored != 1)
                     throw DriverError(QStringLiteral("the cloud holds the later round %1 times").arg(stored));
                 waiter.waitFor(tablet::kOrderSuccess);
             });
}

void kitchenCooksTheFloor(DayRun &run) {
    run.step(QStringLiteral("kitchen cooks both tables; the waiter's order screen follows to ready"), [&] {
        Device &display = run.kitchen();
        // Both tables are started before either is marked ready. Table 1 may have two tickets by
        // now, and pressEveryTicket takes them all.
        for (const Round &round : rounds()) pressEveryTicket(display, round.kitchenTitle, QStringLiteral("START COOKING"));
        for (const Round &round : rounds()) {
            Device &waiter = run.device(round.waiter);
            // Runs from before the first press, so a table with two tickets has both presses in
            // its figure.
            QElapsedTimer tap;
            tap.start();
            pressEveryTicket(display, round.kitchenTitle, QStringLiteral("MARK READY"));
            waiter.waitForText(tablet::kOrderSuccessProgress, QStringLiteral("Ready to Serve"));
            run.figure(QStringLiteral("%1: kitchen's MARK READY to the waiter's screen %2 ms")
                           .arg(round.waiter)
                           .arg(tap.elapsed()));
        }
    });
}

void tillBillsTheFloor(DayRun &run) {
    run.step(QStringLiteral("till bills each waiter's seat by card, once: its rounds are billed with that bill"), [&] {
        Device &till = run.till();
        openTab(till, QStringLiteral("cashier"));
        for (const Round &round : rounds()) {
            // The seat holds both of waiter 1's rounds by now: 2 dishes + 1 = 3 expected on the
            // till, while table 2 stays at 1.
            const QStringList dishes = round.table == rounds().first().table ? round.dishes + QStringList{kLaterRound}
                                                                               : round.dishes;
            tillOpensSeat(till, round.table, round.seat, int(dishes.size()));
            const QString number = tillBillsOpenSeatByCard(run, till, round.table, round.seat, dishes, round.total,
                                                           QStringLiteral("table %1 bill").arg(round.table));
            // checkLedger looks up the stored bill by this number and compares its total with the
            // one recorded here.
            run.day().bills.append({QStringLiteral("table %1 by a waiter").arg(round.table), number, round.total});
        }
    });
}

}  // namespace e2e
