/*
 * Holds the decisions behind the expense screens as plain functions: they take the current time,
 * the open shift and new ids as arguments and keep no state beyond the fixed category list. One
 * group works on days and picks a day's expenses out of the sorted list. Another carries the form
 * from expenseFormFor through withPaymentMethod to expenseToSave, which checks the amount and
 * builds what is stored. The last gives the periods for reports.
 */
#include "features/expenses/expenses_model.h"

#include "core/printer/ticket_dates.h"
#include "core/region/figure_bounds.h"
#include "core/utils/number_format.h"

#include <algorithm>
#include <cmath>

namespace features::expenses {

namespace {

// Compares the calendar fields as they stand, so both times must already be local.
bool sameDate(const DateTime &a, const DateTime &b) {
    return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

}  // namespace

QString expenseDayLabel(const DateTime &day, const DateTime &now) {
    const DateTime today = now.toLocal().startOfDay();
    const DateTime shown = day.toLocal();
    if (sameDate(shown, today)) return QStringLiteral("Today");
    // By date and not by hours: at 1:00 on 5 March, an expense from 23:30 on 4 March is already
    // yesterday's.
    if (sameDate(shown, today.addDays(-1))) return QStringLiteral("Yesterday");
    return ticket_dates::format(shown, QStringLiteral("d MMM yyyy"));
}

DateTime stepDay(const DateTime &day, int days) {
    return day.toLocal().startOfDay().addDays(days);
}

bool canStepForward(const DateTime &day, const DateTime &now) {
    // Both sides are cut to midnight, so an earlier hour of today does not count as an earlier
    // day.
    return day.toLocal().startOfDay().isBefore(now.toLocal().startOfDay());
}

DateTime firstPickableDay(const DateTime &now) {
    return DateTime::local(now.toLocal().year() - 3, 1, 1);
}

ExpensesRepository::Expenses expensesOnDay(const ExpensesRepository::Expenses &all, const DateTime &day) {
    // Two binary searches over the newest-first list: a day switch costs no scan of the year.
    const auto window = dated_queries::DayWindow::of(day.toLocal());
    // Skips the entries at or after the window's end. The search relies on the newest-first order;
    // an unsorted list would give a wrong range.
    const auto first =
        std::partition_point(all.begin(), all.end(), [&](const auto &e) { return !e->dateTime.isBefore(window.end); });
    // Goes on from there to the first entry before the window's start. An expense at exactly
    // midnight belongs to the day that begins then. A day without expenses gives an empty range.
    const auto last =
        std::partition_point(first, all.end(), [&](const auto &e) { return !e->dateTime.isBefore(window.start); });
    return ExpensesRepository::Expenses(first, last);
}

double expensesTotal(const ExpensesRepository::Expenses &expenses) {
    double total = 0;
    for (const auto &expense : expenses) total += expense->amount;
    return total;
}

QString entriesText(std::size_t count) {
    return QStringLiteral("%1 entries").arg(count);
}

QString expenseTimeText(const DateTime &at) {
    const DateTime local = at.toLocal();
    const int hour = local.hour();
    // Hour 0 becomes 12 AM, 12 stays 12 PM and 13 becomes 1 PM.
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(twelve)
        .arg(local.minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString expenseSubtitle(const Expense &expense) {
    return expense.category + QStringLiteral(" · ") + expense.paymentMethod + QStringLiteral(" · ") +
           expenseTimeText(expense.dateTime);
}

const QStringList &builtInExpenseCategories() {
    // expenseCategoryIcon matches these names exactly, so a new spelling here needs the same
    // change there to keep its icon.
    static const QStringList categories = {QStringLiteral("Ingredients"), QStringLiteral("Salary"),
                                           QStringLiteral("Rent"),        QStringLiteral("Electricity"),
                                           QStringLiteral("Gas"),         QStringLiteral("Maintenance"),
                                           QStringLiteral("Other")};
    return categories;
}

QStringList categoryChips(const QStringList &custom) {
    QStringList chips = builtInExpenseCategories();
    for (const QString &category : custom)
        if (!builtInExpenseCategories().contains(category)) chips.push_back(category);
    return chips;
}

QStringList paymentChips(bool upiEnabled) {
    if (upiEnabled) return {QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Card")};
    return {QStringLiteral("Cash"), QStringLiteral("Card")};
}

ExpenseFormState expenseFormFor(const std::optional<Expense> &editing, const DateTime &shownDay, const DateTime &now) {
    ExpenseFormState form;
    if (!editing) {
        const DateTime day = shownDay.toLocal().startOfDay();
        // With today on 5 March, a form opened on 3 March is dated 3 March 12:00.
        form.date = sameDate(day, now.toLocal()) ? now : DateTime::local(day.year(), day.month(), day.day(), 12);
        return form;
    }
    const double amount = editing->amount;
    // Whole amounts lose their decimals: 500 is shown as “500” and 99.5 as “99.50”.
    form.amount = std::trunc(amount) == amount ? fmt::fixed(amount, 0) : fmt::fixed(amount, 2);
    form.title = editing->title;
    form.note = editing->note;
    form.category = editing->category;
    form.paymentMethod = editing->paymentMethod;
    form.date = editing->dateTime;
    // The flag is not stored by itself; a non-empty shift id on the expense stands for it.
    form.fromTill = !editing->tillSessionId.isEmpty();
    return form;
}

ExpenseFormState withPaymentMethod(ExpenseFormState form, const QString &method) {
    form.paymentMethod = method;
    if (method != QLatin1String("Cash")) form.fromTill = false;
    return form;
}

bool tillRowVisible(const ExpenseFormState &form, bool hasTillSession) {
    // The flag alone keeps the row visible, so an expense paid from an earlier shift's till can
    // still have it taken off when no shift is open.
    return form.paymentMethod == QLatin1String("Cash") && (hasTillSession || form.fromTill);
}

// Builds a fresh Expense for an edit too, so a field that is not set here gets its default and not
// the old value.
std::optional<Expense> expenseToSave(const ExpenseFormState &form, const std::optional<Expense> &editing,
                                     const std::optional<QString> &tillSessionNow, const QString &newId) {
    bool ok = false;
    double amount = form.amount.trimmed().toDouble(&ok);
    if (!ok) amount = 0;
    // Text that is not a number has become 0 and fails here. Written as “not above 0”, the test
    // also refuses NaN, which “amount <= 0” would let through.
    if (!(amount > 0) || !bounds::isAmountWithin(amount)) return std::nullopt;
    Expense expense;
    expense.id = editing ? editing->id : newId;
    const QString title = form.title.trimmed();
    // An expense without a title of its own is listed under its category.
    expense.title = title.isEmpty() ? form.category : title;
    expense.amount = amount;
    expense.category = form.category;
    expense.paymentMethod = form.paymentMethod;
    expense.note = form.note.trimmed();
    expense.dateTime = form.date;
    if (form.fromTill) {
        // An edit stays with the shift it was paid from, even if another is open now. A newly set
        // flag takes the current shift, or an empty id when there is none.
        if (editing && !editing->tillSessionId.isEmpty())
            expense.tillSessionId = editing->tillSessionId;
        else
            expense.tillSessionId = tillSessionNow.value_or(QString());
    }
    return expense;
}

ReportPeriod dayPeriod(const DateTime &day) {
    const DateTime first = day.toLocal().startOfDay();
    // Both ends are the same day, as last is the final day of the period and not the day after.
    return {first, first, ticket_dates::format(first, QStringLiteral("d MMM yyyy"))};
}

ReportPeriod monthPeriod(const DateTime &day) {
    const DateTime local = day.toLocal();
    const DateTime first = DateTime::local(local.year(), local.month(), 1);
    // The day before the first of the next month, so February 2025 ends on the 28th without a
    // table of month lengths. December passes month 13 and relies on DateTime::local to carry it
    // into January.
    const DateTime last = DateTime::local(local.year(), local.month() + 1, 1).addDays(-1);
    return {first, last, ticket_dates::format(first, QStringLiteral("MMMM yyyy"))};
}

QString deleteExpenseText(const Expense &expense, const QString &amountText) {
    return QStringLiteral("“%1” — %2 will be removed.").arg(expense.title, amountText);
}

}  // namespace features::expenses
