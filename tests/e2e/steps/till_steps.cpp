// The desktop till: pairs with the owner's code, adds the loopback printer and prints the test page.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/navigation.h"

#include "features/dayclose/object_names.h"

#include "features/signin/object_names.h"
#include "steps/money_checks.h"
#include "steps/owner_cloud.h"
#include "steps/shared_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace e2e {

namespace signin = features::signin::names;
namespace dayclose = features::dayclose::names;

void tillPairs(DayRun &run, const QString &code, const QString &businessName) {
    Device &till = run.till();
    run.step(QStringLiteral("till pairs with the owner's code and lands on the dashboard"), [&] {
        // Selects what the field holds, so the typed code replaces the one refused earlier instead
        // of being added to it.
        till.key(QStringLiteral("Ctrl+A"), signin::kWindowsCode);
        till.type(signin::kWindowsCode, code);
        till.click(signin::kWindowsSubmit);
        till.waitFor(QStringLiteral("dashboard"));
        till.waitForText(QStringLiteral("dashboard.title"), businessName);
    });
}

// Works on any device handed in, and its errors name that device. It leaves the printer settings
// page open, and tillAddsThePrinter taps a control there without navigating again.
void tillConnectsTheLoopbackPrinter(DayRun &run, Device &till) {
    openSettingsPage(till, QStringLiteral("/settings/printer"));
    till.click(QStringLiteral("printer.action.wifi"));
    // Address and port are both selected before typing, so values already in the fields are
    // replaced.
    till.key(QStringLiteral("Ctrl+A"), QStringLiteral("wifiPrinter.address"));
    till.type(QStringLiteral("wifiPrinter.address"), run.printer().host());
    till.key(QStringLiteral("Ctrl+A"), QStringLiteral("wifiPrinter.port"));
    till.type(QStringLiteral("wifiPrinter.port"), QString::number(run.printer().port()));
    till.click(QStringLiteral("wifiPrinter.connect"));
    till.waitGone(QStringLiteral("wifiPrinter"));
    // Counted before the tap: a quick print could otherwise be finished and counted already, and
    // the wait for a higher number would run out. Jobs from before the tap do not satisfy the wait
    // either.
    const int before = run.printer().finished();
    till.click(QStringLiteral("printer.action.testPrint"));
    till.waitForText(QStringLiteral("snackBar.text"), QStringLiteral("Test sent to the printer"));
    if (!waitUntil([&] { return run.printer().finished() > before; }, Device::kWaitMs))
        throw DriverError(QStringLiteral("%1's test page reached no printer").arg(till.name()));
    const QByteArray page = run.printer().jobs().last();
    // ESC @ is the ESC/POS command that initialises the printer, so the page must begin by
    // resetting whatever an earlier job left set.
    if (!page.startsWith("\x1b@"))
        throw DriverError(QStringLiteral("%1's test page does not start with ESC @").arg(till.name()));
}

void tillAddsThePrinter(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till adds the loopback printer and prints the test page"), [&] {
        tillConnectsTheLoopbackPrinter(run, till);
        // The till is the shop's kitchen-ticket printer: it prints them while the cloud is away too.
        till.click(QStringLiteral("printer.kotDevice.use"));
        till.waitForText(QStringLiteral("snackBar.text"),
                         QStringLiteral("This device now prints the kitchen tickets."));
    });
}

