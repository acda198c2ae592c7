/*
 * Derives the account balances and today's transfers from the lists of other providers, so neither
 * keeps a copy that could drift. Balances combine those lists with the packed bill rows of
 * BillLedger, which prewarming can fill ahead of the first balance.
 */
#include "features/bank/bank_providers.h"

#include "core/database/database_service.h"
#include "core/utils/clock.h"
#include "features/accounts/accounts_repository.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/expenses/expenses_providers.h"

namespace features::bank {

namespace {

// Gives an empty list while the stream has no value yet, so a balance is computed from what is
// there instead of waiting.
template <typename T>
std::vector<T> latestOf(state::Ref &ref, const state::StreamProvider<std::vector<T>> &provider) {
    const auto *list = ref.watch(provider).latestOrNull();
    return list ? *list : std::vector<T>{};
}

}  // namespace

const state::Provider<AccountBalances> accountBalancesProvider("accountBalances", [](state::Ref &ref) {
    const auto accounts = latestOf(ref, accounts::moneyAccountsProvider);
    // The watches below are not reached here, so without accounts only a change of the account
    // list leads to a new result.
    if (accounts.empty()) return AccountBalances{};
    const auto claims = resolveMethodClaims(accounts);
    const auto transfers = latestOf(ref, accounts::fundTransfersProvider);
    const auto &expenses = ref.watch(expenses::expensesProvider);
    const auto purchases = latestOf(ref, accounts::purchasesForBalanceProvider);
    const auto postings = latestOf(ref, accounts::accountMovementsProvider);
    // Watched for the rebuild alone; the value is dropped.
    ref.watch(dashboard::dashboardDataProvider);
    // The stored bills' figures packed in box order, kept in step with the box.
    const BillLedger &bills = BillLedger::of(DatabaseService::billsBox());
    return balancesOfAccounts(claims, bills, expenses, postings, purchases, transfers);
});

QCoro::Task<> prewarmBalances() {
    // A closed store: the first balances pack the bills themselves.
    return BillLedger::prepare(DatabaseService::openBillsBox);
}

const state::Provider<std::vector<FundTransfer>> todaysTransfersProvider("todaysTransfers", [](state::Ref &ref) {
    const DateTime now = DateTime::now();
    const DateTime midnight = now.startOfDay();
    const int64_t untilNext = midnight.addDays(1).millisecondsSinceEpoch() - now.millisecondsSinceEpoch();
    // At 23:59:59.400 the wait is 600 ms. The callback keeps its own copy of ref, hence the check
    // that it is still mounted.
    const Clock::TimerId tick = Clock::instance().schedule(std::max<int64_t>(untilNext, 1), [ref]() mutable {
        if (ref.mounted()) ref.invalidateSelf();
    });
    // A rebuild schedules its own tick, so the old one has to go with the old result.
    ref.onDispose([tick] { Clock::instance().cancel(tick); });
    std::vector<FundTransfer> today;
    if (const auto *all = ref.watch(accounts::fundTransfersProvider).latestOrNull()) {
        for (const FundTransfer &transfer : *all)
            if (!transfer.at.isBefore(midnight)) today.push_back(transfer);
    }
    return today;
});

}  // namespace features::bank
