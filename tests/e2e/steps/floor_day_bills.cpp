// Both waiters ask for the bill: each prints the seat's pre-bill on the loopback printer (no
// drawer pulse) and sends the seat to pay at the counter; the till mints one pay-later bill for
// the seat's rounds and the cashier settles it by card.
#include "steps/floor_day_steps.h"

#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/floor_day_plan.h"
#include "steps/floor_day_tablet.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"

#include "features/cashier/object_names.h"
#include "features/waiter_tablet/object_names.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace e2e {

namespace tablet = features::waiter_tablet::names;
namespace sheets = features::cashier::names;

namespace {

// One row of the plan below: who asks for the bill, for which seat of table 1, and what the paper
// and the cloud must then show.
struct SeatBill {
    QString waiter;
    int seat;
    QStringList dishes;  // each named on the pre-bill
    double total;
};

// The seat's bill number once every one of its rounds carries the same one and is billed; empty
// before.
QString billedWith(const CloudDocuments &orders, int seat, qsizetype rounds) {
    // Compares all the seat's rounds with the number on the first one. For three rounds, two
    // billed and one still open give an empty result, as does a billed set that carries no number.
    // The round count comes from the caller, so a round missing from the cloud is not overlooked.
    const QList<QVariantMap> found = seatOrders(orders, kFloorTable1, seat);
    if (found.size() != rounds) return {};
    const QString number = found.first().value(QStringLiteral("billNumber")).toString();
    const bool all = std::all_of(found.begin(), found.end(), [&](const QVariantMap &o) {
        return o.value(QStringLiteral("status")).toString() == QLatin1String("billed") &&
               o.value(QStringLiteral("billNumber")).toString() == number;
    });
    return all ? number : QString();
}

// The cloud's bills of that number.
QList<QVariantMap> billsNumbered(const CloudDocuments &bills, const QString &number) {
    // Returns a list instead of the first hit so that callers can tell one bill from a duplicate
    // with the same number.
    QList<QVariantMap> found;
    for (const auto &doc : bills)
        if (doc.second.value(QStringLiteral("billNumber")).toString() == number) found.append(doc.second);
    return found;
}

// On the till: the Pending pill, SETTLE on its one bill, Card, mark paid.
void settleByCard(Device &till) {
    // Expects exactly one unpaid bill on the till, because SETTLE is tapped by a name that does
    // not say which bill it belongs to.
    openTab(till, QStringLiteral("cashier"));
    till.click(QStringLiteral("cashier.pill.pending"));
    till.waitFor(QLatin1String(sheets::kPendingBills));
    // Counted once the sheet is up; any other count stops the step before money is booked on the
    // wrong bill.
    const int rows = int(till.shownStartingWith(QLatin1String(sheets::kPendingBill)).size());
    if (rows != 1) throw DriverError(QStringLiteral("the till's Pending sheet lists %1 bills, not the seat's one").arg(rows));
    till.click(QLatin1String(sheets::kPendingSettle));
    till.waitFor(QLatin1String(sheets::kSettleSheet));
    till.click(QLatin1String(sheets::kSettleMethod) + QStringLiteral("Card"));
    till.click(QLatin1String(sheets::kSettleMarkPaid));
    till.waitGone(QLatin1String(sheets::kSettleSheet));
    // The Pending sheet may still be open behind the settle sheet or may have closed with it;
    // Escape is sent just in the first case, and the wait after it holds for both.
    if (till.isShown(QLatin1String(sheets::kPendingBills))) till.key(QStringLiteral("Escape"));
    till.waitGone(QLatin1String(sheets::kPendingBills));
}

}  // namespace

