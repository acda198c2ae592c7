// The desktop till: pairs with the owner's code, adds the loopback printer and prints the test page.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"

#include "features/dayclose/object_names.h"
#include "features/settings/object_names.h"
#include "features/signin/object_names.h"

namespace e2e {

namespace signin = features::signin::names;
namespace settings = features::settings::names;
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
        till.click(QStringLiteral("shell.rail.settings"));
        till.click(settings::row(QStringLiteral("/settings/printer")));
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
        till.click(QStringLiteral("shell.rail.settings"));
        till.click(settings::row(QStringLiteral("/settings/day-close")));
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
        till.waitForText(QStringLiteral("dashboard.title"), QStringLiteral("Spice Route"));
        run.figure(QStringLiteral("till start to its dashboard after the kill: %1 ms").arg(till.msSinceStart()));
        till.click(QStringLiteral("shell.rail.settings"));
        till.click(settings::row(QStringLiteral("/settings/printer")));
        till.waitForText(QStringLiteral("printer.status.title"), run.printer().host());
        till.click(QStringLiteral("shell.rail.settings"));
        till.click(settings::row(QStringLiteral("/settings/day-close")));
        till.waitFor(dayclose::kDayCloseOpenCard);
    });
}

}  // namespace e2e
