// The desktop till: pairs with the owner's code, adds the loopback printer and prints the test page.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/navigation.h"

#include "features/dayclose/object_names.h"

#include <QElapsedTimer>
#include "features/signin/object_names.h"

namespace e2e {

namespace signin = features::signin::names;
namespace dayclose = features::dayclose::names;

void tillPairs(DayRun &run, const QString &code) {
    Device &till = run.till();
    run.step(QStringLiteral("till pairs with the owner's code and lands on the dashboard"), [&] {
        till.key(QStringLiteral("Ctrl+A"), signin::kWindowsCode);
        till.type(signin::kWindowsCode, code);
        till.click(signin::kWindowsSubmit);
        till.waitFor(QStringLiteral("dashboard"));
        till.waitForText(QStringLiteral("dashboard.title"), QStringLiteral("Spice Route"));
    });
}

void tillAddsThePrinter(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till adds the loopback printer and prints the test page"), [&] {
        openSettingsPage(till, QStringLiteral("/settings/printer"));
        till.click(QStringLiteral("printer.action.wifi"));
        till.key(QStringLiteral("Ctrl+A"), QStringLiteral("wifiPrinter.address"));
        till.type(QStringLiteral("wifiPrinter.address"), run.printer().host());
        till.key(QStringLiteral("Ctrl+A"), QStringLiteral("wifiPrinter.port"));
        till.type(QStringLiteral("wifiPrinter.port"), QString::number(run.printer().port()));
        till.click(QStringLiteral("wifiPrinter.connect"));
        till.waitGone(QStringLiteral("wifiPrinter"));
        const int before = run.printer().connections();
        till.click(QStringLiteral("printer.action.testPrint"));
        till.waitForText(QStringLiteral("snackBar.text"), QStringLiteral("Test sent to the printer"));
        if (!waitUntil([&] { return run.printer().finished() > before; }, Device::kWaitMs))
            throw DriverError(QStringLiteral("the test page reached no printer"));
        const QByteArray page = run.printer().jobs().last();
        if (!page.startsWith("\x1b@")) throw DriverError(QStringLiteral("the test page does not start with ESC @"));
    });
}

void tillOpensTheShift(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: the cashier's wrong PIN opens nothing"), [&] {
        openSettingsPage(till, QStringLiteral("/settings/day-close"));
        QString chip;
        waitUntil(
            [&] {
                for (const Control &c : till.shownStartingWith(dayclose::signInStaff(QString())))
                    if (c.text.contains(kCashier.name)) chip = c.name;
                return !chip.isEmpty();
            },
            Device::kWaitMs);
        if (chip.isEmpty()) throw DriverError(QStringLiteral("the cashier is not among the shift's openers"));
        till.click(chip);
        till.type(dayclose::kSignInPin, QStringLiteral("9999"));
        if (till.waitFor(dayclose::kDayCloseStart).enabled || till.isShown(dayclose::kSignInVerified))
            throw DriverError(QStringLiteral("a wrong PIN verified the cashier"));
    });
    run.step(QStringLiteral("till: the cashier signs in by PIN and opens a shift with a float"), [&] {
        till.key(QStringLiteral("Ctrl+A"), dayclose::kSignInPin);
        till.type(dayclose::kSignInPin, kCashier.pin);
        till.waitFor(dayclose::kSignInVerified);
        till.type(dayclose::kDayCloseOpeningFloat, kOpeningFloat);
        till.click(dayclose::kDayCloseStart);
        till.waitFor(dayclose::kDayCloseOpenCard);
    });
}

void tillSurvivesAKill(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till is killed (SIGKILL) and starts again with its session and printer"), [&] {
        till.kill();
        till.start();
        till.waitFor(QStringLiteral("splash"), {}, Device::kWaitMs);
        run.figure(QStringLiteral("till start to its first screen after the kill: %1 ms").arg(till.msSinceStart()));
        till.waitForText(QStringLiteral("dashboard.title"), QStringLiteral("Spice Route"));
        // Every bill saved before the kill is there.
        double sales = 0;
        for (const DayLedger::Bill &b : run.day().bills) sales += b.total;
        if (sales > 0) till.waitForText(QStringLiteral("dashboard.salesTotal"), QStringLiteral("₹%1").arg(sales));
        // The splash holds itself for 2 s by design; the rest is start-up work.
        run.figure(QStringLiteral("till start to its dashboard after the kill: %1 ms").arg(till.msSinceStart()));
        openSettingsPage(till, QStringLiteral("/settings/printer"));
        till.waitForText(QStringLiteral("printer.status.title"), run.printer().host());
        openSettingsPage(till, QStringLiteral("/settings/day-close"));
        till.waitFor(dayclose::kDayCloseOpenCard);
    });
}

namespace {

// Taps `button` until the report opens (a till still loading asks to try again in a moment),
// prints it and leaves it; the bytes the printer received.
QByteArray printReport(DayRun &run, const QString &button, const QString &what) {
    Device &till = run.till();
    QElapsedTimer timer;
    timer.start();
    QString said;
    while (!till.isShown(dayclose::kZReport)) {
        if (timer.elapsed() > Device::kWaitMs)
            throw DriverError(QStringLiteral("%1 did not open; the till said \"%2\"").arg(what, said));
        till.click(button);
        waitUntil(
            [&] {
                if (const auto snack = till.control(QStringLiteral("snackBar.text"))) said = snack->text;
                return till.isShown(dayclose::kZReport);
            },
            3000);
    }
    const int before = run.printer().finished();
    till.click(dayclose::kZReportPrint);
    if (!waitUntil([&] { return run.printer().finished() > before; }, Device::kWaitMs))
        throw DriverError(what + QStringLiteral(" reached no printer"));
    till.click(dayclose::kZReportDone);
    till.waitGone(dayclose::kZReport);
    return run.printer().jobs().last();
}

}  // namespace

void tillClosesTheDay(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: shift close with a blind count; the Z report prints"), [&] {
        openSettingsPage(till, QStringLiteral("/settings/day-close"));
        till.type(dayclose::kDayCloseCounted, kOpeningFloat);
        till.click(dayclose::kDayCloseReconcile);
        till.click(QStringLiteral("confirmDialog.confirm"));  // "Lock & reveal"
        till.click(dayclose::kDayCloseCloseShift);
        if (run.day().bills.isEmpty()) till.click(QStringLiteral("confirmDialog.confirm"));  // "Close with zero"
        till.waitFor(dayclose::kZReport);
        const QByteArray report = printReport(run, dayclose::kDayCloseCloseShift, QStringLiteral("the Z report"));
        const qsizetype pulse = report.indexOf("\x1bp");
        if (pulse < 0) throw DriverError(QStringLiteral("the Z report opens no cash drawer"));
        if (report.indexOf("\x1b!") >= 0 && report.indexOf("\x1b!") < pulse)
            throw DriverError(QStringLiteral("the Z report prints before the drawer pulse"));
    });
    run.step(QStringLiteral("till: end of day; its report prints"), [&] {
        openSettingsPage(till, QStringLiteral("/settings/day-close"));
        printReport(run, dayclose::kDayCloseEndOfDayButton, QStringLiteral("the end-of-day report"));
        till.waitFor(dayclose::kDayCloseStart);
        if (till.isShown(dayclose::kDayCloseEndOfDayButton))
            throw DriverError(QStringLiteral("the day still offers to close after its end"));
    });
}

}  // namespace e2e
