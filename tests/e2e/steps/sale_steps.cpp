// Sales on the till's counter screen, each bill noted in the day's ledger for the checks after.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/money_checks.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/parcel_sale.h"
#include "steps/receipts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <cmath>

namespace e2e {

namespace {

// Online: the claim delay (at most 1.45 s) and the claim. Offline the order also waits its 4 s
// for the number the server gives; then the till named for kitchen tickets prints it anyway
// (measured 4.8-6.0 s from the tap on a loaded machine).
constexpr qint64 kKitchenTicketMs = 2'000;
constexpr qint64 kOfflineKitchenTicketMs = 8'000;

// Flips Bill Settings' "Quick Bill (1-tap)" on the till and waits until it is saved.
void flipQuickBill(Device &till, bool on) {
    openSettingsPage(till, QStringLiteral("/settings/bill"));
    till.click(QStringLiteral("billSettings.quickBill"));
    till.waitForText(QStringLiteral("snackBar.text"),
                     on ? QStringLiteral("Quick Bill ON") : QStringLiteral("Quick Bill OFF"));
}

// The CGST row's amount in the bill panel (its rows are named by their kind's number; CGST is 3).
const QString kCgstAmount = QStringLiteral("cashier.total.3.amount");

double dayTotal(DayRun &run) {
    double sum = 0;
    for (const DayLedger::Bill &b : run.day().bills) sum += b.total;
    return sum;
}

}  // namespace

void answerOne(Device &till, const QString &nextLine) {
    if (!waitUntil([&] { return till.isShown(QStringLiteral("dialPad")) || till.isShown(nextLine); }, Device::kWaitMs))
        throw DriverError(QStringLiteral("the dish reached neither the quantity pad nor the bill"));
    if (till.isShown(QStringLiteral("dialPad"))) {
        till.click(QStringLiteral("dialPad.key.1"));
        till.click(QStringLiteral("dialPad.add"));
    }
    till.waitFor(nextLine);
}

void sellParcel(DayRun &run, const ParcelSale &sale) {
    Device &till = sale.till ? *sale.till : run.till();
    openTab(till, QStringLiteral("cashier"));
    till.type(QStringLiteral("cashier.search"), sale.searched);
    till.key(QStringLiteral("Return"), QStringLiteral("cashier.search"));
    if (sale.picks) {
        till.click(QStringLiteral("variationPicker.row%1").arg(kChoiceDish.variationRow));
        till.click(QStringLiteral("addOnsPicker.row0"));
        till.click(QStringLiteral("addOnsPicker.confirm"));
        answerOne(till, QStringLiteral("cashier.line.0"));
        QStringList texts;
        for (const Control &c : till.shownStartingWith(QStringLiteral("cashier.line.0"))) texts.append(c.text);
        const QString line = texts.join(QLatin1Char(' ')).simplified();
        if (!line.contains(kChoiceDish.variation) || !line.contains(kChoiceDish.addOn))
            throw DriverError(QStringLiteral("the bill's line reads \"%1\", not the %2 plate with %3")
                                  .arg(line, kChoiceDish.variation, kChoiceDish.addOn));
    }
    till.waitFor(QStringLiteral("cashier.line.0"));
    if (!sale.tapped.isEmpty()) {
        till.clickItem(QStringLiteral("cashier.grid"), sale.tapped);
        answerOne(till, QStringLiteral("cashier.line.1"));
    }
    if (sale.onTheBill) sale.onTheBill(till);
    if (!sale.payment.isEmpty()) till.click(QStringLiteral("payment.chip.") + sale.payment);
    // A tax that is not whole shows its paise, so the lines on screen add up to the total.
    if (!sale.cgstShown.isEmpty())
        till.waitForText(kCgstAmount, sale.cgstShown);
    const qsizetype before = run.printer().jobs().size();
    QElapsedTimer tap;
    if (sale.quick) {
        till.waitForText(QStringLiteral("cashier.printBill"), QStringLiteral("QUICK BILL · ") + sale.confirmTotal);
        tap.start();
        till.click(QStringLiteral("cashier.printBill"));
    } else {
        till.click(QStringLiteral("cashier.printBill"));
        till.waitForText(QStringLiteral("confirmBill.total"), sale.confirmTotal);
        tap.start();
        till.click(QStringLiteral("confirmBill.printAndSave"));
    }
    Receipt printed;
    const auto receiptArrived = [&] {
        const QList<QByteArray> jobs = run.printer().jobs();
        for (qsizetype i = before; i < jobs.size(); ++i) {
            // Whole once the paper is cut.
            if (!isReceipt(jobs.at(i))) continue;
            printed = receiptIn(jobs.at(i));
            return true;
        }
        return false;
    };
    if (!waitUntil(receiptArrived, Device::kWaitMs)) throw DriverError(QStringLiteral("the bill reached no printer"));
    run.figure(QStringLiteral("%1: tap to printed bytes %2 ms").arg(sale.step).arg(tap.elapsed()));
    if (printed.number.isEmpty()) throw DriverError(QStringLiteral("the printed bill names no invoice number"));
    if (std::abs(printed.total - sale.total) >= 0.005)
        throw DriverError(QStringLiteral("bill %1 printed a grand total of %2, not %3")
                              .arg(printed.number)
                              .arg(printed.total)
                              .arg(sale.total));
    run.day().bills.append({sale.step, printed.number, sale.total});
    if (sale.kitchenTicketMs > 0) {
        // Printed automatically, with no kitchen display touching the order.
        const auto ticketArrived = [&] {
            const QList<QByteArray> jobs = run.printer().jobs();
            for (qsizetype i = before; i < jobs.size(); ++i)
                if (jobs.at(i).contains("KITCHEN ORDER") && jobs.at(i).contains("\x1dV")) return true;
            return false;
        };
        if (!waitUntil(ticketArrived, Device::kWaitMs))
            throw DriverError(QStringLiteral("%1: no kitchen ticket printed by itself").arg(sale.step));
        const qint64 took = tap.elapsed();
        run.figure(QStringLiteral("%1: tap to kitchen ticket bytes %2 ms").arg(sale.step).arg(took));
        if (took > sale.kitchenTicketMs)
            throw DriverError(QStringLiteral("%1: the kitchen ticket printed %2 ms after the tap, not within %3 ms")
                                  .arg(sale.step)
                                  .arg(took)
                                  .arg(sale.kitchenTicketMs));
    }
    till.waitGone(QStringLiteral("cashier.line.0"));
}

void parcelQuickBill(DayRun &run) {
    run.step(
        QStringLiteral("till: parcel sale by QUICK BILL (cash); the bill and its kitchen ticket print and the bill "
                       "reaches the owner's dashboard"),
        [&] {
            // The full plate 130 with its add-on 30, and a lassi 50: 210 with 5 % GST is 220.50,
            // which the bill rounds to 221.
            // Counted in the display's log file (its console repeats every line).
            const auto chimesLogged = [&run] {
                QFile log(run.kitchen().dataFolder() + QStringLiteral("/Zerbano/zerbano.log"));
                return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("[Kitchen] chime:")) : 0;
            };
            const int chimesBefore = chimesLogged();
            flipQuickBill(run.till(), true);
            // No payment chip tapped: QUICK BILL bills as Cash.
            sellParcel(run, {QStringLiteral("parcel sale"), kChoiceDish.shortCode, true, QStringLiteral("Lassi"),
                             QString(), QStringLiteral("₹221"), 221, true, QString(), kKitchenTicketMs});
            // The kitchen display shows the order and calls the kitchen once.
            const auto chimesNow = [&] { return chimesLogged() - chimesBefore; };
            waitUntil([&] { return chimesNow() > 0; }, 20'000);
            pump(1'500);  // a second chime for the same order would come with the next board update
            const int chimes = chimesNow();
            if (chimes != 1)
                throw DriverError(
                    QStringLiteral("the kitchen display chimed %1 times for the parcel sale").arg(chimes));
            Device &owner = run.owner();
            if (owner.isShown(QStringLiteral("myBusinesses.back"))) owner.click(QStringLiteral("myBusinesses.back"));
            openTab(owner, QStringLiteral("dashboard"));
            owner.waitForText(QStringLiteral("dashboard.salesTotal"), QStringLiteral("₹221"));
            const QString number = run.day().bills.last().number;
            const auto paidBy = [&](const CloudDocuments &docs) {
                for (const auto &d : docs)
                    if (d.second.value(QStringLiteral("billNumber")).toString() == number)
                        return d.second.value(QStringLiteral("paymentMethod")).toString();
                return QString();
            };
            const QString method = paidBy(ownerDocumentsUntil(
                run, QStringLiteral("bills"), [&](const CloudDocuments &docs) { return !paidBy(docs).isEmpty(); }));
            if (method != QLatin1String("Cash"))
                throw DriverError(QStringLiteral("the quick bill %1 is paid by \"%2\", not Cash").arg(number, method));
            // The rest of the day bills through PRINT BILL and its confirm dialog.
            flipQuickBill(run.till(), false);
        });
}

void parcelSaleAfterTheKill(DayRun &run) {
    run.step(QStringLiteral("till: a second parcel sale by card after the restart, its kitchen ticket by itself"), [&] {
        // 140 with 5 % GST: 147.
        sellParcel(run, {QStringLiteral("parcel sale after the kill"), QStringLiteral("Veg Biryani"), false, QString(),
                         QStringLiteral("Card"), QStringLiteral("₹147"), 147, false, QString(), kKitchenTicketMs});
        run.owner().waitForText(QStringLiteral("dashboard.salesTotal"), QStringLiteral("₹368"));
        if (dayTotal(run) != 368) throw DriverError(QStringLiteral("the ledger is not the day's two bills"));
    });
}

void offlineParcels(DayRun &run) {
    // With 5 % GST: water 20 → 21, soft drink 30 → 31.50 → 32, lassi 50 → 52.50 → 53.
    const QList<ParcelSale> sales{
        {QStringLiteral("offline parcel 1"), QStringLiteral("Water Bottle"), false, QString(), QStringLiteral("Cash"),
         QStringLiteral("₹21"), 21, false, QString(), kOfflineKitchenTicketMs},
        {QStringLiteral("offline parcel 2"), QStringLiteral("Soft Drink"), false, QString(), QStringLiteral("Card"),
         QStringLiteral("₹32"), 32, false, QStringLiteral("₹0.75"), kOfflineKitchenTicketMs},
        {QStringLiteral("offline parcel 3"), QStringLiteral("Lassi"), false, QString(), QStringLiteral("Cash"),
         QStringLiteral("₹53"), 53, false, QString(), kOfflineKitchenTicketMs},
    };
    run.step(QStringLiteral("offline: the server stops; the till bills three parcels, saved, numbered, printed, each "
                            "with its kitchen ticket"),
             [&] {
                 run.cloud().stop();
                 for (const ParcelSale &sale : sales) sellParcel(run, sale);
                 // Numbered on the till alone, they still follow the day's series.
                 checkNumbering(billNumbers(run.day()));
             });
    run.step(QStringLiteral("the server starts again; the three offline bills reach the owner's dashboard"), [&] {
        run.cloud().start();
        const double sales = dayTotal(run);
        run.owner().waitForText(QStringLiteral("dashboard.salesTotal"), QStringLiteral("₹%1").arg(sales), 60000);
        run.owner().waitForText(QStringLiteral("dashboard.orders"),
                                QStringLiteral("%1 orders").arg(run.day().bills.size()));
    });
}

}  // namespace e2e
