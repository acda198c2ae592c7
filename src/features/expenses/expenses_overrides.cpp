/*
 * Replaces the day close's change provider with a counter: each rerun caused by the expenses
 * returns a higher number, so the result always differs.
 */
#include "features/expenses/expenses_overrides.h"

#include "features/dayclose/day_close_services.h"
#include "features/expenses/expenses_providers.h"

namespace features::expenses {

std::vector<state::Override> expensesOverrides() {
    return {
        features::dayclose::expensesChangeProvider.overrideWith([](state::Ref &ref) {
            static int64_t changes = 0;
            ref.watch(expensesProvider);
            return ++changes;
        }),
    };
}

}  // namespace features::expenses
