// The second day's close: the drawer holds the float less the purchase it paid, the count says so
// with no variance, and the printed Z report lists the morning's money out.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/day_steps.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include "features/dayclose/object_names.h"

#include <QRegularExpression>

#include <cmath>

namespace e2e {

namespace dayclose = features::dayclose::names;

namespace {

bool sameMoney(double a, double b) {
    // Half a paisa of slack absorbs floating-point noise, yet 400.00 and 400.01 still differ.
    return std::abs(a - b) < 0.005;
}

// The amount printed on the line that starts with `label` ("Purchases (2)   Rs.1,000.00"); -1 without one.
double printedAmount(const QString &text, const QString &label) {
    // The label is escaped because the brackets in "Purchases (2)" would otherwise form a group.
    // The lazy run skips blanks and "Rs." but no digit or line break, so the amount must stand
    // last on the label's own line: "1,000.00" is captured and read as 1000.
    const QRegularExpression line(QRegularExpression::escape(label) +
                                  QStringLiteral("[^\\n\\d]*?(\\d[\\d,]*(?:\\.\\d+)?)\\s*(?:\\n|$)"));
    const QRegularExpressionMatch m = line.match(text);
    return m.hasMatch() ? m.captured(1).remove(QLatin1Char(',')).toDouble() : -1;
}

QString expectedDrawer() {
    // The purchase takes 400 out and the rider brings 294 in, so a float of 2000, for example,
    // would leave 1894. It is text without decimals because it is typed into the count field;
    // secondDayClose parses the same text back for its comparison.
    return QString::number(kOpeningFloat.toDouble() - kDrawerPurchase.total + kRiderCash, 'f', 0);
}

}  // namespace

void tillClosesShiftCounting(Device &till, const QString &counted) {
    openSettingsPage(till, QStringLiteral("/settings/day-close"));
    till.type(dayclose::kDayCloseCounted, counted);
    till.click(dayclose::kDayCloseReconcile);
    till.click(QStringLiteral("confirmDialog.confirm"));  // "Lock & reveal"
    till.click(dayclose::kDayCloseCloseShift);
    // A shift with no sale of its own asks before closing with zero sales.
    if (!waitUntil([&] { return till.isShown(dayclose::kZReport) || till.isShown(QStringLiteral("confirmDialog")); },
                   Device::kWaitMs))
        throw DriverError(QStringLiteral("closing the shift opened neither the Z report nor a question"));
    // Both outcomes of the wait above meet here: the question is answered only if it came up, and
    // the Z report is then awaited either way.
    if (till.isShown(QStringLiteral("confirmDialog"))) till.click(QStringLiteral("confirmDialog.confirm"));
    till.waitFor(dayclose::kZReport);
}

// The float typed here is the one expectedDrawer() starts from at the close, so both have to use
// kOpeningFloat.
void secondShiftOpens(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: the cashier opens the second shift, typing the float over the one offered"), [&] {
        openSettingsPage(till, QStringLiteral("/settings/day-close"));
        QString chip;
        // The wait's own result is not used: the lambda fills chip as it polls, and a chip still
        // empty after the timeout is the failure reported below.
        waitUntil(
            [&] {
                // The cashier's chip is found by the name it shows, and its control name is kept
                // for the click. With several matches the last one would win.
                for (const Control &c : till.shownStartingWith(dayclose::signInStaff(QString())))
                    if (c.text.contains(kCashier.name)) chip = c.name;
                return !chip.isEmpty();
            },
            Device::kWaitMs);
        if (chip.isEmpty()) throw DriverError(QStringLiteral("the cashier is not among the shift's openers"));
        till.click(chip);
        till.type(dayclose::kSignInPin, kCashier.pin);
        // The float is typed only once the PIN has been accepted.
        till.waitFor(dayclose::kSignInVerified);
        // The field offers the last closing float: a person selects it and types over it.
        till.key(QStringLiteral("Ctrl+A"), dayclose::kDayCloseOpeningFloat);
        till.type(dayclose::kDayCloseOpeningFloat, kOpeningFloat);
        till.click(dayclose::kDayCloseStart);
        till.waitFor(dayclose::kDayCloseOpenCard);
    });
}

