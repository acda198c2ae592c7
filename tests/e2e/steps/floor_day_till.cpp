/*
 * Works the till's cashier screen to open a seat and bill it by card, then proves the bill twice:
 * by the bytes the printer received and by the seat's rounds in the cloud. tillOpensSeat must come
 * first, since tillBillsOpenSeatByCard bills whatever seat is open and uses its table and seat
 * numbers only for the checks and messages.
 */
#include "steps/floor_day_till.h"

#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/floor_day_tablet.h"
#include "steps/owner_cloud.h"

#include "features/cashier/panel/object_names.h"
#include "features/cashier/tables/object_names.h"

#include <QElapsedTimer>

#include <algorithm>

namespace e2e {

namespace cashier = features::cashier::names;

namespace {

// The first round's bill number is the yardstick: every round must be "billed" with that same
// number. No rounds, one still open or two different numbers all give an empty string.
QString billedWith(const CloudDocuments &orders, int table, int seat) {
    const QList<QVariantMap> found = seatOrders(orders, table, seat);
    if (found.isEmpty()) return {};
    const QString number = found.first().value(QStringLiteral("billNumber")).toString();
    const bool all = std::all_of(found.begin(), found.end(), [&](const QVariantMap &o) {
        return o.value(QStringLiteral("status")).toString() == QLatin1String("billed") &&
               o.value(QStringLiteral("billNumber")).toString() == number;
    });
    return all ? number : QString();
}

}  // namespace

void tillOpensSeat(Device &till, int table, int seat, int lines) {
    till.click(QStringLiteral("cashier.pill.dining"));
    till.click(cashier::selectorTable(table));
    till.click(cashier::selectorSeat(seat));
    till.waitGone(cashier::kSeatSelector);
    till.waitFor(cashier::line(lines - 1));
}

QString seatBilledWith(DayRun &run, int table, int seat) {
    QString number;
    ownerDocumentsUntil(run, QStringLiteral("waiter_orders"), [&](const CloudDocuments &orders) {
        // The condition stores the number as it checks, so `number` holds what the last look
        // found, empty if the rounds were not yet billed together.
        number = billedWith(orders, table, seat);
        return !number.isEmpty();
    });
    return number;
}

QString tillBillsOpenSeatByCard(DayRun &run, Device &till, int table, int seat, const QStringList &dishes, double total,
                                const QString &what) {
    till.click(cashier::paymentChip(QStringLiteral("Card")));
    till.click(cashier::kBillButton);
    // A whole total appears without decimals: 21 gives "₹21".
    till.waitForText(cashier::kConfirmTotal, QStringLiteral("₹%1").arg(total));
    // The printer keeps its earlier jobs; only those after this index can be the new receipt.
    const qsizetype before = run.printer().jobs().size();
    const auto receiptPrinted = [&] {
        const QList<QByteArray> jobs = run.printer().jobs().mid(before);
        return std::any_of(jobs.begin(), jobs.end(), [&](const QByteArray &job) {
            // "\x1dV" is the ESC/POS paper cut, so together with the invoice line and every dish
            // it marks a complete receipt within a single job.
            return job.contains("Invoice:") && job.contains("\x1dV") &&
                   std::all_of(dishes.begin(), dishes.end(), [&](const QString &d) { return job.contains(d.toUtf8()); });
        });
    };
    QElapsedTimer tap;
    tap.start();
    till.click(cashier::kConfirmPrintAndSave);
    if (!waitUntil(receiptPrinted, Device::kWaitMs))
        throw DriverError(QStringLiteral("the bill of table %1 seat %2 reached no printer").arg(table).arg(seat));
    run.figure(QStringLiteral("%1: tap to printed bytes %2 ms").arg(what).arg(tap.elapsed()));
    // The first line disappearing means the cart has been cleared.
    till.waitGone(cashier::line(0));
    // The seat's rounds carry the one bill that names them.
    const QString number = seatBilledWith(run, table, seat);
    if (number.isEmpty())
        throw DriverError(QStringLiteral("the rounds of table %1 seat %2 are not billed with one bill").arg(table).arg(seat));
    return number;
}

}  // namespace e2e
