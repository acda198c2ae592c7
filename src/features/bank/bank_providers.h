#pragma once

// The balances of the money accounts and today's transfers. Both follow the account lists of the
// accounts area (which the business switch reopens) and rebuild with them.

#include "core/state/providers.h"
#include "features/bank/account_balances.h"
#include "models/money_account.h"

#include <vector>

namespace features::bank {

// One entry per account, active or removed, in creation order; empty without accounts. Follows
// the accounts, transfers, expenses, postings, purchase bills and the dashboard's figures (which
// are rebuilt after bills change); the bills box itself is read, not watched.
extern const state::Provider<AccountBalances> accountBalancesProvider;

// Packs the stored bills' figures the balances read, so the first look at Payments & Bank does not
// wait for a year of bills; run once the first screen shows.
void prewarmBalances();

// Transfers at or after local midnight of today, newest first; a tick at the next midnight
// drops yesterday's.
extern const state::Provider<std::vector<FundTransfer>> todaysTransfersProvider;

}  // namespace features::bank
