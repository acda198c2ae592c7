// The second evening's payroll on the till: the waiter is marked present and the kitchen hand
// half a day; the waiter's daily salary is set and an advance given, which the books keep as a
// salary expense; the waiter's payslip sends its statement as a WhatsApp link, which says the day
// and the advance.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/books_day_steps.h"
#include "steps/day_steps.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"

#include "features/dashboard/object_names.h"
#include "features/payroll/object_names.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace e2e {

namespace payroll = features::payroll::names;

namespace {

// Text, because it is typed into the salary editor and then awaited as the earned figure: one day
// marked present at 600 a day earns 600.
const QString kDailySalary = QStringLiteral("600");
// Typed into the pay sheet as text, and turned into a number only to compare it with the expense
// the cloud holds.
const QString kAdvance = QStringLiteral("500");

// Finds the cloud's id of a staff member by exact name; the first match wins. It reads the cloud
// once, without waiting, so the member must be there already. It throws instead of returning an
// empty id, since the callers build control names from the result.
QString staffId(DayRun &run, const StaffMember &member) {
    for (const auto &doc : ownerCloud(run).documents(QStringLiteral("staff")))
        if (doc.second.value(QStringLiteral("name")).toString() == member.name) return doc.first;
    throw DriverError(QStringLiteral("the cloud has no staff member %1").arg(member.name));
}

}  // namespace