// The order of the three steps matters: the first closes the shift and leaves its Z report open,
// the second reads the stored result of that close, and the third prints from the report still on
// screen.
void secondDayClose(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: the second shift closes with the float less the drawer purchase, plus the rider's cash"), [&] {
        tillClosesShiftCounting(till, expectedDrawer());
    });
    run.step(QStringLiteral("the cloud's second shift expected what was counted: the drawer paid the purchase"), [&] {
        const CloudDocuments shifts = ownerDocumentsUntil(run, QStringLiteral("cash_sessions"), [](const CloudDocuments &docs) {
            int closed = 0;
            for (const auto &doc : docs) closed += doc.second.value(QStringLiteral("status")).toString() == QLatin1String("closed");
            // This is an equality, so a third closed shift would keep the wait from succeeding. In
            // runTheSecondDay the second till's close therefore comes after this step.
            return closed == 2;
        });
        // Points into shifts, which must outlive it. The shift is recognised by a purchase paid
        // from its drawer, not by its position, so the order of the documents does not matter.
        const QVariantMap *second = nullptr;
        for (const auto &doc : shifts)
            if (doc.second.value(QStringLiteral("tillPurchases")).toDouble() > 0) second = &doc.second;
        if (!second) throw DriverError(QStringLiteral("no shift in the cloud took a purchase off its drawer"));
        const double counted = expectedDrawer().toDouble();
        const double purchases = second->value(QStringLiteral("tillPurchases")).toDouble();
        const double expected = second->value(QStringLiteral("expectedCash")).toDouble();
        const double variance = second->value(QStringLiteral("variance")).toDouble();
        // The stored expectation and the stored count are each compared with the typed amount. Had
        // the purchase not been taken off the drawer, expectedCash would be 400 too high and fail
        // here.
        if (second->value(QStringLiteral("status")).toString() != QLatin1String("closed") ||
            !sameMoney(purchases, kDrawerPurchase.total) || !sameMoney(expected, counted) ||
            !sameMoney(second->value(QStringLiteral("countedCash")).toDouble(), counted) || !sameMoney(variance, 0))
            throw DriverError(QStringLiteral("the second shift: status %1, drawer purchases %2, expected %3, counted %4, "
                                             "variance %5; the drawer paid %6 of a %7 float and took %8 from the rider")
                                  .arg(second->value(QStringLiteral("status")).toString())
                                  .arg(purchases)
                                  .arg(expected)
                                  .arg(second->value(QStringLiteral("countedCash")).toDouble())
                                  .arg(variance)
                                  .arg(kDrawerPurchase.total)
                                  .arg(kOpeningFloat)
                                  .arg(kRiderCash));
    });
    run.step(QStringLiteral("till: the second shift's Z report prints the morning's money out"), [&] {
        // Read before the click: a quick print could otherwise already be in the number, and the
        // wait for a higher one would time out.
        const int before = run.printer().finished();
        till.click(dayclose::kZReportPrint);
        if (!waitUntil([&] { return run.printer().finished() > before; }, Device::kWaitMs))
            throw DriverError(QStringLiteral("the second Z report reached no printer"));
        // The newest job is taken to be the report, so nothing else may print on this printer
        // between the click and this line.
        const QString text = QString::fromUtf8(run.printer().jobs().last());
        // 400 from the drawer and 600 on credit make the 1000 of the "Purchases (2)" line; the two
        // lines after it split that sum again. The counts in brackets are part of the labels, so
        // one more purchase or expense in the morning needs a new label here.
        const double bought = kDrawerPurchase.total + kCreditPurchase.total;
        const struct {
            QString label;
            double amount;
        } lines[] = {{QStringLiteral("Expenses (1)"), kExpenseAmount.toDouble()},
                     {QStringLiteral("Purchases (2)"), bought},
                     {QStringLiteral("paid now"), kDrawerPurchase.total},
                     {QStringLiteral("on credit (unpaid)"), kCreditPurchase.total}};
        // A missing line comes back as -1, which equals none of the amounts, so it fails like a
        // wrong figure.
        for (const auto &want : lines) {
            const double printed = printedAmount(text, want.label);
            if (!sameMoney(printed, want.amount))
                throw DriverError(QStringLiteral("the second Z report prints \"%1\" as %2, not %3")
                                      .arg(want.label)
                                      .arg(printed)
                                      .arg(want.amount));
        }
        till.click(dayclose::kZReportDone);
        till.waitGone(dayclose::kZReport);
    });
}

}  // namespace e2e
