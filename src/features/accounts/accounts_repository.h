#pragma once

// The restaurant's money accounts, their postings and transfers, and the purchase bills the
// balances need: cloud only (the client it is given), under the active root, resolved afresh on
// every call.

#include "cloud/client/firestore.h"
#include "core/firebase/cloud_client_provider.h"
#include "core/state/providers.h"
#include "models/money_account.h"
#include "models/purchase_bill.h"

#include <QCoroTask>

#include <optional>
#include <utility>
#include <vector>

namespace features::accounts {

class AccountsRepository {
public:
    static constexpr int kListLimit = 2'000;
    static constexpr int64_t kLookupMs = 6'000;

    explicit AccountsRepository(cloud::Firestore db) : db_(std::move(db)) {}

    // All accounts, oldest created first; one empty list without a scope.
    state::Stream<std::vector<MoneyAccount>> streamAccounts() const;
    // The newest 2000 by "at" (purchases by "createdAt"), newest first.
    state::Stream<std::vector<AccountMovement>> streamMovements() const;
    state::Stream<std::vector<FundTransfer>> streamTransfers() const;
    state::Stream<std::vector<PurchaseBill>> streamPurchasesForBalance() const;

    // Start their write (the account merged, the posting replaced) and answer at once; false
    // without a scope.
    bool saveAccount(const MoneyAccount &account) const;
    bool deactivateAccount(const MoneyAccount &account) const;
    // The accounts merged in one batch, so a payment method never ends up on two of them or on
    // none; started and answered at once like saveAccount. Nothing to write is true.
    bool saveAccounts(const std::vector<MoneyAccount> &accounts) const;
    bool saveMovement(const AccountMovement &movement) const;
    // Deletes every posting of `refId` (looked up for at most 6 s); failures are only logged.
    QCoro::Task<> deleteMovementsFor(QString refId) const;

private:
    std::optional<cloud::CollectionReference> collection(const QString &name) const;

    cloud::Firestore db_;
};

inline const auto accountsRepositoryProvider = state::Provider<AccountsRepository>(
    "accountsRepository", [](state::Ref &ref) { return AccountsRepository(ref.watch(cloudClientProvider)); });

extern const state::StreamProvider<std::vector<MoneyAccount>> moneyAccountsProvider;
// The active accounts of the latest list, oldest first; empty before a list arrived.
extern const state::Provider<std::vector<MoneyAccount>> activeAccountsProvider;
extern const state::StreamProvider<std::vector<AccountMovement>> accountMovementsProvider;
extern const state::StreamProvider<std::vector<PurchaseBill>> purchasesForBalanceProvider;
extern const state::StreamProvider<std::vector<FundTransfer>> fundTransfersProvider;

}  // namespace features::accounts
