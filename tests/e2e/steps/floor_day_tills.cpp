// Two counters: the till turns on two billing counters and stands at counter 1; a second desktop
// till pairs, stands at counter 2 and opens its own shift. A waiter sends a round, and both tills
// bill that seat by card at the same moment: exactly one bill results.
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

#include "features/cashier/panel/object_names.h"
#include "features/dayclose/object_names.h"
#include "features/signin/object_names.h"
#include "features/waiter_tablet/object_names.h"

#include <QSet>

#include <algorithm>

namespace e2e {

namespace cashier = features::cashier::names;
namespace dayclose = features::dayclose::names;
namespace signin = features::signin::names;
namespace tablet = features::waiter_tablet::names;

namespace {

// The name the second till is added under in floorDaySecondTill and looked up by in
// floorDayTillsRace.
const QString kSecondTill = QStringLiteral("till2");
const QString kSecondFloat = QStringLiteral("1000");

// On the bill settings page: taps a counter chip and answers the questions it raises ("All my
// tills are updated", the confirmation) until the chip shows as this device's.
void standAtCounter(Device &till, int counter) {
    const QString chip = QStringLiteral("billingCounters.counter.%1").arg(counter);
    till.click(chip);
    // The dialog does not have to come up, so this wait is short and its end without a dialog is
    // no error.
    if (waitUntil([&] { return till.isShown(QStringLiteral("counterDialog.confirm")); }, 1'500))
        till.click(QStringLiteral("counterDialog.confirm"));
    // Waits for the assignment to finish; what follows on the till depends on the counter it
    // stands at.
    till.waitGone(QStringLiteral("billingCounters.assigning"));
}

// The cloud's bills of table `table` seat `seat` whose ids are not in `before`.
QList<QVariantMap> newSeatBills(const CloudDocuments &bills, const QSet<QString> &before, int table, int seat) {
    // Works by exclusion: bills already known by id are skipped, so an earlier bill of the same
    // table and seat does not count as a result of the race.
    QList<QVariantMap> found;
    for (const auto &doc : bills)
        if (!before.contains(doc.first) && doc.second.value(QStringLiteral("tableNumber")).toInt() == table &&
            doc.second.value(QStringLiteral("seatNumber")).toInt() == seat)
            found.append(doc.second);
    return found;
}

}  // namespace

// Has to run before floorDayTillsRace, which needs the second till paired, standing at its counter
// and with an open shift. The first till is set up first, since the choice of counter 2 exists
// only once two counters are turned on.
void floorDaySecondTill(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: two billing counters, this till at counter 1"), [&] {
        openSettingsPage(till, QStringLiteral("/settings/bill"));
        till.click(QStringLiteral("billingCounters.count.2"));
        // Each question the switch asks is answered as the owner would: the tills are all updated.
        waitUntil(
            [&] {
                // Each pass answers whichever question is up, so it does not matter which of them
                // appear or in what order. The loop ends when the chip of counter 2 shows, the
                // sign that the switch to two counters went through.
                for (const QString &answer : {QStringLiteral("staleFleet.goOn"), QStringLiteral("counterDialog.confirm")})
                    if (till.isShown(answer)) till.click(answer);
                return till.isShown(QStringLiteral("billingCounters.counter.2"));
            },
            Device::kWaitMs);
        standAtCounter(till, 1);
    });

