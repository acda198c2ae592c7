#include "features/expenses/expenses_routes.h"

#include "core/router/screen_builders.h"
#include "core/state/provider_container.h"
#include "features/expenses/day_book_screen.h"
#include "features/expenses/expenses_screen.h"

namespace features::expenses {

void registerExpensesRoutes() {
    registerScreen(QStringLiteral("/expenses"),
                   [](const Location &) { return new ExpensesScreen(state::ProviderContainer::instance()); });
    registerScreen(QStringLiteral("/day-book"),
                   [](const Location &) { return new DayBookScreen(state::ProviderContainer::instance()); });
}

}  // namespace features::expenses
