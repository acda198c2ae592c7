#pragma once

// The stored expenses, newest first, the day the expense screens show, and the live mirror of
// other devices' expenses (desk roles only).

#include "core/database/repositories/expenses_repository.h"
#include "core/state/business_scoped.h"
#include "core/state/providers.h"

#include <QCoroTask>

namespace features::expenses {

using Expenses = ExpensesRepository::Expenses;

class ExpensesNotifier final : public state::StateNotifier<Expenses> {
public:
    explicit ExpensesNotifier(ExpensesRepository repository);

    // Stores the expense under its id (an edit replaces it), then reloads; a failed write
    // reloads and reaches the caller.
    QCoro::Task<> add(Expense expense);
    QCoro::Task<> remove(QString id);
    Expenses reload();

private:
    QCoro::Task<> thenReload(QCoro::Task<> change);

    ExpensesRepository repository_;
};

inline const auto expensesRepositoryProvider =
    state::Provider<ExpensesRepository>("expensesRepository", [](state::Ref &) { return ExpensesRepository(); });
inline const auto expensesProvider = state::StateNotifierProvider<ExpensesNotifier>("expenses", [](state::Ref &ref) {
    return std::make_unique<ExpensesNotifier>(ref.watch(expensesRepositoryProvider));
});
ZERBANO_RELOADED_FROM_BOX(expensesProvider, state::ReloadSlot::expenses);
// Local midnight of the day the expense screens show.
inline const auto expenseDateProvider =
    state::StateProvider<DateTime>("expenseDate", [](state::Ref &) { return DateTime::now().startOfDay(); });

// No value: the live mirror of the last 30 days of "expenses"; its refresh reloads the list and
// invalidates the day's figures.
extern const state::Provider<void> expenseLiveSyncProvider;

}  // namespace features::expenses
