#pragma once

namespace features::expenses {

// Attaches "/expenses" and "/day-book" (the dashboard's Expenses and Day Book tiles show from then on).
void registerExpensesRoutes();

}  // namespace features::expenses
