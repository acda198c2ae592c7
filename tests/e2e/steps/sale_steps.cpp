// Sales on the till's counter screen, each bill noted in the day's ledger for the checks after.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"

#include <QElapsedTimer>

namespace e2e {

void parcelQuickBill(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: parcel sale by cash; the bill prints and reaches the owner's dashboard"), [&] {
        till.click(QStringLiteral("shell.rail.cashier"));
        // One item found by its name in the search (Enter adds the top match), one tapped.
        till.type(QStringLiteral("cashier.search"), QStringLiteral("Chicken 65"));
        till.key(QStringLiteral("Return"), QStringLiteral("cashier.search"));
        till.waitFor(QStringLiteral("cashier.line.0"));
        till.clickItem(QStringLiteral("cashier.grid"), QStringLiteral("Lassi"));
        if (till.isShown(QStringLiteral("dialPad"))) {
            till.click(QStringLiteral("dialPad.key.1"));
            till.click(QStringLiteral("dialPad.add"));
        }
        till.waitFor(QStringLiteral("cashier.line.1"));
        till.click(QStringLiteral("payment.chip.Cash"));
        till.click(QStringLiteral("cashier.printBill"));
        // 160 + 50 with 5 % GST is 220.50, which the bill rounds to 221.
        till.waitForText(QStringLiteral("confirmBill.total"), QStringLiteral("₹221"));
        const int before = run.printer().finished();
        QElapsedTimer tap;
        tap.start();
        till.click(QStringLiteral("confirmBill.printAndSave"));
        if (!waitUntil([&] { return run.printer().finished() > before; }, Device::kWaitMs))
            throw DriverError(QStringLiteral("the bill reached no printer"));
        run.figure(QStringLiteral("parcel bill: tap to printed bytes %1 ms").arg(tap.elapsed()));
        run.day().bills.append({QStringLiteral("parcel sale"), QString(), 221});
        till.waitGone(QStringLiteral("cashier.line.0"));

        Device &owner = run.owner();
        if (owner.isShown(QStringLiteral("myBusinesses.back"))) owner.click(QStringLiteral("myBusinesses.back"));
        owner.click(QStringLiteral("shell.rail.dashboard"));
        owner.waitForText(QStringLiteral("dashboard.salesTotal"), QStringLiteral("₹221"));
    });
}

}  // namespace e2e
