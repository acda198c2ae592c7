#pragma once

// The day book's figures of one day: sales, expenses, stock used, the net and the expenses by
// category, all read from the device's own boxes.

#include "core/database/repositories/dated_queries.h"

class BillRepository;
class InventoryRepository;
#include "core/utils/date_time.h"
#include "models/expense.h"

#include <memory>
#include <vector>

namespace features::expenses {

struct DayBookFigures {
    double sales = 0;
    double expenses = 0;
    double stockUsed = 0;
    dated_queries::CategoryTotals breakdown;  // largest first

    double net() const { return sales - expenses - stockUsed; }
    bool isProfit() const { return net() >= 0; }
};

// The figures over the three sums and the day's category totals (sorted here, largest first).
DayBookFigures dayBookFigures(double sales, double expenses, double stockUsed, dated_queries::CategoryTotals breakdown);

// The same for the day of `day`: sales from the bills, stock used from the stock movements, and
// the expenses of the day from `expenses` (every stored expense, newest first, as
// expensesProvider holds them).
DayBookFigures readDayBook(const DateTime &day, const BillRepository &bills,
                           const std::vector<std::shared_ptr<Expense>> &expenses, const InventoryRepository &stock);

// Files the stored bills and stock movements by time, so the first day book opened does not wait
// for a year of them; run once the first screen shows.
void prewarmDayBook();

// How full a category's bar is: its share of the day's expenses, 0 when those are not above 0.
double breakdownShare(double amount, double totalExpenses);

}  // namespace features::expenses
