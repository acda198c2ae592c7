/*
 * Holds the stored expenses as state and reads them anew after each change; the live sync does the
 * same when it reports one, and also invalidates the dashboard's figures.
 */
#include "features/expenses/expenses_providers.h"
#include "core/state/business_scoped.h"

#include "core/sync/back_office_mirrors.h"
#include "core/utils/async.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/dashboard_providers.h"

namespace features::expenses {

// The base is initialised before repository_, so getAll runs on the parameter before it is moved
// from.
ExpensesNotifier::ExpensesNotifier(ExpensesRepository repository)
    : state::StateNotifier<Expenses>(repository.getAll()), repository_(std::move(repository)) {}

Expenses ExpensesNotifier::reload() {
    setState(repository_.getAll());
    return state();
}

QCoro::Task<> ExpensesNotifier::add(Expense expense) {
    return thenReload(repository_.save(std::move(expense)));
}

QCoro::Task<> ExpensesNotifier::remove(QString id) {
    return thenReload(repository_.remove(std::move(id)));
}

QCoro::Task<> ExpensesNotifier::thenReload(QCoro::Task<> change) {
    // The captured self keeps the notifier alive until the write has ended.
    return async::thenAlways(std::move(change), [self = shared_from_this(), this] { reload(); });
}

const state::Provider<void> expenseLiveSyncProvider("expenseLiveSync", [](state::Ref &ref) {
    livesync::runExpenseLiveSync(ref, [ref]() mutable {
        // The refresh can arrive after the provider is gone, when ref may no longer be used.
        if (!ref.mounted()) return;
        ref.notifier(expensesProvider).reload();
        ref.invalidate(features::dashboard::dashboardDataProvider);
        features::dashboard::invalidateReportBills(ref.container());
    });
});
ZERBANO_BUSINESS_SCOPED(expenseLiveSyncProvider, state::ScopedSlot::expenseLiveSync);

}  // namespace features::expenses
