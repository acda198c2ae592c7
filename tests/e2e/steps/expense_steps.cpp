// The second morning's expense: gas paid by UPI, which leaves the drawer alone.
#include "driver/day_run.h"
#include "driver/wait.h"
#include "steps/navigation.h"
#include "steps/owner_cloud.h"
#include "steps/second_day_steps.h"

#include "features/dashboard/object_names.h"
#include "features/expenses/object_names.h"

namespace e2e {

namespace expenses = features::expenses::names;
namespace dashboard = features::dashboard::names;

// Expects a cloud with no expenses at the start: the mistyped attempt is checked against an empty
// collection, and the good one against exactly one document.
void morningExpense(DayRun &run) {
    Device &till = run.till();
    run.step(QStringLiteral("till: an expense for gas, paid by UPI"), [&] {
        openTab(till, QStringLiteral("dashboard"));
        till.click(dashboard::tile(QStringLiteral("/expenses")));
        till.click(expenses::expensesAdd);
        till.waitFor(expenses::expenseForm);
        // A letter in the amount ("25o" for 250) is refused and says why; nothing is saved from it.
        till.type(expenses::formAmount, QStringLiteral("25o"));
        till.waitForText(expenses::formAmount + QStringLiteral(".message"),
                         QStringLiteral("Numbers only: no letters, spaces or commas"));
        till.click(expenses::formSave);
        // Two signs of a refused save: the form is still open and the cloud has no expense. The
        // cloud is read once here; a copy arriving later would still be caught below, where the
        // count must be 1.
        if (!till.isShown(expenses::expenseForm) || !ownerCloud(run).documents(QStringLiteral("expenses")).isEmpty())
            throw DriverError(QStringLiteral("an expense was saved from the mistyped \"25o\""));
        // Select and delete empty the field first, so the message has to vanish on the empty field
        // before the right amount is typed.
        till.key(QStringLiteral("Ctrl+A"), expenses::formAmount);
        till.key(QStringLiteral("Backspace"), expenses::formAmount);
        till.waitGone(expenses::formAmount + QStringLiteral(".message"));
        till.type(expenses::formAmount, kExpenseAmount);
        till.type(expenses::formWhat, kExpenseWhat);
        till.click(expenses::formCategory(QStringLiteral("Gas")));
        till.click(expenses::formPayment(QStringLiteral("UPI")));
        till.click(expenses::formSave);
        // The form closing marks the till's side as done; the cloud copy is awaited separately.
        till.waitGone(expenses::expenseForm);
        const CloudDocuments stored = ownerDocumentsUntil(
            run, QStringLiteral("expenses"), [](const CloudDocuments &docs) { return docs.size() == 1; });
        // Checked before first() is used, which needs a non-empty list.
        if (stored.size() != 1)
            throw DriverError(QStringLiteral("the cloud holds %1 expenses, not the one made").arg(stored.size()));
        const QVariantMap &expense = stored.first().second;
        // The amount is compared as a number, so 250 and 250.0 count as equal however the cloud
        // stores it.
        if (expense.value(QStringLiteral("paymentMethod")).toString() != QLatin1String("UPI") ||
            expense.value(QStringLiteral("amount")).toDouble() != kExpenseAmount.toDouble() ||
            expense.value(QStringLiteral("category")).toString() != QLatin1String("Gas"))
            throw DriverError(QStringLiteral("the cloud's expense is %1 %2 by %3")
                                  .arg(expense.value(QStringLiteral("category")).toString())
                                  .arg(expense.value(QStringLiteral("amount")).toDouble())
                                  .arg(expense.value(QStringLiteral("paymentMethod")).toString()));
        // Paid by UPI: not out of the drawer.
        if (!expense.value(QStringLiteral("tillSessionId")).toString().isEmpty())
            throw DriverError(QStringLiteral("an expense paid by UPI was taken off the drawer"));
        // Looks for the amount inside the text, so a currency sign or label around it does not
        // matter.
        till.waitFor(expenses::expensesTotal, [](const Control &c) { return c.text.contains(kExpenseAmount); });
    });
}

}  // namespace e2e
