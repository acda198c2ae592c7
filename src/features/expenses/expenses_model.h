#pragma once

// What the expenses screen, its form and its date bar show and decide, without widgets.

#include "core/database/repositories/expenses_repository.h"
#include "core/utils/date_time.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace features::expenses {

// ---- the shown day -----------------------------------------------------------------------
// "Today", "Yesterday", else "5 Mar 2025"; by calendar day, so a change of clocks changes nothing.
QString expenseDayLabel(const DateTime &day, const DateTime &now);
// Local midnight `days` calendar days away.
DateTime stepDay(const DateTime &day, int days);
// The next-day chevron works only before today.
bool canStepForward(const DateTime &day, const DateTime &now);
// The date picker's first day: 1 January three years back.
DateTime firstPickableDay(const DateTime &now);

// ---- the day's list ----------------------------------------------------------------------
// The expenses on the day's calendar date, in the list's order; `all` is newest first, as
// expensesProvider holds it.
ExpensesRepository::Expenses expensesOnDay(const ExpensesRepository::Expenses &all, const DateTime &day);
double expensesTotal(const ExpensesRepository::Expenses &expenses);
// "<n> entries".
QString entriesText(std::size_t count);
// "9:05 AM", "12:30 PM".
QString expenseTimeText(const DateTime &at);
// "<category> · <payment method> · <time>".
QString expenseSubtitle(const Expense &expense);

// ---- the form ----------------------------------------------------------------------------
const QStringList &builtInExpenseCategories();
// The built-in categories, then the custom ones that are not built in.
QStringList categoryChips(const QStringList &custom);
// "Cash", "UPI" (where the region has it), "Card".
QStringList paymentChips(bool upiEnabled);

struct ExpenseFormState {
    QString amount;
    QString title;
    QString note;
    QString category = QStringLiteral("Ingredients");
    QString paymentMethod = QStringLiteral("Cash");
    DateTime date;
    bool fromTill = false;
    bool operator==(const ExpenseFormState &) const = default;
};

// A new expense is dated now on today and at noon on an earlier day; an edit keeps its own.
ExpenseFormState expenseFormFor(const std::optional<Expense> &editing, const DateTime &shownDay, const DateTime &now);
// Choosing a method other than Cash takes the till flag off.
ExpenseFormState withPaymentMethod(ExpenseFormState form, const QString &method);
// The till row shows for Cash while this counter has an uncounted shift or the flag is on.
bool tillRowVisible(const ExpenseFormState &form, bool hasTillSession);

// The expense to store, or none when the amount is not above 0 ("Enter a valid amount").
std::optional<Expense> expenseToSave(const ExpenseFormState &form, const std::optional<Expense> &editing,
                                     const std::optional<QString> &tillSessionNow, const QString &newId);

// ---- the report ----------------------------------------------------------------------------
struct ReportPeriod {
    DateTime first;
    DateTime last;
    QString label;
};
ReportPeriod dayPeriod(const DateTime &day);
// The whole calendar month of the day.
ReportPeriod monthPeriod(const DateTime &day);

// "“<title>” — <amount> will be removed."
QString deleteExpenseText(const Expense &expense, const QString &amountText);

}  // namespace features::expenses
