/*
 * Answers questions about expenses by taking the box's values, keeping those inside a window of
 * days and sorting them newest first. The totals and the category breakdown are built on those
 * same lists, so they agree with what the lists show. Writes go to the box first and then start
 * the cloud call.
 */
#include "core/database/repositories/expenses_repository.h"

#include "core/database/database_service.h"
#include "core/database/repositories/box_then_cloud.h"
#include "core/firebase/firebase_service.h"

namespace {

using dated_queries::DayWindow;

const DateTime &stampOf(const Expense &expense) {
    return expense.dateTime;
}

double sumOf(const ExpensesRepository::Expenses &expenses) {
    double total = 0;
    for (const auto &expense : expenses) total += expense->amount;
    return total;
}

// The one filter behind all the dated queries. If the last day lies before the first, the window
// holds no time, so the list is empty and its total 0.
ExpensesRepository::Expenses within(const DayWindow &window) {
    return dated_queries::newestFirstWithin(DatabaseService::expensesBox().values(), window, stampOf);
}

}  // namespace

ExpensesRepository::Expenses ExpensesRepository::getAll() const {
    return dated_queries::newestFirst(DatabaseService::expensesBox().values(), stampOf);
}

ExpensesRepository::Expenses ExpensesRepository::getByDate(const DateTime &day) const {
    return within(DayWindow::of(day));
}

ExpensesRepository::Expenses ExpensesRepository::getByDateRange(const DateTime &first, const DateTime &last) const {
    return within(DayWindow::of(first, last));
}

double ExpensesRepository::getTotalExpenses(const DateTime &day) const {
    return sumOf(getByDate(day));
}

double ExpensesRepository::getTotalExpensesRange(const DateTime &first, const DateTime &last) const {
    return sumOf(getByDateRange(first, last));
}

dated_queries::CategoryTotals ExpensesRepository::getCategoryBreakdown(const DateTime &day) const {
    // Newest first, Rent 100, Food 40 and Rent 20 give Rent 120, then Food 40. The spelled-out
    // return type hands over a reference; without it the lambda would copy each category string.
    return dated_queries::sumByCategory(
        getByDate(day), [](const Expense &e) -> const QString & { return e.category; },
        [](const Expense &e) { return e.amount; });
}

QCoro::Task<> ExpensesRepository::save(Expense expense) const {
    QCoro::Task<> storing = box_then_cloud::putThenPush(DatabaseService::expensesBox(), std::move(expense),
                                                        &FirebaseService::syncExpense, QStringLiteral("syncExpense"));
    co_await storing;
}

QCoro::Task<> ExpensesRepository::remove(QString id) const {
    return box_then_cloud::removeThenDelete(DatabaseService::expensesBox(), std::move(id),
                                            &FirebaseService::deleteExpense, QStringLiteral("deleteExpense"));
}