    // The owner makes the code before the step, as the second till types it in as its first
    // action.
    const QString code = ownerMakesPairingCode(run);
    run.step(QStringLiteral("a second till pairs, stands at counter 2 and its cashier opens a shift there"), [&] {
        // The owner's phone goes back from My Restaurants, where the code was made.
        if (run.owner().isShown(QStringLiteral("myBusinesses.back"))) run.owner().click(QStringLiteral("myBusinesses.back"));
        Device &second = run.addDevice(kSecondTill, {}, QSize(1366, 768));
        second.key(QStringLiteral("Ctrl+A"), QLatin1String(signin::kWindowsCode));
        second.type(QLatin1String(signin::kWindowsCode), code);
        second.click(QLatin1String(signin::kWindowsSubmit));
        // The restaurant's name on the dashboard shows that the pairing reached the right
        // business, and that the settings pages can be opened.
        second.waitForText(QStringLiteral("dashboard.title"), QStringLiteral("Spice Route"));
        openSettingsPage(second, QStringLiteral("/settings/bill"));
        // The counter comes before the shift, because the shift opened below has to carry counter
        // 2 in the cloud.
        standAtCounter(second, 2);

        openSettingsPage(second, QStringLiteral("/settings/day-close"));
        QString chip;
        waitUntil(
            [&] {
                // The cashier's chip is picked by the name in its text, but tapped by its object
                // name, which is therefore kept in `chip`.
                for (const Control &c : second.shownStartingWith(dayclose::signInStaff(QString())))
                    if (c.text.contains(kCashier.name)) chip = c.name;
                return !chip.isEmpty();
            },
            Device::kWaitMs);
        if (chip.isEmpty()) throw DriverError(QStringLiteral("the cashier is not among counter 2's shift openers"));
        second.click(chip);
        second.type(dayclose::kSignInPin, kCashier.pin);
        // The opening float is entered only after the PIN has been accepted.
        second.waitFor(dayclose::kSignInVerified);
        // Selects whatever the field holds, so that 1000 replaces it and is not appended.
        second.key(QStringLiteral("Ctrl+A"), dayclose::kDayCloseOpeningFloat);
        second.type(dayclose::kDayCloseOpeningFloat, kSecondFloat);
        second.click(dayclose::kDayCloseStart);
        second.waitFor(dayclose::kDayCloseOpenCard);

        // Looks for a single document with both values, so an open shift of counter 1 beside a
        // closed one of counter 2 does not pass.
        const auto opened = [](const CloudDocuments &shifts) {
            return std::any_of(shifts.begin(), shifts.end(), [](const auto &doc) {
                return doc.second.value(QStringLiteral("counterId")).toString() == QLatin1String("2") &&
                       doc.second.value(QStringLiteral("status")).toString() == QLatin1String("open");
            });
        };
        // The same condition serves for the wait and for the verdict on what the wait returned.
        if (!opened(ownerDocumentsUntil(run, QStringLiteral("cash_sessions"), opened)))
            throw DriverError(QStringLiteral("the cloud holds no open shift of counter 2"));
    });
}

// The proof has three parts: one till shows the refusal, the seat's rounds carry one bill number,
// and the cloud gained exactly one bill for the seat, with that number. Only together do they rule
// out that both tills billed or that neither did.
void floorDayTillsRace(DayRun &run) {
    Device &waiter = run.device(QStringLiteral("waiter1"));
    Device &first = run.till();
    Device &second = run.device(kSecondTill);

    run.step(QStringLiteral("waiter 1 sends a round for table 2; till 1 and till 2 bill that seat by card at the same "
                            "moment; exactly one bill results"),
             [&] {
                 // tillKitchenCount reads the first till's kitchen pill, so its cashier screen
                 // must be open before the round is sent.
                 openTab(first, QStringLiteral("cashier"));
                 openSeatForDining(waiter, kFloorTable2, kFloorRaceSeat);
                 addOnTablet(waiter, kFloorRaceDish);
                 waiter.click(tablet::kOrderCartView);
                 waiter.waitFor(tablet::kCartReview);
                 tapReachesKitchenAndTill(
                     run, [&] { waiter.click(tablet::kCartReviewConfirm); },
                     [&] { return ticketsTitled(run.kitchen(), kFloorTitle2); }, [&] { return tillKitchenCount(first); },
                     QStringLiteral("waiter 1's round for the tills' race"));
                 waiter.waitFor(tablet::kOrderSuccess);
                 backToTheFloor(waiter);

                 // The ids of all bills that exist before the race; newSeatBills later leaves them
                 // out.
                 QSet<QString> before;
                 for (const auto &doc : ownerCloud(run).documents(QStringLiteral("bills"))) before.insert(doc.first);
                 // Both tills are taken all the way to the confirmation before either one
                 // confirms. If the first billed while the second was still opening the seat, the
                 // two would no longer compete for it.
                 for (Device *till : {&first, &second}) {
                     openTab(*till, QStringLiteral("cashier"));
                     tillOpensSeat(*till, kFloorTable2, kFloorRaceSeat, 1);
                     till->click(cashier::paymentChip(QStringLiteral("Card")));
                     till->click(cashier::kBillButton);
                     // Both must show ₹21, which is the water at 20 plus 5 %, so each is about to
                     // bill the same round.
                     till->waitForText(cashier::kConfirmTotal, QStringLiteral("₹%1").arg(kFloorRaceTotal));
                 }
                 // One tap on each till, one right after the other.
                 first.click(cashier::kConfirmPrintAndSave);
                 // Nothing may be waited for between the two taps; a wait here would give the
                 // first till time to finish its bill.
                 second.click(cashier::kConfirmPrintAndSave);
                 // The till that came second says so and bills nothing.
                 const auto refused = [](Device &till) {
                     // Without a snack bar on screen there is no control and the answer is false.
                     // The text is compared in full, so another message does not count as the
                     // refusal.
                     const auto snack = till.control(QStringLiteral("snackBar.text"));
                     return snack && snack->text == QLatin1String("This seat is being billed on another counter.");
                 };
                 // Either till may lose, so the message is accepted from both. It is looked for
                 // before the cloud checks, while it can still be on screen.
                 if (!waitUntil([&] { return refused(first) || refused(second); }, Device::kWaitMs))
                     throw DriverError(QStringLiteral("neither till says the seat is being billed on the other"));

                 // Empty as long as the seat's rounds do not all carry one and the same bill
                 // number.
                 const QString number = seatBilledWith(run, kFloorTable2, kFloorRaceSeat);
                 if (number.isEmpty())
                     throw DriverError(QStringLiteral("neither till billed the round of table 2 seat %1").arg(kFloorRaceSeat));
                 pump(3'000);  // a second bill would be pushed by now
                 // The bills are read anew after the pause, so that a late second one is counted
                 // too.
                 const QList<QVariantMap> bills = newSeatBills(ownerCloud(run).documents(QStringLiteral("bills")), before,
                                                               kFloorTable2, kFloorRaceSeat);
                 // Names each new bill with its counter, for the error if there are several and
                 // for the report if there is one.
                 QStringList made;
                 for (const QVariantMap &b : bills)
                     made << QStringLiteral("%1 on counter %2").arg(b.value(QStringLiteral("billNumber")).toString(),
                                                                    b.value(QStringLiteral("counterId")).toString());
                 // This check must come before bills.first() and made.first(), which need at least
                 // one entry. Zero bills fail here just as two do.
                 if (bills.size() != 1)
                     throw DriverError(QStringLiteral("the two tills made %1 bills for one seat: %2")
                                           .arg(bills.size())
                                           .arg(made.join(QStringLiteral(", "))));
                 // The orders and the bill are separate documents; this makes sure that the number
                 // on the rounds belongs to the bill that exists.
                 if (bills.first().value(QStringLiteral("billNumber")).toString() != number)
                     throw DriverError(QStringLiteral("the seat's rounds name bill %1, the cloud holds %2").arg(number, made.first()));
                 run.figure(QStringLiteral("the tills' race for one seat: one bill, %1").arg(made.first()));
                 // A single entry of 21 goes into the day's list, although two tills confirmed
                 // that amount.
                 run.day().bills.append({QStringLiteral("the seat both tills billed at once"), number, kFloorRaceTotal});
                 // The confirmation has to close on the refused till as well, so neither is left
                 // with the seat's bill open.
                 for (Device *till : {&first, &second}) till->waitGone(cashier::kConfirmBill);
             });
}

}  // namespace e2e
