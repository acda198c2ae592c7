#include "features/expenses/expenses_providers.h"
#include "core/state/business_scoped.h"

#include "core/sync/back_office_mirrors.h"
#include "features/dashboard/bill_live_sync.h"
#include "features/dashboard/dashboard_providers.h"

#include <exception>

namespace features::expenses {

ExpensesNotifier::ExpensesNotifier(ExpensesRepository repository)
    : state::StateNotifier<Expenses>(repository.getAll()), repository_(std::move(repository)) {}

Expenses ExpensesNotifier::reload() {
    setState(repository_.getAll());
    return state();
}

QCoro::Task<> ExpensesNotifier::add(Expense expense) {
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        co_await repository_.save(std::move(expense));
    } catch (...) {
        failure = std::current_exception();
    }
    reload();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> ExpensesNotifier::remove(QString id) {
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        co_await repository_.remove(std::move(id));
    } catch (...) {
        failure = std::current_exception();
    }
    reload();
    if (failure) std::rethrow_exception(failure);
}

const state::Provider<void> expenseLiveSyncProvider("expenseLiveSync", [](state::Ref &ref) {
    livesync::runExpenseLiveSync(ref, [ref]() mutable {
        if (!ref.mounted()) return;
        ref.notifier(expensesProvider).reload();
        ref.invalidate(features::dashboard::dashboardDataProvider);
        features::dashboard::invalidateReportBills(ref.container());
    });
});
ZERBANO_BUSINESS_SCOPED(expenseLiveSyncProvider, state::ScopedSlot::expenseLiveSync);

}  // namespace features::expenses
