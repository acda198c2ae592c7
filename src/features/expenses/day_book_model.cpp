#include "features/expenses/day_book_model.h"

#include "core/database/repositories/bill_repository.h"
#include "core/database/repositories/expenses_repository.h"
#include "core/database/repositories/inventory_repository.h"

#include <algorithm>

namespace features::expenses {

DayBookFigures dayBookFigures(double sales, double expenses, double stockUsed,
                              dated_queries::CategoryTotals breakdown) {
    std::stable_sort(breakdown.begin(), breakdown.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return DayBookFigures{sales, expenses, stockUsed, std::move(breakdown)};
}

DayBookFigures readDayBook(const DateTime &day, const BillRepository &bills, const ExpensesRepository &expenses,
                           const InventoryRepository &stock) {
    return dayBookFigures(bills.getTotalSales(day), expenses.getTotalExpenses(day), stock.getConsumptionCost(day),
                          expenses.getCategoryBreakdown(day));
}

double breakdownShare(double amount, double totalExpenses) {
    if (!(totalExpenses > 0)) return 0;
    return std::clamp(amount / totalExpenses, 0.0, 1.0);
}

}  // namespace features::expenses
