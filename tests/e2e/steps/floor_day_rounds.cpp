// The floor's busy hour: waiter 1 on the tablet, which has no microphone, orders a size with a
// note and a parcel for seat A of table 1; waiter 2 on the phone orders a lassi with a voice note for seat A of table 2 and a
// biryani for seat B. Each round reaches the kitchen display and the till within a second.
#include "steps/floor_day_steps.h"

#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/floor_day_plan.h"
#include "steps/floor_day_tablet.h"
#include "steps/kitchen_board.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"

#include "features/waiter_tablet/object_names.h"

#include <QElapsedTimer>

#include <algorithm>

namespace e2e {

namespace tablet = features::waiter_tablet::names;

namespace {

// Sends the open cart review; the kitchen display's tickets of `title` and the till's kitchen
// pill show it within a second.
void confirmAndFollow(DayRun &run, Device &waiter, const QString &title, const QString &what) {
    Device &display = run.kitchen();
    Device &till = run.till();
    // The tap goes in as a function because the helper must read both counts and start its clock
    // before it happens.
    tapReachesKitchenAndTill(
        run, [&] { waiter.click(tablet::kCartReviewConfirm); }, [&] { return ticketsTitled(display, title); },
        [&] { return tillKitchenCount(till); }, what);
    // Waited for after the timing, so the tablet's own screen change adds nothing to the measured
    // times. Callers can then tap a button of the order-sent screen straight away.
    waiter.waitFor(tablet::kOrderSuccess);
}

// Compares the whole dish name. An order without an "items" field gives an empty list and so
// false.
bool hasLine(const QVariantMap &order, const QString &name) {
    const QVariantList items = order.value(QStringLiteral("items")).toList();
    return std::any_of(items.begin(), items.end(),
                       [&](const QVariant &i) { return i.toMap().value(QStringLiteral("name")).toString() == name; });
}

}  // namespace

// The steps build on each other: the printers are connected and the till is put on its cashier
// screen, then each waiter sends two rounds, and the last step looks for those four in the cloud.
// Seats A and B must be unused before, since the cloud check counts the orders per seat exactly.
void floorDayRounds(DayRun &run) {
    Device &first = run.device(QStringLiteral("waiter1"));
    Device &second = run.device(QStringLiteral("waiter2"));

    run.step(QStringLiteral("both waiters connect the loopback printer from the profile sheet"), [&] {
        for (Device *waiter : {&first, &second}) {
            // The profile sheet is opened from the floor, so a waiter still on an order screen
            // goes back there first.
            if (!waiter->isShown(tablet::kWaiterShell)) backToTheFloor(*waiter);
            connectTabletPrinter(*waiter, run.printer());
        }
        // The till's kitchen pill is read on this screen. Were the pill not shown,
        // tillKitchenCount would give 0 and the rounds would never seem to reach the till.
        openTab(run.till(), QStringLiteral("cashier"));
    });

    run.step(QStringLiteral("waiter 1: no microphone for a voice note; Chicken 65 Full with a note for a seat of table 1, then a parcel line for Anil"),
             [&] {
                 openSeatForDining(first, kFloorTable1, kFloorSeatA);
                 // Row 1 of the size picker is "Full"; the cloud check later expects that size on
                 // the order.
                 addOnTablet(first, kFloorSized.dish, kFloorSized.sizeRow);
                 // This tablet has no microphone: the voice tab says so, stays idle, and the order goes on.
                 first.click(tablet::kOrderTabVoice);
                 first.waitForText(tablet::kVoiceFlash, QStringLiteral("Could not start recording. Check mic permission."));
                 first.waitForText(tablet::kVoiceStatus, QStringLiteral("Tap mic to record"));
                 // Leaves the voice tab, so that the order continues from the menu with the dish
                 // still in the cart.
                 first.click(tablet::kOrderTabMenu);
                 first.click(tablet::kOrderCartView);
                 first.waitFor(tablet::kCartReview);
                 // The sized dish is the only line of this cart, so its index is 0.
                 noteOnReviewLine(first, 0, kFloorNote);
                 confirmAndFollow(run, first, kFloorTitle1, QStringLiteral("waiter 1's sized dish with a note"));

                 // Adding more keeps the same table and seat. The parcel therefore becomes a
                 // second order of table 1 seat A, which is why the cloud check expects two there.
                 first.click(tablet::kOrderSuccessAddMore);
                 first.waitFor(tablet::kOrderTaking);
                 // The parcel is named before its dish is added, so the round goes out as an order
                 // of type Parcel with Anil as the customer.
                 startParcel(first, kFloorParcelName);
                 addOnTablet(first, kFloorParcelDish);
                 first.click(tablet::kOrderCartView);
                 first.waitFor(tablet::kCartReview);
                 confirmAndFollow(run, first, kFloorTitle1, QStringLiteral("waiter 1's parcel line"));
                 backToTheFloor(first);
             });

    run.step(QStringLiteral("waiter 2 on the phone: a lassi with a voice note for table 2 through SEND TO KITCHEN, "
                            "a biryani for another seat; the kitchen's ticket shows the note's chip"),
             [&] {
                 Device &display = run.kitchen();
                 openSeatForDining(second, kFloorTable2, kFloorSeatA);
                 addOnTablet(second, kFloorVoiceDish);
                 recordVoiceNoteAndReview(second);
                 // Taken before the round is sent, so chips of earlier tickets are not mistaken
                 // for this one.
                 const int chips = voiceChips(display);
                 // Started before confirmAndFollow, which taps and then waits for the kitchen, the
                 // till and the order-sent screen. The chip is looked for after those waits, so
                 // `chipMs` includes them; unlike the ticket itself, the chip has no one-second
                 // limit, only the general wait.
                 QElapsedTimer tap;
                 tap.start();
                 confirmAndFollow(run, second, kFloorTitle2, QStringLiteral("waiter 2's round with a voice note"));
                 const qint64 chipMs = reachedAfter(tap, [&] { return voiceChips(display) > chips; },
                                                    QStringLiteral("the kitchen's ticket shows no voice note chip"));
                 run.figure(QStringLiteral("waiter 2's voice note: tap to its chip on the kitchen display %1 ms").arg(chipMs));

                 backToTheFloor(second);
                 // A seat of its own gives the biryani an order separate from the lassi, with its
                 // own table and seat number in the cloud.
                 openSeatForDining(second, kFloorTable2, kFloorSeatB);
                 addOnTablet(second, kFloorMovedDish);
                 second.click(tablet::kOrderCartView);
                 second.waitFor(tablet::kCartReview);
                 confirmAndFollow(run, second, kFloorTitle2, QStringLiteral("waiter 2's second seat"));
                 backToTheFloor(second);
             });

    run.step(QStringLiteral("the cloud holds the four rounds as the waiters sent them"), [&] {
        // Used twice: as the condition to wait for and then on the documents that come back, which
        // tells a complete set from a wait that ended without one.
        const auto holds = [](const CloudDocuments &docs) {
            // `seat2` holds the orders of table 1 seat A, `voiced` those of table 2 seat A and
            // `seat3` those of table 2 seat B.
            const QList<QVariantMap> seat2 = seatOrders(docs, kFloorTable1, kFloorSeatA);
            const QList<QVariantMap> voiced = seatOrders(docs, kFloorTable2, kFloorSeatA);
            const QList<QVariantMap> seat3 = seatOrders(docs, kFloorTable2, kFloorSeatB);
            // 2 + 1 + 1 makes the four rounds. The check also guards the first() and last() calls
            // below, which need lists that are not empty.
            if (seat2.size() != 2 || voiced.size() != 1 || seat3.size() != 1) return false;
            // seatOrders sorts by id, and the check takes the first order as the sized dish and
            // the last as the parcel. value(0) gives an empty map for an order without items,
            // which then fails the comparison.
            const QVariantMap sized = seat2.first().value(QStringLiteral("items")).toList().value(0).toMap();
            return sized.value(QStringLiteral("variationName")).toString() == kFloorSized.size &&
                   sized.value(QStringLiteral("note")).toString() == kFloorNote &&
                   seat2.first().value(QStringLiteral("voiceRecordingUrl")).toString().isEmpty() &&
                   seat2.last().value(QStringLiteral("orderType")).toString() == QLatin1String("Parcel") &&
                   seat2.last().value(QStringLiteral("customerName")).toString() == kFloorParcelName &&
                   hasLine(seat2.last(), kFloorParcelDish) && hasLine(voiced.first(), kFloorVoiceDish) &&
                   voiced.first().value(QStringLiteral("voiceRecordingUrl")).toString().startsWith(QLatin1String("http")) &&
                   hasLine(seat3.first(), kFloorMovedDish);
        };
        // The second call of `holds` decides: documents that still do not match after the wait end
        // the step with an error.
        if (!holds(ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), holds)))
            throw DriverError(QStringLiteral("the cloud does not hold the floor's four rounds as they were sent"));
    });
}

}  // namespace e2e
