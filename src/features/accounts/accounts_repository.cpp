/*
 * Reads and writes the money collections below the restaurant's document and exposes the live
 * lists as providers. Every repository method starts by resolving its collection, so without a
 * root the streams give one empty list, the saves answer false and the deletion ends early. Saves
 * are detached coroutines: true means the write was started, not that it was stored, and a later
 * failure shows up only in the log. The providers watch the repository, and the list of active
 * accounts is derived from the account stream instead of a query of its own.
 */
#include "features/accounts/accounts_repository.h"
#include "core/state/business_scoped.h"

#include "core/firebase/firebase_service.h"
#include "core/firebase/live_query_list.h"
#include "core/utils/async.h"
#include "core/utils/log.h"
#include "core/utils/result.h"

#include <algorithm>

namespace features::accounts {

namespace {

// The descending order is applied before the limit, so the cap drops the oldest entries: of 2,001
// postings the single oldest is left out. Firestore omits documents that lack the ordering field,
// so a record without `timeField` does not appear in the list.
template <typename T>
state::Stream<std::vector<T>> newestFirst(const std::optional<cloud::CollectionReference> &c, const QString &timeField,
                                          T (*read)(const QVariantMap &)) {
    if (!c) return state::Stream<std::vector<T>>::value({});
    return firebase::liveQueryList<T>(c->orderBy(timeField, cloud::Desc).limit(AccountsRepository::kListLimit), read);
}

// Starts a write and logs its failure as "<what> failed: <error>".
QCoro::Task<> logged(QCoro::Task<> write, QString what) {
    // Both parameters are taken by value so that the coroutine frame owns them: the callers pass
    // temporaries and return long before the write finishes.
    QString failure;
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        failure = utils::errorText(e);
    }
    // `what` carries the whole wording, since only a colon and the error are added: "account save
    // failed" becomes "account save failed: <error>".
    if (!failure.isNull()) logLine(QStringLiteral("%1: %2").arg(what, failure));
}

}  // namespace

// Joins the active root and the collection name with a slash. The root is read at the time of the
// call, so a stream opened earlier stays on the collection it was opened with; following another
// root takes a new call.
std::optional<cloud::CollectionReference> AccountsRepository::collection(const QString &name) const {
    const auto root = FirebaseService::restaurantDoc();
    if (!root) return std::nullopt;
    return db_.collection(*root + QLatin1Char('/') + name);
}

// Orders the accounts here rather than in the query, and so without a limit. The returned stream
// holds `source` by value, which keeps it available however late a listener arrives; errors pass
// through unchanged.
state::Stream<std::vector<MoneyAccount>> AccountsRepository::streamAccounts() const {
    const auto c = collection(QStringLiteral("money_accounts"));
    using S = state::Stream<std::vector<MoneyAccount>>;
    if (!c) return S::value({});
    const S source = firebase::liveQueryList<MoneyAccount>(*c, &MoneyAccount::fromMap);
    return S([source](S::OnData onData, S::OnError onError) {
        return source.listen(
            [onData](const std::vector<MoneyAccount> &accounts) {
                // The list arrives const, so the sort works on a copy. Being stable, it leaves
                // accounts with equal creation times in the order they arrived in.
                std::vector<MoneyAccount> sorted = accounts;
                std::stable_sort(sorted.begin(), sorted.end(), [](const MoneyAccount &a, const MoneyAccount &b) {
                    return a.createdAt.isBefore(b.createdAt);
                });
                onData(sorted);
            },
            onError);
    });
}

state::Stream<std::vector<AccountMovement>> AccountsRepository::streamMovements() const {
    return newestFirst<AccountMovement>(collection(QStringLiteral("money_movements")), QStringLiteral("at"),
                                        &AccountMovement::fromMap);
}

state::Stream<std::vector<FundTransfer>> AccountsRepository::streamTransfers() const {
    return newestFirst<FundTransfer>(collection(QStringLiteral("fund_transfers")), QStringLiteral("at"),
                                     &FundTransfer::fromMap);
}

state::Stream<std::vector<PurchaseBill>> AccountsRepository::streamPurchasesForBalance() const {
    return newestFirst<PurchaseBill>(collection(QStringLiteral("purchase_bills")), QStringLiteral("createdAt"),
                                     &PurchaseBill::fromMap);
}

// The merge leaves stored fields that toMap does not write as they are, and creates the document
// if the id is new.
bool AccountsRepository::saveAccount(const MoneyAccount &account) const {
    const auto c = collection(QStringLiteral("money_accounts"));
    if (!c) return false;
    async::fireAndForget(logged(c->doc(account.id).set(account.toMap(), cloud::SetOptions::merge()),
                                QStringLiteral("account save failed")),
                         QStringLiteral("accounts"));
    return true;
}

