#pragma once

// Where a transfer is written, the balances of the money accounts and today's transfers. The
// balances and transfers follow the account lists of the accounts area (which the business
// switch reopens) and rebuild with them.

#include "core/firebase/cloud_client_provider.h"
#include "core/state/providers.h"
#include "features/bank/account_balances.h"
#include "features/bank/fund_transfers.h"
#include "features/dayclose/cash_session_providers.h"
#include "models/money_account.h"

#include <vector>

namespace features::bank {

// The transfers' documents in the device's cloud, and the open shift a drawer side goes into.
inline const auto fundTransferRepositoryProvider = state::Provider<FundTransferRepository>(
    "fundTransferRepository", [](state::Ref &ref) { return FundTransferRepository(ref.watch(cloudClientProvider)); });
inline const auto shiftMirrorProvider = state::Provider<ShiftMirror>(
    "shiftMirror", [](state::Ref &ref) { return shiftMirror(ref.watch(dayclose::cashSessionServiceProvider)); });

// One entry per account, active or removed, in creation order; empty without accounts. Follows
// the accounts, transfers, expenses, postings, purchase bills and the dashboard's figures (which
// are rebuilt after bills change); the bills box itself is read, not watched.
extern const state::Provider<AccountBalances> accountBalancesProvider;

// Packs the stored bills' figures the balances read, so the first look at Payments & Bank does not
// wait for a year of bills; run once the first screen shows. A slice of bills per turn.
QCoro::Task<> prewarmBalances();

// Transfers at or after local midnight of today, newest first; a tick at the next midnight
// drops yesterday's.
extern const state::Provider<std::vector<FundTransfer>> todaysTransfersProvider;

}  // namespace features::bank
