// The second day's floor: two waiters on their own devices take Dining orders, the kitchen display
// and the till follow each round at once, the kitchen cooks them while the waiter watches, and the
// till bills each seat once.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/kitchen_board.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include "features/cashier/panel/object_names.h"
#include "features/cashier/tables/object_names.h"
#include "features/signin/object_names.h"
#include "features/waiter_tablet/object_names.h"

#include <QElapsedTimer>

#include <algorithm>

namespace e2e {

namespace cashier = features::cashier::names;
namespace signin = features::signin::names;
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
    double total;
    QString kitchenTitle;
};

// Waiter 1's later round for table 1, sent while the server is down.
const QString kLaterRound = QStringLiteral("Water Bottle");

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

void signInStaff(Device &device, const QString &tab, const StaffMember &member, const QString &home) {
    device.click(QStringLiteral("login.tab.") + tab);
    device.type(signin::kLoginMobile, member.mobile);
    device.type(signin::kLoginPins, member.pin);
    device.waitFor(home);
}

// The number the till's kitchen pill shows (the orders on the kitchen's board).
int kitchenPill(Device &till) {
    const auto pill = till.control(QStringLiteral("cashier.pill.orders"));
    return pill ? pill->text.toInt() : 0;
}

// Finds the dish by the search and adds one; the cart's count goes up by one.
void addOnTablet(Device &waiter, const QString &dish) {
    if (!waiter.isShown(tablet::kOrderSearchField)) waiter.click(tablet::kOrderSearchOpen);
    waiter.key(QStringLiteral("Ctrl+A"), tablet::kOrderSearchField);
    waiter.type(tablet::kOrderSearchField, dish);
    QList<Control> adds;
    if (!waitUntil(
            [&] {
                adds = waiter.shownStartingWith(QStringLiteral("orderMenu.add."));
                return adds.size() == 1 && waiter.shownStartingWith(QStringLiteral("orderMenu.card.")).size() == 1;
            },
            Device::kWaitMs))
        throw DriverError(QStringLiteral("%1: the search for \"%2\" shows %3 dishes to add, not one")
                              .arg(waiter.name(), dish)
                              .arg(adds.size()));
    const QString id = adds.first().name.mid(QStringLiteral("orderMenu.add.").size());
    waiter.click(adds.first().name);
    waiter.waitForText(tablet::menuQuantity(id), QStringLiteral("1"));
}

QList<QVariantMap> seatOrders(const CloudDocuments &orders, int table, int seat) {
    QList<QVariantMap> found;
    for (const auto &doc : orders)
        if (doc.second.value(QStringLiteral("tableNumber")).toInt() == table &&
            doc.second.value(QStringLiteral("seatNumber")).toInt() == seat)
            found.append(doc.second);
    return found;
}

}  // namespace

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
        for (Device *d : {&first, &second}) {
            d->waitFor(tablet::tableCard(1));
            d->waitFor(tablet::tableCard(2));
        }
    });
}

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
                     waiter.waitForText(tablet::kCartReviewTotal, round.subtotal);
                     const int tickets = ticketsTitled(display, round.kitchenTitle);
                     const int pill = kitchenPill(till);
                     QElapsedTimer tap;
                     tap.start();
                     waiter.click(tablet::kCartReviewConfirm);
                     // Polled in turn: the first to show it stops its clock.
                     qint64 onDisplay = -1, onTill = -1;
                     waitUntil(
                         [&] {
                             if (onDisplay < 0 && ticketsTitled(display, round.kitchenTitle) > tickets)
                                 onDisplay = tap.elapsed();
                             if (onTill < 0 && kitchenPill(till) > pill) onTill = tap.elapsed();
                             return onDisplay >= 0 && onTill >= 0;
                         },
                         Device::kWaitMs);
                     if (onDisplay < 0 || onTill < 0)
                         throw DriverError(QStringLiteral("%1's round for table %2 reached %3")
                                               .arg(round.member->name)
                                               .arg(round.table)
                                               .arg(onDisplay < 0 ? QStringLiteral("no kitchen display")
                                                                  : QStringLiteral("the kitchen, not the till's pill")));
                     run.figure(QStringLiteral("%1's round: tap to the kitchen display %2 ms, to the till %3 ms")
                                    .arg(round.waiter)
                                    .arg(onDisplay)
                                    .arg(onTill));
                     if (onDisplay > 1000 || onTill > 1000)
                         throw DriverError(QStringLiteral("%1's round took %2 ms to the kitchen display and %3 ms to "
                                                          "the till, not within a second")
                                               .arg(round.waiter)
                                               .arg(onDisplay)
                                               .arg(onTill));
                     waiter.waitFor(tablet::kOrderSuccess);
                 }
             });
}

