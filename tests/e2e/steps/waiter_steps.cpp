// A waiter's tablet through one table: the waiter signs in by mobile and PIN, orders for seat 1
// (a size with a note), follows it through the kitchen on the order-sent screen, adds a parcel
// with a name and sees the floor follow the kitchen; with the cloud stopped the floor keeps its
// tables and a round for table 2 waits on the tablet, reaching the kitchen once the cloud is
// back, also when the tablet is killed and started again meanwhile; sends a round for seat 2 and moves that seat to table 2, prints the pre-bill on the loopback printer and sends seat 1 to pay at the
// counter, which the till bills; sends water with a voice note from the stand-in microphone,
// whose chip the kitchen's ticket shows; then logs out.
#include "steps/waiter_steps.h"

#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/floor_day_tablet.h"
#include "steps/kitchen_board.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"

#include "features/signin/object_names.h"
#include "features/waiter/object_names.h"
#include "features/waiter_tablet/object_names.h"

#include <QElapsedTimer>

#include <algorithm>

namespace e2e {

namespace signin = features::signin::names;
namespace tablet = features::waiter_tablet::names;
namespace shared = features::waiter::names;

namespace {

// Titles of the tickets on the kitchen display and on the till's board. The tablet's own controls
// address the same tables by number, as in tableCard(1), so a title here and the number used
// beside it have to stay a pair.
const QString kTable1 = QStringLiteral("TABLE 01");
const QString kTable2 = QStringLiteral("TABLE 02");
const QString kNote = QStringLiteral("No onion");
const QString kParcelName = QStringLiteral("Meera");
const QString kWater = QStringLiteral("Water Bottle");

// Searches the menu tab for `dish` and taps the top card's ADD; `size` picks a row of the size
// picker when the dish has sizes.
void addDish(Device &waiter, const QString &dish, int size = -1) {
    // The search may already be open, and then the control that opens it is not needed. Normally
    // it is closed, since this helper closes it again before it returns.
    if (!waiter.isShown(tablet::kOrderSearchField)) waiter.click(tablet::kOrderSearchOpen);
    // Selecting the whole field first makes the typed name replace an earlier search text instead
    // of being added to it.
    waiter.key(QStringLiteral("Ctrl+A"), tablet::kOrderSearchField);
    waiter.type(tablet::kOrderSearchField, dish);
    QString add;
    // The result of the wait is not needed: `add` is filled only when exactly one ADD button is
    // shown, so after a timeout it is still empty and the check below reports it. Two matches
    // count as none, so a dish whose name also finds another dish cannot be added through this
    // helper.
    waitUntil(
        [&] {
            const QList<Control> adds = waiter.shownStartingWith(QStringLiteral("orderMenu.add."));
            if (adds.size() != 1) return false;  // the search has narrowed the menu to the dish
            add = adds.first().name;
            return true;
        },
        Device::kWaitMs);
    if (add.isEmpty()) throw DriverError(QStringLiteral("the menu tab does not show %1 alone").arg(dish));
    waiter.click(add);
    // Row 0 is a real size, which is why -1 stands for a dish without sizes.
    if (size >= 0) {
        waiter.click(tablet::variationRow(size));
        waiter.waitGone(tablet::kVariationPicker);
    }
    // The button and the card of a dish share the end of their names: from orderMenu.add.d7 the
    // part d7 is cut out and handed to menuCard().
    const QString card = tablet::menuCard(add.mid(QStringLiteral("orderMenu.add.").size()));
    // The card tells when the cart has taken the dish. Closing the search before that would leave
    // callers to open a cart that may still be empty.
    waiter.waitForText(card, QStringLiteral("in cart"));
    waiter.click(tablet::kOrderBack);  // closes the search, not the screen
    // Callers go straight on to the cart or to a text of the order screen, so the search has to be
    // gone before they do.
    waiter.waitGone(tablet::kOrderSearchField);
}

// VIEW, then CONFIRM ORDER: the order-sent screen opens.
void confirmCart(Device &waiter) {
    // For rounds that need nothing done on the review. Steps that add a note or start a timer
    // there click through the same controls themselves.
    waiter.click(tablet::kOrderCartView);
    waiter.waitFor(tablet::kCartReview);
    waiter.click(tablet::kCartReviewConfirm);
    waiter.waitFor(tablet::kOrderSuccess);
}

}  // namespace

// Each call builds on the state the earlier ones left, so the order is fixed: the owner's account
// and restaurant come first, then the devices that join it. The waiter's steps later count on two
// free tables, a dish with sizes, a till with an open shift and a signed-in kitchen.
void restaurantOpensForTheWaiter(DayRun &run) {
    startDevices(run);
    ownerSignsIn(run);
    ownerOnboards(run);
    ownerSetsUpTheRestaurant(run);
    ownerAddsTwoTables(run);
    ownerGivesADishChoices(run);
    // The one value handed from call to call: the till cannot pair until the owner has made this
    // code.
    const QString code = ownerMakesPairingCode(run);
    tillPairs(run, code);
    tillAddsThePrinter(run);
    kitchenSignsIn(run);
    tillOpensTheShift(run);
}

// The steps form one continuous story and not separate cases: each starts from the screen, the
// orders and the ticket counts that the one before left. Table 1 seat 1 gets a dish and a parcel
// and is billed for both; table 2 gets queued rounds for seats 2 and 3, then the guests moved from
// table 1 on its seat 1. Leaving out or moving a step changes the numbers that later steps expect.
// A failed expectation throws DriverError, which ends the run.
void waiterServesATable(DayRun &run) {
    // The tablet starts signed out, on the staff sign-in.
    Device &waiter =
        run.addDevice(QStringLiteral("waiter"), {QStringLiteral("--form"), QStringLiteral("mobile")}, QSize(1280, 800));
    // Both have to be set up by restaurantOpensForTheWaiter() beforehand; only the waiter's tablet
    // is added here.
    Device &display = run.kitchen();
    Device &till = run.till();

    run.step(QStringLiteral("waiter signs in on the tablet by mobile and PIN and sees the floor"), [&] {
        waiter.waitFor(signin::kLoginSubmit);
        waiter.click(QStringLiteral("login.tab.waiter"));
        waiter.type(signin::kLoginMobile, kWaiter.mobile);
        // No submit is clicked after this: typing the PIN is enough to sign in, and the floor is
        // awaited next.
        waiter.type(signin::kLoginPins, kWaiter.pin);
        waiter.waitFor(tablet::kWaiterShell);
        // Both tables have to start free, because later steps read AVAILABLE as a table without
        // guests and its absence as a table in use.
        waiter.waitForText(tablet::tableCard(1), QStringLiteral("AVAILABLE"));
        waiter.waitForText(tablet::tableCard(2), QStringLiteral("AVAILABLE"));
        waiter.waitForText(tablet::kInfoBarName, kWaiter.name);
    });

    run.step(QStringLiteral("waiter adds the tablet's Wi-Fi printer in the profile sheet"), [&] {
        // The same loopback printer whose job list is searched for the pre-bill further down.
        connectTabletPrinter(waiter, run.printer());
    });

    run.step(QStringLiteral("till opens its kitchen orders board"), [&] {
        // The board stays open from here on, as later steps compare ticket counts on the till as
        // well as on the kitchen display.
        openTab(till, QStringLiteral("cashier"));
        till.click(QStringLiteral("cashier.pill.orders"));
        till.waitFor(QStringLiteral("kitchenLive.board"));
    });

    // Declared outside the step because the orders tab is later searched by the id that the cloud
    // stored for this order.
    QVariantMap firstRound;
    run.step(QStringLiteral("waiter: seat 1 of table 1, Chicken 65 Full with a note, CONFIRM ORDER; the kitchen "
                            "display and the till show it"),
             [&] {
                 waiter.click(tablet::tableSeat(1, 1));
                 waiter.waitForText(tablet::kOrderSubtitle, QStringLiteral("SEAT 1"));
                 addDish(waiter, kChoiceDish.name, kChoiceDish.variationRow);
                 waiter.waitForText(tablet::kOrderCartText, QStringLiteral("1 ITEM"));
                 waiter.click(tablet::kOrderCartView);
                 waiter.waitFor(tablet::kCartReview);
                 noteOnReviewLine(waiter, 0, kNote);
                 // Both counts are taken before the tap, and the waits ask for more than these, so
                 // tickets already on a board cannot be taken for the new one.
                 const int kitchenBefore = ticketsTitled(display, kTable1);
                 const int tillBefore = ticketsTitled(till, kTable1);
                 // One timer serves both waits, so both figures count from the tap. The till is
                 // looked at only after the kitchen has the ticket: a till that was ready at 300
                 // ms with the kitchen at 500 ms is still reported at 500 ms or later.
                 QElapsedTimer tap;
                 tap.start();
                 waiter.click(tablet::kCartReviewConfirm);
                 const qint64 kitchenMs =
                     reachedAfter(tap, [&] { return ticketsTitled(display, kTable1) > kitchenBefore; },
                                  QStringLiteral("the order did not reach the kitchen display"));
                 const qint64 tillMs = reachedAfter(tap, [&] { return ticketsTitled(till, kTable1) > tillBefore; },
                                                    QStringLiteral("the order did not reach the till's board"));
                 run.figure(QStringLiteral("waiter CONFIRM ORDER to the kitchen display %1 ms, to the till %2 ms")
                                .arg(kitchenMs)
                                .arg(tillMs));
                 waiter.waitFor(tablet::kOrderSuccess);

                 // An order without its number does not end the wait: the document has to be there
                 // and to carry a number, which the order-sent screen is compared with below.
                 const CloudDocuments docs = ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), [](const auto &d) {
                     const auto seat = seatOrders(d, 1, 1);
                     return seat.size() == 1 && !seat.first().value(QStringLiteral("orderNumber")).toString().isEmpty();
                 });
                 const QList<QVariantMap> seat = seatOrders(docs, 1, 1);
                 // The count is tested again on the returned documents, because first() may not be
                 // called on an empty list.
                 if (seat.size() != 1) throw DriverError(QStringLiteral("the cloud holds no numbered order of seat 1"));
                 firstRound = seat.first();
                 const QVariantList items = firstRound.value(QStringLiteral("items")).toList();
                 // The number of items is tested before the first item is read, and the chain
                 // stops at the first mismatch, so an order without items fails here without
                 // touching the list. The price is compared with that of the chosen size, so
                 // storing the dish with another price fails too.
                 if (firstRound.value(QStringLiteral("status")).toString() != QLatin1String("placed") ||
                     items.size() != 1 ||
                     items.first().toMap().value(QStringLiteral("variationName")).toString() != kChoiceDish.variation ||
                     items.first().toMap().value(QStringLiteral("note")).toString() != kNote ||
                     items.first().toMap().value(QStringLiteral("price")).toDouble() !=
                         kChoiceDish.variationPrice.toDouble() ||
                     firstRound.value(QStringLiteral("waiterName")).toString() != kWaiter.name)
                     throw DriverError(QStringLiteral("the stored order is not the one the waiter sent"));
                 const QString number = firstRound.value(QStringLiteral("orderNumber")).toString();
                 waiter.waitForText(tablet::kOrderSuccessOrderId, number);
             });

    run.step(QStringLiteral("kitchen cooks the order; the order-sent screen follows it to ready"), [&] {
        QElapsedTimer timer;
        // Started before the kitchen's button is pressed, so the figure includes the press itself.
        // It is restarted once the first stage is seen on the tablet, which keeps the cooking time
        // out of the second figure.
        timer.start();
        pressEveryTicket(display, kTable1, QStringLiteral("START COOKING"));
        waiter.waitForText(tablet::kOrderSuccessTitle, QStringLiteral("Cooking in Progress"));
        const qint64 cooking = timer.elapsed();
        timer.restart();
        pressEveryTicket(display, kTable1, QStringLiteral("MARK READY"));
        waiter.waitForText(tablet::kOrderSuccessTitle, QStringLiteral("Ready to Serve!"));
        run.figure(QStringLiteral("kitchen tap to the waiter's order-sent screen: cooking %1 ms, ready %2 ms")
                       .arg(cooking)
                       .arg(timer.elapsed()));
    });

    run.step(QStringLiteral("waiter marks it served from the orders tab"), [&] {
        backToTheFloor(waiter);
        waiter.waitForText(tablet::tableCard(1), QStringLiteral("FOOD READY"));
        // The whole text has to be 1 and not just contain it, as 11 would: exactly one order is
        // ready.
        waiter.waitFor(tablet::kHeaderBell, [](const Control &c) { return c.text == QLatin1String("1"); });
        waiter.click(tablet::kShellTabOrders);
        // The cards of the orders tab are named by the cloud's order id, so this reaches the first
        // round even with other orders listed.
        const QString id = firstRound.value(QStringLiteral("id")).toString();
        waiter.click(QStringLiteral("ordersTab.card.%1.markServed").arg(id));
        waiter.waitForText(QStringLiteral("ordersTab.card.%1.status").arg(id), QStringLiteral("SERVED"));
        waiter.click(tablet::kShellTabTables);
        // Marking one order has to show in two places: on its own card in the orders tab and,
        // here, on the table's card on the floor.
        waiter.waitForText(tablet::tableCard(1), QStringLiteral("SERVED"));
    });

    run.step(QStringLiteral("waiter: a parcel for Meera from seat 1; the floor turns COOKING, then FOOD READY"), [&] {
        waiter.click(tablet::tableSeat(1, 1));
        waiter.waitFor(tablet::kOrderTaking);
        startParcel(waiter, kParcelName);
        addDish(waiter, kWater);
        const int before = ticketsTitled(display, kTable1);
        confirmCart(waiter);
        if (!waitUntil([&] { return ticketsTitled(display, kTable1) > before; }, Device::kWaitMs))
            throw DriverError(QStringLiteral("the parcel did not reach the kitchen display"));
        const CloudDocuments docs = ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), [](const auto &d) {
            // Two, because the served first round stays stored under seat 1 beside the parcel.
            return seatOrders(d, 1, 1).size() == 2;
        });
        const QList<QVariantMap> seat = seatOrders(docs, 1, 1);
        if (seat.size() != 2) throw DriverError(QStringLiteral("the cloud holds no parcel for seat 1"));
        // Takes the parcel to be the last entry, which relies on seatOrders() giving the older
        // round first.
        const QVariantMap parcel = seat.last();
        // The empty parent is part of the check: the parcel has to be an order of its own and not
        // an addition to the seat's first round.
        if (parcel.value(QStringLiteral("orderType")).toString() != QLatin1String("Parcel") ||
            parcel.value(QStringLiteral("customerName")).toString() != kParcelName ||
            !parcel.value(QStringLiteral("parentOrderId")).toString().isEmpty())
            throw DriverError(QStringLiteral("the parcel is stored without its name or with a parent"));

        // Done before the timer starts, since this time the kitchen's stages are followed on the
        // floor's card and not on the order-sent screen.
        backToTheFloor(waiter);
        QElapsedTimer timer;
        timer.start();
        pressEveryTicket(display, kTable1, QStringLiteral("START COOKING"));
        waiter.waitForText(tablet::tableCard(1), QStringLiteral("COOKING"));
        const qint64 cooking = timer.elapsed();
        timer.restart();
        pressEveryTicket(display, kTable1, QStringLiteral("MARK READY"));
        waiter.waitForText(tablet::tableCard(1), QStringLiteral("FOOD READY"));
        // Still 1 and not 2: the first round has been served, so only the parcel is waiting to be
        // carried out.
        waiter.waitFor(tablet::kHeaderBell, [](const Control &c) { return c.text == QLatin1String("1"); });
        run.figure(QStringLiteral("kitchen tap to the waiter's floor: cooking %1 ms, ready %2 ms")
                       .arg(cooking)
                       .arg(timer.elapsed()));
    });

    run.step(QStringLiteral("the cloud stops while table 1 has guests: the floor keeps table 1, a round for table 2 "
                            "waits on the tablet without a number and reaches the kitchen once when the cloud is back"),
             [&] {
                 run.cloud().stop();
                 // The tablet has to have noticed the loss before anything is ordered; otherwise
                 // the round below might not be made as an offline one.
                 waiter.waitFor(tablet::kHeaderNotLive);
                 waiter.waitForText(tablet::tableCard(1), QStringLiteral("FOOD READY, last known"));
                 // The wait above only shows that the last known state is in the card's text; this
                 // makes sure that the card does not call the table free at the same time.
                 if (waiter.text(tablet::tableCard(1)).contains(QLatin1String("AVAILABLE")))
                     throw DriverError(QStringLiteral("table 1 turned free when the cloud stopped"));
                 openSeatForDining(waiter, 2, 2);
                 addDish(waiter, kWater);
                 waiter.click(tablet::kOrderCartView);
                 waiter.waitFor(tablet::kCartReview);
                 waiter.click(tablet::kCartReviewConfirm);
                 waiter.waitFor(tablet::kOrderSuccess);
                 waiter.waitForText(tablet::kOrderSuccessTitle, QStringLiteral("Saved on this tablet"));
                 // Compared as a whole text with the placeholder in place of the number, because a
                 // search for part of it would let a made-up number through.
                 if (waiter.text(tablet::kOrderSuccessOrderId) != QStringLiteral("ORDER ID: …"))
                     throw DriverError(QStringLiteral("the queued round shows a number the cloud never gave: %1")
                                           .arg(waiter.text(tablet::kOrderSuccessOrderId)));
                 // Table 2 has had no order so far, so this zero is the base for the exact counts
                 // of 1 and 2 that follow.
                 if (ticketsTitled(display, kTable2) != 0)
                     throw DriverError(QStringLiteral("the kitchen shows table 2 while the cloud is away"));

                 // Started before the cloud is, so the figure also holds the time the cloud takes
                 // to come up.
                 QElapsedTimer back;
                 back.start();
                 run.cloud().start();
                 // Asks for exactly one ticket, unlike the waits for more than before: a queued
                 // round that arrives twice must not pass.
                 const qint64 kitchenMs =
                     reachedAfter(back, [&] { return ticketsTitled(display, kTable2) == 1; },
                                  QStringLiteral("the queued round did not reach the kitchen display"));
                 // Nothing is tapped in between: the order-sent screen that said the round was
                 // saved has to change by itself once the round is through.
                 waiter.waitForText(tablet::kOrderSuccessTitle, QStringLiteral("Order Sent to Kitchen"));
                 const CloudDocuments docs = ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), [](const auto &d) {
                     const auto seat = seatOrders(d, 2, 2);
                     return seat.size() == 1 && !seat.first().value(QStringLiteral("orderNumber")).toString().isEmpty();
                 });
                 const QList<QVariantMap> seat = seatOrders(docs, 2, 2);
                 if (seat.size() != 1) throw DriverError(QStringLiteral("the cloud holds %1 rounds of table 2 seat 2").arg(seat.size()));
                 waiter.waitForText(tablet::kOrderSuccessOrderId,
                                    QStringLiteral("#") + seat.first().value(QStringLiteral("orderNumber")).toString());
                 // The devices keep running for a while before the second count. A repeated
                 // sending would arrive after the first ticket, and counting at once would miss
                 // it.
                 pump(2'000);
                 if (ticketsTitled(display, kTable2) != 1)
                     throw DriverError(QStringLiteral("the kitchen shows the queued round %1 times")
                                           .arg(ticketsTitled(display, kTable2)));
                 run.figure(QStringLiteral("cloud back to the tablet's queued round on the kitchen display %1 ms")
                                .arg(kitchenMs));
                 backToTheFloor(waiter);
                 // The live mark is awaited first, because "FOOD READY" is also the beginning of
                 // "FOOD READY, last known" and the card alone would not tell the two apart.
                 waiter.waitFor(tablet::kHeaderLive);
                 waiter.waitForText(tablet::tableCard(1), QStringLiteral("FOOD READY"));
                 if (waiter.text(tablet::tableCard(2)).contains(QLatin1String("AVAILABLE")))
                     throw DriverError(QStringLiteral("table 2 shows free with the round sent"));
             });

    run.step(QStringLiteral("the cloud stops again; a round for table 2 seat 3 waits on the tablet, the tablet is "
                            "killed and started while the cloud is away, and the round reaches the kitchen once"),
             [&] {
                 run.cloud().stop();
                 waiter.waitFor(tablet::kHeaderNotLive);
                 // Table 2 was last seen with guests: a new order there is confirmed first.
                 waiter.click(tablet::tableSeat(2, 3));
                 waiter.waitForText(QStringLiteral("confirmDialog.message"), QStringLiteral("not live"));
                 waiter.click(QStringLiteral("confirmDialog.confirm"));
                 waiter.waitForText(tablet::kOrderSubtitle, QStringLiteral("SEAT 3"));
                 waiter.click(tablet::kOrderMenuDining);
                 addDish(waiter, kWater);
                 waiter.click(tablet::kOrderCartView);
                 waiter.waitFor(tablet::kCartReview);
                 waiter.click(tablet::kCartReviewConfirm);
                 // This title is the sign that the round has been queued. Killing the tablet any
                 // sooner could lose the round before it was kept, and the step would then prove
                 // nothing about the restart.
                 waiter.waitForText(tablet::kOrderSuccessTitle, QStringLiteral("Saved on this tablet"));
                 // The process ends without a logout, so the round can come back only from what
                 // the tablet has stored.
                 waiter.kill();
                 waiter.start();
                 // Either screen will do: this step is about the queued round, and whether the
                 // sign-in outlives a restart without the cloud is left open.
                 if (!waitUntil([&] { return waiter.isShown(tablet::kWaiterShell) || waiter.isShown(signin::kLoginSubmit); },
                                Device::kWaitMs))
                     throw DriverError(QStringLiteral("the restarted tablet shows neither the floor nor the staff sign-in"));
                 // Lets the restarted tablet run for a moment with the cloud still away, so that
                 // the round is picked up by a tablet that started offline.
                 pump(1'000);
                 QElapsedTimer back;
                 back.start();
                 run.cloud().start();
                 // Two tickets: the round of seat 2 from the step before and this one of seat 3.
                 const qint64 kitchenMs =
                     reachedAfter(back, [&] { return ticketsTitled(display, kTable2) == 2; },
                                  QStringLiteral("the round queued before the restart did not reach the kitchen"));
                 const CloudDocuments docs = ownerDocumentsUntil(
                     run, QStringLiteral("waiter_orders"), [](const auto &d) { return seatOrders(d, 2, 3).size() == 1; });
                 if (seatOrders(docs, 2, 3).size() != 1)
                     throw DriverError(QStringLiteral("the cloud holds %1 rounds of table 2 seat 3")
                                           .arg(seatOrders(docs, 2, 3).size()));
                 // The same pause as for the first queued round, to catch a copy that arrives
                 // late.
                 pump(2'000);
                 if (ticketsTitled(display, kTable2) != 2)
                     throw DriverError(QStringLiteral("the kitchen shows %1 tickets of table 2, not 2")
                                           .arg(ticketsTitled(display, kTable2)));
                 run.figure(QStringLiteral("cloud back to the round queued before the tablet's restart on the kitchen "
                                           "display %1 ms")
                                .arg(kitchenMs));
                 // Signing in comes only after the kitchen has the round, so the sending is shown
                 // not to depend on it. The later steps need the floor, whichever screen the
                 // restart led to.
                 if (!waiter.isShown(tablet::kWaiterShell))
                     signInStaff(waiter, QStringLiteral("waiter"), kWaiter, tablet::kWaiterShell);
                 waiter.waitFor(tablet::kHeaderLive);
                 waiter.waitForText(tablet::tableCard(1), QStringLiteral("FOOD READY"));
             });

    run.step(QStringLiteral("waiter: a round for seat 2, then MOVE SEAT to table 2; the kitchen and the till follow"),
             [&] {
                 waiter.click(tablet::tableSeat(1, 2));
                 waiter.waitForText(tablet::kOrderSubtitle, QStringLiteral("SEAT 2"));
                 // The choice of dining is not offered on each opening of a seat, so it is tapped
                 // only when it is there.
                 if (waiter.isShown(tablet::kOrderMenuDining)) waiter.click(tablet::kOrderMenuDining);
                 addDish(waiter, kWater);
                 const int before = ticketsTitled(display, kTable1);
                 confirmCart(waiter);
                 if (!waitUntil([&] { return ticketsTitled(display, kTable1) > before; }, Device::kWaitMs))
                     throw DriverError(QStringLiteral("seat 2's round did not reach the kitchen display"));
                 backToTheFloor(waiter);

                 // The table's own button opens its bills, whereas a seat's button opens the order
                 // screen.
                 waiter.click(tablet::tableButton(1));
                 waiter.waitFor(tablet::kTableBills);
                 waiter.click(tablet::tableBillsSeat(2));
                 waiter.click(tablet::kTableBillsMoveSeat);
                 waiter.click(shared::pickTable(2));
                 // Counted after the table is picked and before the seat is, because picking the
                 // seat is what carries out the move. The kitchen's count already holds the two
                 // queued rounds of table 2, so only a further ticket ends the wait.
                 const int kitchenBefore = ticketsTitled(display, kTable2);
                 const int tillBefore = ticketsTitled(till, kTable2);
                 QElapsedTimer tap;
                 tap.start();
                 // Seat 1 of table 2 is still free: the queued rounds went to seats 2 and 3.
                 waiter.click(shared::pickSeat(1));
                 const qint64 kitchenMs =
                     reachedAfter(tap, [&] { return ticketsTitled(display, kTable2) > kitchenBefore; },
                                  QStringLiteral("the moved seat did not reach the kitchen display as table 2"));
                 const qint64 tillMs = reachedAfter(tap, [&] { return ticketsTitled(till, kTable2) > tillBefore; },
                                                    QStringLiteral("the moved seat did not reach the till as table 2"));
                 run.figure(QStringLiteral("waiter MOVE SEAT to the kitchen display %1 ms, to the till %2 ms")
                                .arg(kitchenMs)
                                .arg(tillMs));
                 waiter.waitForText(tablet::kTableBillsMessage, QStringLiteral("Moved to Table 2, seat 1."));
             });

    run.step(QStringLiteral("waiter prints seat 1's pre-bill on the loopback printer and sends it to pay at the "
                            "counter; the till bills it and the table is free"),
             [&] {
                 // The bills may still be open after the move, and they are opened only if they
                 // are not.
                 if (!waiter.isShown(tablet::kTableBills)) {
                     waiter.click(tablet::tableButton(1));
                     waiter.waitFor(tablet::kTableBills);
                 }
                 waiter.click(tablet::tableBillsSeat(1));
                 // The printer's list also holds the jobs of earlier steps. Remembering its length
                 // lets preBill() look only at those that came later.
                 const qsizetype before = run.printer().jobs().size();
                 // The pre-bill names both of the seat's rounds; each kitchen ticket names one.
                 const auto preBill = [&]() -> std::optional<QByteArray> {
                     const QList<QByteArray> jobs = run.printer().jobs().mid(before);
                     // A job has to name both dishes and hold GS V, the paper cut of ESC/POS. The
                     // V ends the hex escape because it is no hex digit; a letter from a to f in
                     // its place would be read as part of the number.
                     for (const QByteArray &job : jobs)
                         if (job.contains("Chicken 65") && job.contains(kWater.toUtf8()) && job.contains("\x1dV"))
                             return job;
                     return std::nullopt;
                 };
                 waiter.click(tablet::kSeatBillPrint);
                 if (!waitUntil([&] { return preBill().has_value(); }, Device::kWaitMs))
                     throw DriverError(QStringLiteral("no pre-bill of seat 1 reached the printer"));
                 // The optional can be read without a further test, as the wait above has just
                 // found the job. ESC p is the ESC/POS pulse that opens a cash drawer, and a
                 // pre-bill takes no money yet.
                 if (preBill()->contains("\x1bp"))
                     throw DriverError(QStringLiteral("the pre-bill opened the cash drawer"));

                 // The till is not touched in this step: it has to take up the tablet's request
                 // and make the bill by itself.
                 waiter.click(tablet::kSeatBillPayAtCounter);
                 waiter.click(tablet::kClosePaymentConfirm);
                 // Serves both as the condition of the wait and as the final check. The seat's
                 // dish and parcel have to be billed together: two orders with bill number 7 pass,
                 // while 7 and 8, two empty numbers or a single order do not. The size is tested
                 // first so that first() is never called on an empty list.
                 const auto billed = [](const QList<QVariantMap> &orders) {
                     if (orders.size() != 2) return false;
                     const QString number = orders.first().value(QStringLiteral("billNumber")).toString();
                     return !number.isEmpty() && std::all_of(orders.begin(), orders.end(), [&](const QVariantMap &o) {
                         return o.value(QStringLiteral("status")).toString() == QLatin1String("billed") &&
                                o.value(QStringLiteral("billNumber")).toString() == number;
                     });
                 };
                 const QList<QVariantMap> seat = seatOrders(
                     ownerDocumentsUntil(run, QStringLiteral("waiter_orders"),
                                         [&](const auto &docs) { return billed(seatOrders(docs, 1, 1)); }),
                     1, 1);
                 if (!billed(seat)) throw DriverError(QStringLiteral("the till did not bill seat 1's two rounds as one"));
                 const QString number = seat.first().value(QStringLiteral("billNumber")).toString();
                 // The bill is a document of its own and may appear later than the orders' new
                 // status, so it is awaited by number. The count afterwards rules out a second
                 // bill with the same number.
                 const CloudDocuments bills = ownerDocumentsUntil(run, QStringLiteral("bills"), [&](const auto &docs) {
                     return std::any_of(docs.begin(), docs.end(), [&](const auto &d) {
                         return d.second.value(QStringLiteral("billNumber")).toString() == number;
                     });
                 });
                 if (std::count_if(bills.begin(), bills.end(), [&](const auto &d) {
                         return d.second.value(QStringLiteral("billNumber")).toString() == number;
                     }) != 1)
                     throw DriverError(QStringLiteral("the cloud does not hold one bill %1").arg(number));
                 if (waiter.isShown(tablet::kTableBills)) waiter.key(QStringLiteral("Escape"));
                 waiter.waitGone(tablet::kTableBills);
                 // Both seats are accounted for by now: seat 1 is billed and seat 2 has moved to
                 // table 2, so nothing holds the table any longer.
                 waiter.waitForText(tablet::tableCard(1), QStringLiteral("AVAILABLE"));
             });

    run.step(QStringLiteral("waiter: water and a voice note for seat 1 of table 1 through SEND TO KITCHEN; the "
                            "kitchen's ticket shows the note's chip"),
             [&] {
                 waiter.click(tablet::tableSeat(1, 1));
                 waiter.waitForText(tablet::kOrderSubtitle, QStringLiteral("SEAT 1"));
                 if (waiter.isShown(tablet::kOrderMenuDining)) waiter.click(tablet::kOrderMenuDining);
                 addDish(waiter, kWater);
                 recordVoiceNoteAndReview(waiter);
                 // Chips and tickets are counted apart because they arrive apart: the ticket may
                 // be on the display well before its chip.
                 const int chips = voiceChips(display);
                 const int tickets = ticketsTitled(display, kTable1);
                 QElapsedTimer tap;
                 tap.start();
                 waiter.click(tablet::kCartReviewConfirm);
                 const qint64 ticketMs = reachedAfter(tap, [&] { return ticketsTitled(display, kTable1) > tickets; },
                                                      QStringLiteral("the round with the voice note reached no kitchen"));
                 // The note is uploaded and attached after the round is sent.
                 const qint64 chipMs = reachedAfter(tap, [&] { return voiceChips(display) > chips; },
                                                    QStringLiteral("the kitchen's ticket shows no voice note chip"));
                 run.figure(QStringLiteral("waiter SEND TO KITCHEN with a voice note: ticket on the kitchen display %1 "
                                           "ms, its voice chip %2 ms")
                                .arg(ticketMs)
                                .arg(chipMs));
                 waiter.waitFor(tablet::kOrderSuccess);
                 // Read once without waiting, since the chip has already been seen on the
                 // kitchen's ticket.
                 const QList<QVariantMap> seat = seatOrders(ownerCloud(run).documents(QStringLiteral("waiter_orders")), 1, 1);
                 // The two billed rounds of seat 1 are still stored, so one open round with a link
                 // to its recording is enough. An empty list also counts as none and fails.
                 if (std::none_of(seat.begin(), seat.end(), [](const QVariantMap &o) {
                         return o.value(QStringLiteral("status")).toString() == QLatin1String("placed") &&
                                o.value(QStringLiteral("voiceRecordingUrl")).toString().startsWith(QLatin1String("http"));
                     }))
                     throw DriverError(QStringLiteral("the cloud holds no open round of seat 1 with its voice note"));
                 backToTheFloor(waiter);
             });

    run.step(QStringLiteral("waiter logs out to the staff sign-in"), [&] {
        waiter.click(tablet::kHeaderProfile);
        waiter.click(QStringLiteral("profileSheet.logout"));
        waiter.waitFor(signin::kLoginSubmit);
        waiter.waitFor(QStringLiteral("login.tab.waiter"));
        // Seeing the sign-in does not prove that the floor has gone, so that is checked by itself.
        if (waiter.isShown(tablet::kWaiterShell)) throw DriverError(QStringLiteral("the floor is still shown"));
    });
}

}  // namespace e2e
