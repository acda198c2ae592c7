#pragma once

// What each money account holds now: its opening balance plus every record dated after its
// anchor. Nothing is stored; the balances are worked out again from the device's own records.

#include "features/bank/bill_ledger.h"
#include "models/bill.h"
#include "models/expense.h"
#include "models/money_account.h"
#include "models/purchase_bill.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace features::bank {

// Account id to balance, in the accounts' creation order.
using AccountBalances = std::vector<std::pair<QString, double>>;

// Every account, oldest created first, each keeping only the methods no older account listed
// before it (compared exactly). Removed accounts keep their claims.
std::vector<MoneyAccount> resolveMethodClaims(const std::vector<MoneyAccount> &accounts);

// Hands each bill, in order, to the visitor it is given.
using BillSource = std::function<void(const std::function<void(const Bill &)> &visit)>;

// The balances over the claims; plain sums, unrounded, bills in the order the source gives them,
// then transfers, expenses, postings and purchase bills.
AccountBalances balancesOfAccounts(const std::vector<MoneyAccount> &claims, const BillSource &bills,
                                   const std::vector<std::shared_ptr<Expense>> &expenses,
                                   const std::vector<AccountMovement> &postings,
                                   const std::vector<PurchaseBill> &purchases,
                                   const std::vector<FundTransfer> &transfers);
// The same over the packed figures of the stored bills, in the ledger's (the box's) order.
AccountBalances balancesOfAccounts(const std::vector<MoneyAccount> &claims, const BillLedger &bills,
                                   const std::vector<std::shared_ptr<Expense>> &expenses,
                                   const std::vector<AccountMovement> &postings,
                                   const std::vector<PurchaseBill> &purchases,
                                   const std::vector<FundTransfer> &transfers);
// The same over a list of bills.
AccountBalances balancesOfAccounts(const std::vector<MoneyAccount> &claims,
                                   const std::vector<std::shared_ptr<Bill>> &bills,
                                   const std::vector<std::shared_ptr<Expense>> &expenses,
                                   const std::vector<AccountMovement> &postings,
                                   const std::vector<PurchaseBill> &purchases,
                                   const std::vector<FundTransfer> &transfers);

// The balance of `accountId`, or none when the map has no entry for it.
std::optional<double> balanceOf(const AccountBalances &balances, const QString &accountId);

}  // namespace features::bank