void aRoundWhileTheServerIsDown(DayRun &run) {
    run.step(QStringLiteral("the server stops while waiter 1 sends a later round for table 1; it reaches the kitchen "
                            "display once the server is back, once"),
             [&] {
                 const Round &round = rounds().first();
                 Device &waiter = run.device(round.waiter);
                 Device &display = run.kitchen();
                 const int tickets = ticketsTitled(display, round.kitchenTitle);
                 waiter.click(tablet::kOrderSuccessAddMore);
                 waiter.waitFor(tablet::kOrderTaking);
                 run.cloud().stop();
                 addOnTablet(waiter, kLaterRound);
                 waiter.click(tablet::kOrderCartView);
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
                 pump(3'000);
                 if (ticketsTitled(display, round.kitchenTitle) != tickets + 1)
                     throw DriverError(QStringLiteral("the round sent while the server was down shows %1 times")
                                           .arg(ticketsTitled(display, round.kitchenTitle) - tickets));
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
        for (const Round &round : rounds()) pressEveryTicket(display, round.kitchenTitle, QStringLiteral("START COOKING"));
        for (const Round &round : rounds()) {
            Device &waiter = run.device(round.waiter);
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
            till.click(QStringLiteral("cashier.pill.dining"));
            till.click(cashier::selectorTable(round.table));
            till.click(cashier::selectorSeat(round.seat));
            till.waitGone(cashier::kSeatSelector);
            const QStringList dishes = round.table == rounds().first().table ? round.dishes + QStringList{kLaterRound}
                                                                               : round.dishes;
            till.waitFor(cashier::line(int(dishes.size()) - 1));
            till.click(cashier::paymentChip(QStringLiteral("Card")));
            till.click(cashier::kBillButton);
            till.waitForText(cashier::kConfirmTotal, QStringLiteral("₹%1").arg(round.total));
            const qsizetype before = run.printer().jobs().size();
            const auto receiptPrinted = [&] {
                const QList<QByteArray> jobs = run.printer().jobs().mid(before);
                return std::any_of(jobs.begin(), jobs.end(), [&](const QByteArray &job) {
                    return job.contains("Invoice:") && job.contains("\x1dV") &&
                           std::all_of(dishes.begin(), dishes.end(),
                                       [&](const QString &d) { return job.contains(d.toUtf8()); });
                });
            };
            QElapsedTimer tap;
            tap.start();
            till.click(cashier::kConfirmPrintAndSave);
            if (!waitUntil(receiptPrinted, Device::kWaitMs))
                throw DriverError(QStringLiteral("the bill of table %1 reached no printer").arg(round.table));
            run.figure(QStringLiteral("table %1 bill: tap to printed bytes %2 ms").arg(round.table).arg(tap.elapsed()));
            till.waitGone(cashier::line(0));

            // The seat's rounds carry the one bill that names them.
            QString number;
            const auto billed = [&](const CloudDocuments &orders) {
                const QList<QVariantMap> seat = seatOrders(orders, round.table, round.seat);
                if (seat.isEmpty()) return false;
                number = seat.first().value(QStringLiteral("billNumber")).toString();
                return !number.isEmpty() && std::all_of(seat.begin(), seat.end(), [&](const QVariantMap &o) {
                    return o.value(QStringLiteral("status")).toString() == QLatin1String("billed") &&
                           o.value(QStringLiteral("billNumber")).toString() == number;
                });
            };
            if (!billed(ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), billed)))
                throw DriverError(QStringLiteral("the rounds of table %1 seat %2 are not billed with one bill")
                                      .arg(round.table)
                                      .arg(round.seat));
            run.day().bills.append({QStringLiteral("table %1 by a waiter").arg(round.table), number, round.total});
        }
    });
}

}  // namespace e2e
