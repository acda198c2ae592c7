// Sales on the till's counter screen, each bill noted in the day's ledger for the checks after.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"

#include <QElapsedTimer>
#include <QFile>

namespace e2e {

namespace {

struct ParcelSale {
    QString step;
    QString searched;      // found by the search, Enter adds the top match
    QString tapped;        // tapped on its card (empty: none)
    QString payment;       // the payment chip
    QString confirmTotal;  // as the confirm dialog shows it
    double total = 0;      // the bill's total, computed here
};

void sellParcel(DayRun &run, const ParcelSale &sale) {
    Device &till = run.till();
    till.click(QStringLiteral("shell.rail.cashier"));
    till.type(QStringLiteral("cashier.search"), sale.searched);
    till.key(QStringLiteral("Return"), QStringLiteral("cashier.search"));
    till.waitFor(QStringLiteral("cashier.line.0"));
    if (!sale.tapped.isEmpty()) {
        till.clickItem(QStringLiteral("cashier.grid"), sale.tapped);
        // The desktop asks the quantity of a tapped card.
        if (till.isShown(QStringLiteral("dialPad"))) {
            till.click(QStringLiteral("dialPad.key.1"));
            till.click(QStringLiteral("dialPad.add"));
        }
        till.waitFor(QStringLiteral("cashier.line.1"));
    }
    till.click(QStringLiteral("payment.chip.") + sale.payment);
    till.click(QStringLiteral("cashier.printBill"));
    till.waitForText(QStringLiteral("confirmBill.total"), sale.confirmTotal);
    const int before = run.printer().finished();
    QElapsedTimer tap;
    tap.start();
    till.click(QStringLiteral("confirmBill.printAndSave"));
    if (!waitUntil([&] { return run.printer().finished() > before; }, Device::kWaitMs))
        throw DriverError(QStringLiteral("the bill reached no printer"));
    run.figure(QStringLiteral("%1: tap to printed bytes %2 ms").arg(sale.step).arg(tap.elapsed()));
    run.day().bills.append({sale.step, QString(), sale.total});
    till.waitGone(QStringLiteral("cashier.line.0"));
}

double dayTotal(DayRun &run) {
    double sum = 0;
    for (const DayLedger::Bill &b : run.day().bills) sum += b.total;
    return sum;
}

}  // namespace

void parcelQuickBill(DayRun &run) {
    run.step(QStringLiteral("till: parcel sale by cash; the bill prints and reaches the owner's dashboard"), [&] {
        // 160 + 50 with 5 % GST is 220.50, which the bill rounds to 221.
        // Counted in the display's log file (its console repeats every line).
        const auto chimesLogged = [&run] {
            QFile log(run.kitchen().dataFolder() + QStringLiteral("/Zerbano/zerbano.log"));
            return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("[Kitchen] chime:")) : 0;
        };
        const int chimesBefore = chimesLogged();
        sellParcel(run, {QStringLiteral("parcel sale"), QStringLiteral("Chicken 65"), QStringLiteral("Lassi"),
                         QStringLiteral("Cash"), QStringLiteral("₹221"), 221});
        // The kitchen display shows the order and calls the kitchen once.
        const auto chimesNow = [&] { return chimesLogged() - chimesBefore; };
        waitUntil([&] { return chimesNow() > 0; }, 20'000);
        pump(1'500);  // a second chime for the same order would come with the next board update
        const int chimes = chimesNow();
        if (chimes != 1)
            throw DriverError(QStringLiteral("the kitchen display chimed %1 times for the parcel sale").arg(chimes));
        Device &owner = run.owner();
        if (owner.isShown(QStringLiteral("myBusinesses.back"))) owner.click(QStringLiteral("myBusinesses.back"));
        owner.click(QStringLiteral("shell.rail.dashboard"));
        owner.waitForText(QStringLiteral("dashboard.salesTotal"), QStringLiteral("₹221"));
    });
}

void parcelSaleAfterTheKill(DayRun &run) {
    run.step(QStringLiteral("till: a second parcel sale, by card, after the restart"), [&] {
        // 140 with 5 % GST: 147.
        sellParcel(run, {QStringLiteral("parcel sale after the kill"), QStringLiteral("Veg Biryani"), QString(),
                         QStringLiteral("Card"), QStringLiteral("₹147"), 147});
        run.owner().waitForText(QStringLiteral("dashboard.salesTotal"), QStringLiteral("₹368"));
        if (dayTotal(run) != 368) throw DriverError(QStringLiteral("the ledger is not the day's two bills"));
    });
}

void offlineParcel(DayRun &run) {
    run.step(QStringLiteral("offline: the server stops; the till bills a parcel, saved and printed"), [&] {
        run.cloud().stop();
        // 20 with 5 % GST: 21.
        sellParcel(run, {QStringLiteral("offline parcel"), QStringLiteral("Water Bottle"), QString(),
                         QStringLiteral("Cash"), QStringLiteral("₹21"), 21});
    });
    run.step(QStringLiteral("the server starts again; the offline bill reaches the owner's dashboard"), [&] {
        run.cloud().start();
        run.owner().waitForText(QStringLiteral("dashboard.salesTotal"), QStringLiteral("₹389"), 60000);
    });
}

}  // namespace e2e
