/*
 * Ties two paths to screen builders. Registering builds nothing; each call of a builder makes a
 * new screen on the container it is handed and returns it to the caller.
 */
#include "features/expenses/expenses_routes.h"

#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "features/expenses/day_book_screen.h"
#include "features/expenses/expenses_screen.h"

namespace features::expenses {

void registerExpensesRoutes() {
    registerScreen(QStringLiteral("/expenses"),
                   [](const Location &, state::ProviderContainer &container) { return new ExpensesScreen(container); });
    registerScreen(QStringLiteral("/day-book"),
                   [](const Location &, state::ProviderContainer &container) { return new DayBookScreen(container); });
}

}  // namespace features::expenses