// The steps build on each other and must stay in this order: the attendance gives the daily salary
// a day to count, and the payslip's statement is expected to show both that day and the advance.
// The till stays on the payroll screen from the first step until the last one leaves it.
void eveningPayroll(DayRun &run) {
    Device &till = run.till();
    // Declared outside the steps because all of them use it; it is empty until the first step has
    // looked it up.
    QString waiter;
    run.step(QStringLiteral("till: attendance for two: the waiter present, the kitchen hand half a day"), [&] {
        waiter = staffId(run, kWaiter);
        const QString cook = staffId(run, kKitchen);
        openTab(till, QStringLiteral("dashboard"));
        till.click(features::dashboard::names::tile(QStringLiteral("/attendance")));
        till.waitFor(payroll::screen);
        till.click(payroll::mark(waiter, QStringLiteral("present")));
        till.click(payroll::mark(cook, QStringLiteral("half")));
        // Serves as both the wait's condition and the final check. Statuses are gathered by staff
        // id, so if a person has several records, the last one in the list counts.
        const auto marked = [&](const CloudDocuments &docs) {
            QHash<QString, QString> status;
            for (const auto &doc : docs)
                status[doc.second.value(QStringLiteral("staffId")).toString()] =
                    doc.second.value(QStringLiteral("status")).toString();
            // A person without a record yet reads as an empty status, which matches neither word,
            // so the wait goes on until both marks are there.
            return status.value(waiter) == QLatin1String("present") && status.value(cook) == QLatin1String("half");
        };
        // The condition is tested again on the documents the wait hands back, so a mark that is
        // absent or different fails here with its own message.
        if (!marked(ownerDocumentsUntil(run, QStringLiteral("attendance"), marked)))
            throw DriverError(QStringLiteral("the cloud's attendance is not the waiter present and the cook half a day"));
    });
    run.step(QStringLiteral("till: the waiter's daily salary is set and an advance given: the books keep it as a "
                            "salary expense paid in cash"),
             [&] {
                 till.click(payroll::tabSalary);
                 // The card's name is also the prefix of its parts: ".line" opens the editor,
                 // ".earned" shows the figure and ".advance" opens the pay sheet.
                 const QString card = payroll::salaryCard(waiter);
                 till.click(card + QStringLiteral(".line"));
                 till.waitFor(payroll::salaryEditor);
                 till.click(payroll::salaryType(QStringLiteral("daily")));
                 till.type(payroll::salaryEditorAmount, kDailySalary);
                 till.click(payroll::salaryEditorSave);
                 till.waitGone(payroll::salaryEditor);
                 // The earned figure is awaited before the advance is given, which shows that the
                 // new salary has been applied to the attendance.
                 till.waitForText(card + QStringLiteral(".earned"), kDailySalary);
                 till.click(card + QStringLiteral(".advance"));
                 till.waitFor(payroll::paySheet);
                 till.type(payroll::payAmount, kAdvance);
                 till.type(payroll::payNote, QStringLiteral("Advance"));
                 till.click(payroll::paySave);
                 till.waitGone(payroll::paySheet);
                 // Picks the expense by its exact title, which carries the waiter's name. An empty
                 // map means it has not arrived, so the same lambda can drive the wait and fetch
                 // the result.
                 const auto advance = [&](const CloudDocuments &docs) {
                     for (const auto &doc : docs)
                         if (doc.second.value(QStringLiteral("title")).toString() ==
                             QStringLiteral("Advance — ") + kWaiter.name)
                             return doc.second;
                     return QVariantMap();
                 };
                 const QVariantMap expense = advance(ownerDocumentsUntil(
                     run, QStringLiteral("expenses"), [&](const CloudDocuments &docs) { return !advance(docs).isEmpty(); }));
                 // Amounts are compared within half a paisa: 500.004 would pass, 500.01 would not.
                 // If the expense never came, the empty map reads as amount 0, which is 500 off,
                 // and the step fails here too.
                 if (std::abs(expense.value(QStringLiteral("amount")).toDouble() - kAdvance.toDouble()) >= 0.005 ||
                     expense.value(QStringLiteral("category")).toString() != QLatin1String("Salary") ||
                     expense.value(QStringLiteral("paymentMethod")).toString() != QLatin1String("Cash"))
                     throw DriverError(QStringLiteral("the advance's expense is %1 in \"%2\" by \"%3\", not %4 of Salary by Cash")
                                           .arg(expense.value(QStringLiteral("amount")).toDouble())
                                           .arg(expense.value(QStringLiteral("category")).toString(),
                                                expense.value(QStringLiteral("paymentMethod")).toString(), kAdvance));
                 // The advance has to leave a second record besides the expense: a salary payment
                 // under the waiter's id. Only its presence is looked for, not its amount.
                 const auto paid = [&](const CloudDocuments &docs) {
                     for (const auto &doc : docs)
                         if (doc.second.value(QStringLiteral("staffId")).toString() == waiter) return true;
                     return false;
                 };
                 if (!paid(ownerDocumentsUntil(run, QStringLiteral("salary_payments"), paid)))
                     throw DriverError(QStringLiteral("the cloud holds no salary payment of %1").arg(kWaiter.name));
             });
    run.step(QStringLiteral("till: the waiter's payslip sends its statement as a WhatsApp link with the day and the "
                            "advance"),
             [&] {
                 // A click on the card itself, without a suffix, opens the payslip.
                 till.click(payroll::salaryCard(waiter));
                 till.waitFor(payroll::payslip);
                 till.click(payroll::payslipWhatsApp);
                 // Handed to the opener: the stand-in xdg-open saw it, or (Qt's offscreen platform opens
                 // no links) the till logged the link that nothing opens.
                 static const QRegularExpression refused(QStringLiteral("openUrl\\(\\) for '(https://wa\\.me/[^']*)'"));
                 QString link;
                 // Each round of the wait looks in both places again, as the link may turn up in
                 // either one some time after the click.
                 const bool opened = waitUntil(
                     [&] {
                         // The file is opened anew each round to see lines added since; while it
                         // cannot be opened, the till's log is still searched. With several links
                         // in it, the last one is kept.
                         QFile log(till.openedFilesLog());
                         if (log.open(QIODevice::ReadOnly))
                             for (const QByteArray &line : log.readAll().split('\n'))
                                 if (line.contains("wa.me/")) link = QString::fromUtf8(line.trimmed());
                         // The log is consulted only while the file has given no link; the capture
                         // takes the address between the quotes.
                         if (link.isEmpty())
                             for (const auto &m : refused.globalMatch(till.logs())) link = m.captured(1);
                         return !link.isEmpty();
                     },
                     Device::kWaitMs);
                 // Everything after the first "text=" is decoded so that it can be compared with
                 // plain words. Without a link the text is empty, and the first phrase wanted
                 // below is reported as absent.
                 const QString text = QUrl::fromPercentEncoding(link.section(QStringLiteral("text="), 1).toUtf8());
                 // The last phrase stops at the minus sign: the advance must appear as a
                 // deduction, whatever way its amount is written.
                 for (const QString &want : {QStringLiteral("Salary statement — ") + kWaiter.name, QStringLiteral("Present"),
                                             QStringLiteral("Advance given: -")})
                     if (!text.contains(want))
                         throw DriverError(QStringLiteral("the statement link's text has no \"%1\": %2").arg(want, text));
                 if (!link.contains(kWaiter.mobile))
                     throw DriverError(QStringLiteral("the statement link %1 is not to %2's number").arg(link, kWaiter.name));
                 // The payslip is closed before the payroll screen it was opened from, each
                 // awaited until gone, so the next click does not land on a screen still closing.
                 till.click(payroll::payslipBack);
                 till.waitGone(payroll::payslip);
                 till.click(payroll::back);
                 till.waitGone(payroll::screen);
             });
}

}  // namespace e2e
