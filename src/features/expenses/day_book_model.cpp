/*
 * Works out one day's figures from the bills, the expenses and the stock movements. readDayBook()
 * collects the sums and passes them to dayBookFigures(), which only sorts and packs them and so
 * needs no store. prewarmDayBook() makes the same two repository reads ahead of time and drops
 * their results.
 */
#include "features/expenses/day_book_model.h"

#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/inventory_repository.h"
#include "core/utils/log.h"
#include "features/expenses/expenses_model.h"

#include <algorithm>

namespace features::expenses {

DayBookFigures dayBookFigures(double sales, double expenses, double stockUsed,
                              dated_queries::CategoryTotals breakdown) {
    // A stable sort, so categories with equal amounts keep the order they came in.
    std::stable_sort(breakdown.begin(), breakdown.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return DayBookFigures{sales, expenses, stockUsed, std::move(breakdown)};
}

DayBookFigures readDayBook(const DateTime &day, const BillRepository &bills,
                           const std::vector<std::shared_ptr<Expense>> &expenses, const InventoryRepository &stock) {
    // The total and the breakdown both come from this one selection, so they cover the same
    // expenses.
    const auto ofDay = expensesOnDay(expenses, day);
    return dayBookFigures(bills.getTotalSales(day), expensesTotal(ofDay), stock.getConsumptionCost(day),
                          dated_queries::sumByCategory(
                              ofDay, [](const Expense &e) -> const QString & { return e.category; },
                              [](const Expense &e) { return e.amount; }));
}

void prewarmDayBook() {
    try {
        const DateTime today = DateTime::now();
        BillRepository().getTotalSales(today);
        InventoryRepository().getConsumptionCost(today);
    } catch (const std::exception &e) {
        // A closed store: the first day book files the records itself.
        logLine(QStringLiteral("[DayBook] not prewarmed: %1").arg(QString::fromUtf8(e.what())));
    }
}

double breakdownShare(double amount, double totalExpenses) {
    // Written as a negation so that NaN also gives 0. For example, 250 of 1000 gives 0.25, and a
    // negative amount is held at 0.
    if (!(totalExpenses > 0)) return 0;
    return std::clamp(amount / totalExpenses, 0.0, 1.0);
}

}  // namespace features::expenses