void tillOpensTheShift(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: the cashier's wrong PIN opens nothing"), [&] {
        openSettingsPage(till, QStringLiteral("/settings/day-close"));
        QString chip;
        // The result is not used because an empty chip tells the same thing. The lookup repeats
        // since the staff chips may appear after the page does.
        waitUntil(
            [&] {
                // The chip is recognised by the cashier's name in its text, because the staff id
                // in the control's name is not known here. The full control name is kept for the
                // tap.
                for (const Control &c : till.shownStartingWith(dayclose::signInStaff(QString())))
                    if (c.text.contains(kCashier.name)) chip = c.name;
                return !chip.isEmpty();
            },
            Device::kWaitMs);
        if (chip.isEmpty()) throw DriverError(QStringLiteral("the cashier is not among the shift's openers"));
        till.click(chip);
        till.type(dayclose::kSignInPin, QStringLiteral("9999"));
        // Two signs must agree: the start button is shown but not enabled, and the mark of a
        // verified sign-in is absent.
        if (till.waitFor(dayclose::kDayCloseStart).enabled || till.isShown(dayclose::kSignInVerified))
            throw DriverError(QStringLiteral("a wrong PIN verified the cashier"));
    });
    run.step(QStringLiteral("till: the cashier signs in by PIN and opens a shift with a float"), [&] {
        // The wrong PIN from the step before may still be in the field, so it is selected and
        // typed over.
        till.key(QStringLiteral("Ctrl+A"), dayclose::kSignInPin);
        till.type(dayclose::kSignInPin, kCashier.pin);
        till.waitFor(dayclose::kSignInVerified);
        // Typed after the PIN is verified. tillClosesTheDay later types the same amount as the
        // counted cash.
        till.type(dayclose::kDayCloseOpeningFloat, kOpeningFloat);
        till.click(dayclose::kDayCloseStart);
        till.waitFor(dayclose::kDayCloseOpenCard);
    });
}

void tillSurvivesAKill(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till is killed (SIGKILL) and starts again with its session and printer"), [&] {
        // SIGKILL leaves the process no chance to write anything on its way out, so whatever the
        // checks below find must have been stored earlier.
        till.kill();
        till.start();
        till.waitFor(QStringLiteral("splash"), {}, Device::kWaitMs);
        run.figure(QStringLiteral("till start to its first screen after the kill: %1 ms").arg(till.msSinceStart()));
        till.waitForText(QStringLiteral("dashboard.title"), QStringLiteral("Spice Route"));
        // Every bill saved before the kill is there.
        double sales = 0;
        // Adds up the bills without looking at their voided flag, so this belongs before
        // ownerVoidsABill, which in turn looks for a sale made after the kill.
        for (const DayLedger::Bill &b : run.day().bills) sales += b.total;
        // With no sales yet there is no amount to wait for, and the check is passed over.
        if (sales > 0) till.waitForText(QStringLiteral("dashboard.salesTotal"), QStringLiteral("₹%1").arg(sales));
        // The splash holds itself for 2 s by design; the rest is start-up work.
        run.figure(QStringLiteral("till start to its dashboard after the kill: %1 ms").arg(till.msSinceStart()));
        openSettingsPage(till, QStringLiteral("/settings/printer"));
        // The printer's address was typed in before the kill, so seeing it here shows that the
        // printer setting was kept.
        till.waitForText(QStringLiteral("printer.status.title"), run.printer().host());
        openSettingsPage(till, QStringLiteral("/settings/day-close"));
        // The open card shows that the shift opened before the kill is still open.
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
    // A report that is already open is not asked for again: the loop is skipped and printing
    // starts at once. Otherwise each round taps the button and gives the report 3 seconds to
    // appear.
    while (!till.isShown(dayclose::kZReport)) {
        // The time limit is tested between rounds, so the whole wait can run past kWaitMs by about
        // one round.
        if (timer.elapsed() > Device::kWaitMs)
            throw DriverError(QStringLiteral("%1 did not open; the till said \"%2\"").arg(what, said));
        till.click(button);
        waitUntil(
            [&] {
                // Keeps the latest message, so the error can quote what the till answered even
                // after the message has gone.
                if (const auto snack = till.control(QStringLiteral("snackBar.text"))) said = snack->text;
                return till.isShown(dayclose::kZReport);
            },
            3000);
    }
    // Taken before the tap, as with the test page, so that only a job finished afterwards ends the
    // wait.
    const int before = run.printer().finished();
    till.click(dayclose::kZReportPrint);
    if (!waitUntil([&] { return run.printer().finished() > before; }, Device::kWaitMs))
        throw DriverError(what + QStringLiteral(" reached no printer"));
    till.click(dayclose::kZReportDone);
    till.waitGone(dayclose::kZReport);
    // Takes the newest job as the report, so nothing else may print to this printer between the
    // tap and this line.
    return run.printer().jobs().last();
}