void floorDayBills(DayRun &run) {
    // The seats are handled one after the other, each settled before the next is sent to the
    // counter; that keeps the till's Pending sheet at one bill. The merged seat A has three dishes
    // to find on paper, the moved seat B one.
    const QList<SeatBill> seats{
        {QStringLiteral("waiter1"), kFloorSeatA, {kFloorSized.dish, kFloorParcelDish, kFloorVoiceDish}, kFloorMergedTotal},
        {QStringLiteral("waiter2"), kFloorSeatB, {kFloorMovedDish}, kFloorMovedTotal},
    };
    for (const SeatBill &seat : seats) {
        Device &waiter = run.device(seat.waiter);
        run.step(QStringLiteral("%1 prints the pre-bill of table 1 seat %2 and sends it to pay at the counter; the "
                                "till mints one bill and settles it by card")
                     .arg(seat.waiter)
                     .arg(seat.seat),
                 [&] {
                     openTableBills(waiter, kFloorTable1);
                     waiter.click(tablet::tableBillsSeat(seat.seat));
                     // Taken before PRINT is tapped, so earlier jobs that name the same dishes
                     // cannot pass for this pre-bill.
                     const qsizetype before = run.printer().jobs().size();
                     // Searches the new jobs for one that has been cut and names every dish of the
                     // seat, and returns its bytes. It is empty until then, so the same lambda
                     // serves as the wait's condition and as the source for the drawer check.
                     const auto preBill = [&]() -> std::optional<QByteArray> {
                         for (const QByteArray &job : run.printer().jobs().mid(before))
                             if (job.contains("\x1dV") && std::all_of(seat.dishes.begin(), seat.dishes.end(), [&](const QString &d) {
                                     return job.contains(d.toUtf8());
                                 }))
                                 return job;
                         return std::nullopt;
                     };
                     QElapsedTimer tap;
                     tap.start();
                     waiter.click(tablet::kSeatBillPrint);
                     // Returns the time from the tap until the condition held; the text is the
                     // failure's message.
                     const qint64 printedMs = reachedAfter(tap, [&] { return preBill().has_value(); },
                                                           QStringLiteral("no pre-bill naming the seat's dishes reached the printer"));
                     run.figure(QStringLiteral("%1 PRINT BILL to the pre-bill's bytes %2 ms").arg(seat.waiter).arg(printedMs));
                     // The job is looked up again and dereferenced without a test, which relies on
                     // the wait above having ended with a match.
                     if (preBill()->contains("\x1bp")) throw DriverError(QStringLiteral("the pre-bill opened the cash drawer"));

                     // The number of rounds is fixed before payment is asked for. Counting them
                     // afterwards would compare the billed rounds with themselves and hide one
                     // that got lost.
                     const qsizetype rounds = seatOrders(ownerCloud(run).documents(QStringLiteral("waiter_orders")),
                                                         kFloorTable1, seat.seat)
                                                  .size();
                     waiter.click(tablet::kSeatBillPayAtCounter);
                     // Restarted after the first tap, so the figure runs from the confirmation and
                     // leaves out the time the dialog took to open.
                     tap.restart();
                     waiter.click(tablet::kClosePaymentConfirm);
                     QString number;
                     ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), [&](const CloudDocuments &docs) {
                         // The predicate stores what it finds in the outer variable, so after the
                         // wait it holds the number from the last look, or stays empty if the
                         // rounds were never all billed together.
                         number = billedWith(docs, seat.seat, rounds);
                         return !number.isEmpty();
                     });
                     if (number.isEmpty())
                         throw DriverError(QStringLiteral("the till did not bill the %1 rounds of seat %2 with one bill")
                                               .arg(rounds)
                                               .arg(seat.seat));
                     run.figure(QStringLiteral("%1 PAY AT COUNTER to the rounds billed in the cloud %2 ms")
                                    .arg(seat.waiter)
                                    .arg(tap.elapsed()));
                     // Rounds and bill are separate documents and the bill may arrive later, so it
                     // gets its own wait; the result is then narrowed to this number.
                     const QList<QVariantMap> minted = billsNumbered(
                         ownerDocumentsUntil(run, QStringLiteral("bills"),
                                             [&](const CloudDocuments &docs) { return !billsNumbered(docs, number).isEmpty(); }),
                         number);
                     // The size test comes first and spares first() an empty list. Totals may
                     // differ by half a hundredth: for 147.00, 147.004 passes and 147.01 fails.
                     // The message uses value(0), which yields an empty map and a total of 0 when
                     // there is no bill.
                     if (minted.size() != 1 || std::abs(minted.first().value(QStringLiteral("total")).toDouble() - seat.total) > 0.005)
                         throw DriverError(QStringLiteral("the cloud holds %1 bills %2 (total %3), not one of %4")
                                               .arg(minted.size())
                                               .arg(number)
                                               .arg(minted.value(0).value(QStringLiteral("total")).toDouble())
                                               .arg(seat.total));
                     // The sheet may have closed itself after the payment request, so it is closed
                     // here only if it is still open.
                     if (waiter.isShown(tablet::kTableBills)) closeTableBills(waiter);

                     settleByCard(run.till());
                     // Used both to end the wait and to judge its result. It asks for a single
                     // bill again, so settling that produced a second document under the same
                     // number fails.
                     const auto paidByCard = [&](const CloudDocuments &docs) {
                         const QList<QVariantMap> found = billsNumbered(docs, number);
                         return found.size() == 1 &&
                                found.first().value(QStringLiteral("paymentMethod")).toString() == QLatin1String("Card");
                     };
                     if (!paidByCard(ownerDocumentsUntil(run, QStringLiteral("bills"), paidByCard)))
                         throw DriverError(QStringLiteral("bill %1 is not settled by card in the cloud").arg(number));
                     // Recorded last, once the cloud shows the card payment, so the day's list
                     // gets no bill that failed a check above.
                     run.day().bills.append({QStringLiteral("table 1 seat %1 paid at the counter").arg(seat.seat), number,
                                             seat.total});
                 });
    }
}

}  // namespace e2e
