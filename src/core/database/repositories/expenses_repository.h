#pragma once

#include "core/database/repositories/dated_queries.h"
#include "core/utils/date_time.h"
#include "models/expense.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

// The expenses in the box "expenses", each under its id. Holds no state: every query reads the
// box anew. Lists are newest first by `dateTime`; a day runs from local midnight for 24 hours.
class ExpensesRepository {
public:
    using ExpensePtr = std::shared_ptr<Expense>;
    using Expenses = std::vector<ExpensePtr>;

    Expenses getAll() const;
    // The expenses of `day`'s calendar day.
    Expenses getByDate(const DateTime &day) const;
    // From `first`'s calendar day to `last`'s, both included.
    Expenses getByDateRange(const DateTime &first, const DateTime &last) const;
    double getTotalExpenses(const DateTime &day) const;
    double getTotalExpensesRange(const DateTime &first, const DateTime &last) const;
    // The day's amounts per category, the categories in the order they first occur newest first.
    dated_queries::CategoryTotals getCategoryBreakdown(const DateTime &day) const;

    // Each completes once the box write is done; the cloud push or delete runs on without the caller.
    QCoro::Task<> save(Expense expense) const;
    QCoro::Task<> remove(QString id) const;
};