// The first amount in `text` ("₹1,234.50", "Rs. 389"), grouping dropped; -1 without one.
double amountIn(const QString &text) {
    // The match starts at the first digit, so the dot in "Rs. 389" is not part of it. "₹1,234.50"
    // is captured as "1,234.50" and becomes 1234.5. Commas are dropped wherever they stand, so
    // "1,00,000" gives 100000.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d[\\d,]*(?:\\.\\d+)?)")).match(text);
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char(',')).toDouble() : -1;
}

// Half a paisa of tolerance absorbs the rounding of floating-point sums, while amounts one paisa
// apart still differ.
bool sameMoney(double a, double b) {
    return std::abs(a - b) < 0.005;
}

// On the open Z report: Share PDF keeps a copy under "<Documents>/Zerbano" and hands it on; the
// copy holds India's sections and the day's totals.
void zReportPdfHoldsTheDay(DayRun &run, double sales) {
    // The Z report must be open, because the share button is on it. The report is still open
    // afterwards for the printing step.
    Device &till = run.till();
    const QString file = shareAndKeep(till, dayclose::kZReportShare, QStringLiteral("zreport_*.pdf"));
    const QString text = pdfText(file);
    for (const QString &want : {QStringLiteral("Z-REPORT / DAY CLOSE"), QStringLiteral("Spice Route"),
                                QStringLiteral("Sales"), QStringLiteral("Cash Drawer"), QStringLiteral("GST ("),
                                QStringLiteral("Cashier"), QStringLiteral("Zerbano POS")})
        if (!text.contains(want)) throw DriverError(QStringLiteral("the Z report PDF has no \"%1\"").arg(want));
    // The layout mode of pdfText keeps label and amount on one line, and \s+ spans the gap between
    // the columns. From "Total Sales   Rs. 1,234.50" the capture is "Rs. 1,234.50", which amountIn
    // reads as 1234.5.
    const QRegularExpressionMatch total =
        QRegularExpression(QStringLiteral("Total Sales\\s+(Rs\\.\\s*\\S+)")).match(text);
    if (!total.hasMatch() || !sameMoney(amountIn(total.captured(1)), sales))
        throw DriverError(QStringLiteral("the Z report PDF's Total Sales is \"%1\", the day's sales %2")
                              .arg(total.captured(1))
                              .arg(sales));
    qsizetype made = 0, voided = 0;
    // The conditional picks which counter to raise, so each bill is counted once. Six bills with
    // one voided give 5 and 1.
    for (const DayLedger::Bill &b : run.day().bills) (b.voided ? voided : made)++;
    const QString bills = QStringLiteral("%1 / %2").arg(made).arg(voided);
    // The closing \b keeps "5 / 1" from matching "5 / 12", and the label in front keeps it from
    // matching inside "15 / 1".
    if (!QRegularExpression(QStringLiteral("Bills / Voids\\s+%1\\s*/\\s*%2\\b").arg(made).arg(voided))
             .match(text)
             .hasMatch())
        throw DriverError(QStringLiteral("the Z report PDF does not count %1 bills / voids").arg(bills));
}