bool AccountsRepository::saveAccounts(const std::vector<MoneyAccount> &accounts) const {
    const auto c = collection(QStringLiteral("money_accounts"));
    if (!c) return false;
    // Tested after the scope, so an empty list without a root still answers false; with a root no
    // empty batch is committed.
    if (accounts.empty()) return true;
    auto batch = db_.batch();
    for (const MoneyAccount &account : accounts)
        batch.set(c->doc(account.id), account.toMap(), cloud::SetOptions::merge());
    async::fireAndForget(logged(batch.commit(), QStringLiteral("account save failed")), QStringLiteral("accounts"));
    return true;
}

// The document stays in the collection with every other field kept; the account merely drops out
// of activeAccountsProvider once the change comes back through the stream.
bool AccountsRepository::deactivateAccount(const MoneyAccount &account) const {
    return saveAccount(account.copyWith({.isActive = false}));
}

// There is no merge here: saving again under the same id replaces the whole posting instead of
// adding a second one.
bool AccountsRepository::saveMovement(const AccountMovement &movement) const {
    const auto c = collection(QStringLiteral("money_movements"));
    if (!c) return false;
    async::fireAndForget(logged(c->doc(movement.id).set(movement.toMap()), QStringLiteral("movement save failed")),
                         QStringLiteral("accounts"));
    return true;
}

// Looks the postings up once, then starts one deletion for each. `refId` is a copy because the
// caller's string may be gone after the first suspension. The task ends when the deletions are
// started, not when they are confirmed.
QCoro::Task<> AccountsRepository::deleteMovementsFor(QString refId) const {
    const auto c = collection(QStringLiteral("money_movements"));
    if (!c || refId.isEmpty()) co_return;
    std::optional<cloud::QuerySnapshot> found;
    QString failure;
    try {
        auto read = c->where(QStringLiteral("refId"), cloud::Op::Equal, refId).get();
        found = co_await async::withTimeout(std::move(read), kLookupMs);
        if (!found) failure = QStringLiteral("timed out");
    } catch (const std::exception &e) {
        failure = utils::errorText(e);
    }
    // A timeout and an exception both leave `found` empty, so neither may reach the loop below,
    // which dereferences it.
    if (!failure.isNull()) {
        logLine(QStringLiteral("movement lookup failed: %1").arg(failure));
        co_return;
    }
    // Each deletion is a write of its own, so one that fails does not hold back the others.
    for (const auto &doc : found->docs())
        async::fireAndForget(logged(c->doc(doc.id()).remove(), QStringLiteral("movement delete")),
                             QStringLiteral("accounts"));
}

const state::StreamProvider<std::vector<MoneyAccount>> moneyAccountsProvider("moneyAccounts", [](state::Ref &ref) {
    return ref.watch(accountsRepositoryProvider).streamAccounts();
});
ZERBANO_BUSINESS_SCOPED(moneyAccountsProvider, state::ScopedSlot::moneyAccounts);

// Keeps the order of the account stream. Readers cannot tell "not loaded yet" from "no active
// account", as both give an empty list.
const state::Provider<std::vector<MoneyAccount>> activeAccountsProvider("activeAccounts", [](state::Ref &ref) {
    std::vector<MoneyAccount> active;
    if (const auto *accounts = ref.watch(moneyAccountsProvider).latestOrNull()) {
        for (const auto &account : *accounts)
            if (account.isActive) active.push_back(account);
    }
    return active;
});

const state::StreamProvider<std::vector<AccountMovement>> accountMovementsProvider(
    "accountMovements", [](state::Ref &ref) { return ref.watch(accountsRepositoryProvider).streamMovements(); });
ZERBANO_BUSINESS_SCOPED(accountMovementsProvider, state::ScopedSlot::accountMovements);
const state::StreamProvider<std::vector<PurchaseBill>> purchasesForBalanceProvider(
    "purchasesForBalance",
    [](state::Ref &ref) { return ref.watch(accountsRepositoryProvider).streamPurchasesForBalance(); });
ZERBANO_BUSINESS_SCOPED(purchasesForBalanceProvider, state::ScopedSlot::purchasesForBalance);
const state::StreamProvider<std::vector<FundTransfer>> fundTransfersProvider("fundTransfers", [](state::Ref &ref) {
    return ref.watch(accountsRepositoryProvider).streamTransfers();
});
ZERBANO_BUSINESS_SCOPED(fundTransfersProvider, state::ScopedSlot::fundTransfers);

}  // namespace features::accounts