// The Z report screen's "Total sales" is the day's non-voided bills, the cloud's stored bills and
// the owner's dashboard alike.
void zReportTotalAgrees(DayRun &run, double sales) {
    Device &till = run.till();
    const double shown = amountIn(till.text(dayclose::zReportSalesValue(QStringLiteral("Total sales"))));
    if (!sameMoney(shown, sales))
        throw DriverError(
            QStringLiteral("the Z report shows total sales %1, the day's bills add up to %2").arg(shown).arg(sales));
    // Stays -1 until the cloud has been read. It is declared outside the lambda so that the error
    // can name the last sum found.
    double stored = -1;
    // Reads all bills afresh at each poll, because the till's last bills may reach the cloud after
    // the report has opened.
    const auto cloudAgrees = [&] {
        QList<QVariantMap> bills;
        for (const auto &doc : ownerCloud(run).documents(QStringLiteral("bills"))) bills.append(doc.second);
        stored = salesOf(bills);
        return sameMoney(stored, shown);
    };
    if (!waitUntil(cloudAgrees, Device::kWaitMs))
        throw DriverError(
            QStringLiteral("the Z report shows total sales %1, the cloud's bills add up to %2").arg(shown).arg(stored));
    // The phone is compared with the amount the report shows. As that already equals the ledger
    // and the cloud, all four agree.
    run.owner().waitForText(QStringLiteral("dashboard.salesTotal"), QStringLiteral("₹%1").arg(shown));
}

}  // namespace

void tillClosesTheDay(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: shift close with a blind count typed key by key; the Z report opens"), [&] {
        openSettingsPage(till, QStringLiteral("/settings/day-close"));
        // The counted cash is the opening float, whatever was sold: this step checks that the
        // shift closes, not that the drawer balances.
        till.type(dayclose::kDayCloseCounted, kOpeningFloat);
        till.click(dayclose::kDayCloseReconcile);
        till.click(QStringLiteral("confirmDialog.confirm"));  // "Lock & reveal"
        till.click(dayclose::kDayCloseCloseShift);
        // A second confirmation is expected just on a day without bills. On other days this tap
        // would look for a dialog that is not expected.
        if (run.day().bills.isEmpty()) till.click(QStringLiteral("confirmDialog.confirm"));  // "Close with zero"
        till.waitFor(dayclose::kZReport);
    });
    // Worked out once, after the close, from the run's own ledger. Both checks below use it, so
    // screen and PDF are held to the same figure.
    const double sales = liveSales(run.day());
    run.step(QStringLiteral("till: the Z report's total is the stored bills' and the dashboard's"),
             [&] { zReportTotalAgrees(run, sales); });
    // Goes before the printing step, since printReport closes the report at its end.
    run.step(QStringLiteral("till: the Z report's PDF is kept in Documents and holds the day"),
             [&] { zReportPdfHoldsTheDay(run, sales); });
    run.step(QStringLiteral("till: the Z report prints"), [&] {
        // The report is still open from the close, so the button passed here is not tapped and the
        // shift is not closed again.
        const QByteArray report = printReport(run, dayclose::kDayCloseCloseShift, QStringLiteral("the Z report"));
        // ESC p is the ESC/POS pulse that opens the cash drawer. The letter p is no hex digit, so
        // the escape in the literal ends after 1b.
        const qsizetype pulse = report.indexOf("\x1bp");
        if (pulse < 0) throw DriverError(QStringLiteral("the Z report opens no cash drawer"));
        // ESC ! sets the print mode and is taken here as the start of the printed text. With the
        // pulse at byte 2 and the first ESC ! at byte 7 the report passes; the other way round it
        // fails. A report without ESC ! gives -1 and is not judged.
        if (report.indexOf("\x1b!") >= 0 && report.indexOf("\x1b!") < pulse)
            throw DriverError(QStringLiteral("the Z report prints before the drawer pulse"));
    });
    run.step(QStringLiteral("till: end of day; its report prints"), [&] {
        openSettingsPage(till, QStringLiteral("/settings/day-close"));
        // Here no report is open yet, so printReport taps the button itself. The returned bytes
        // are not looked at: it is enough that a job reached the printer.
        printReport(run, dayclose::kDayCloseEndOfDayButton, QStringLiteral("the end-of-day report"));
        // The start button coming back marks the end of the day. Waiting for it first lets the
        // page settle before the absence of the end-of-day button is tested.
        till.waitFor(dayclose::kDayCloseStart);
        if (till.isShown(dayclose::kDayCloseEndOfDayButton))
            throw DriverError(QStringLiteral("the day still offers to close after its end"));
    });
}

}  // namespace e2e
