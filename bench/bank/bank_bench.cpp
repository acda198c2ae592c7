// The account balances recomputed over a year of the device's records: 200,000 bills in the
// bills box, 50,000 expenses, and 2,000 postings, transfers and purchase bills each.
#include "features/bank/account_balances.h"
#include "features/bank/bank_providers.h"

#include "core/database/database_service.h"
#include "core/database/repositories/expenses_repository.h"
#include "core/state/provider_container.h"
#include "core/utils/clock.h"
#include "features/accounts/accounts_repository.h"
#include "features/dashboard/dashboard_providers.h"
#include "features/expenses/expenses_providers.h"
#include "support/test_support.h"

#include "laps.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace features::bank;

namespace {

// Measures account balances in two ways: through the provider, with its first build and later
// recomputations, and by calling balancesOfAccounts directly. year() builds the records once;
// bills and expenses go to the boxes, while accounts, postings, transfers and purchases stay in
// memory and reach the provider as overrides. Every date counts from kFirstDay, and an account's
// openingAt decides how much of the year matters to it. Both benchmarks time their work in laps
// and leave the preparation outside them.
const DateTime kFirstDay = DateTime::local(2026, 1, 1);
// Bills take these in turn by n % 8. "Cash" is listed twice, so a quarter of the bills are cash.
const QStringList kMethods = {"Cash", "Card", "UPI", "Split", "Bank Transfer", "Pending", "Credit", "Cash"};

// Holds the records both benchmarks share. Neither changes them, so the order in which the two run
// does not alter their input.
class YearOfRecords {
public:
    YearOfRecords() {
        QDir().mkpath(dir_.filePath("Local"));
        testing_support::runTask(
            DatabaseService::initialize(BoxStorage::Places{dir_.filePath("Local"), dir_.filePath("Documents")}));
        std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> bills;
        for (int n = 0; n < 200'000; ++n) {
            auto b = std::make_shared<Bill>();
            b->id = QStringLiteral("B%1").arg(n);
            b->dateTime = kFirstDay.addSeconds(int64_t(n) * 157);  // a year
            b->paymentMethod = kMethods[n % kMethods.size()];
            b->total = 100 + n % 50;
            b->splitCash = 60;
            // The two parts add up to the total, without the tip: bill 3 is a "Split" of 103, made
            // of 60 cash and 43 card. The total is at least 100, so the card part stays positive.
            b->splitCard = b->total - 60;
            b->tipAmount = n % 5 == 0 ? 10 : 0;
            // 97 and the 5 used for tips share no factor with the 8 methods, so cancelled and
            // tipped bills occur under each of them.
            b->isCancelled = n % 97 == 0;
            bills.emplace_back(b->id, b);
        }
        testing_support::runTask(DatabaseService::billsBox().putAll(std::move(bills)));
        std::vector<std::pair<box::Key, std::shared_ptr<Expense>>> expenses;
        for (int n = 0; n < 50'000; ++n) {
            auto e = std::make_shared<Expense>();
            e->id = QStringLiteral("E%1").arg(n);
            e->amount = 10 + n % 90;
            e->category = QStringLiteral("Ingredients");
            // A nonzero remainder means "Cash": two expenses in three, with every third one on
            // "UPI".
            e->paymentMethod = n % 3 ? QStringLiteral("Cash") : QStringLiteral("UPI");
            e->dateTime = kFirstDay.addSeconds(int64_t(n) * 630);
            expenses.emplace_back(e->id, e);
        }
        testing_support::runTask(DatabaseService::expensesBox().putAll(std::move(expenses)));
        for (int n = 0; n < 2'000; ++n) {
            // 15,000 seconds apart, the 2,000 records of each kind span about 347 days.
            const DateTime at = kFirstDay.addSeconds(int64_t(n) * 15'000);
            AccountMovement m;
            // Even postings go to "bank" and odd ones to "partner"; every third of them is "out".
            m.accountId = n % 2 ? QStringLiteral("partner") : QStringLiteral("bank");
            m.direction = n % 3 ? QStringLiteral("in") : QStringLiteral("out");
            m.amount = 250;
            m.at = at;
            postings.push_back(m);
            FundTransfer t;
            t.fromAccountId = QStringLiteral("bank");
            t.toAccountId = QStringLiteral("drawer");
            t.amount = 2000;
            t.at = at;
            transfers.push_back(t);
            PurchaseBill p;
            // One purchase in four is on "Credit", the others are "Cash".
            p.paymentType = n % 4 ? QStringLiteral("Cash") : QStringLiteral("Credit");
            p.grandTotal = 1500;
            p.createdAt = at;
            purchases.push_back(p);
        }
        // Creation days differ from account to account, so their order by createdAt has no ties.
        auto account = [](const QString &id, QStringList methods, int day) {
            MoneyAccount a;
            a.id = id;
            a.name = id;
            a.methods = std::move(methods);
            a.createdAt = kFirstDay.addDays(day);
            a.openingAt = kFirstDay.addDays(day + 10);  // nearly every record counts
            return a;
        };
        // "partner" lists no method and appears in postings only. "old" lists one that no bill or
        // expense here uses. "Split", "Pending" and "Credit" are in no account's list.
        accounts = {account("drawer", {"Cash"}, 0), account("bank", {"Card", "UPI", "Bank Transfer"}, 1),
                    account("partner", {}, 2), account("old", {"Cheque"}, 3)};
    }

    std::vector<MoneyAccount> accounts;
    std::vector<AccountMovement> postings;
    std::vector<FundTransfer> transfers;
    std::vector<PurchaseBill> purchases;

private:
    QTemporaryDir dir_;
};

// Built on the first call, which also opens the database, so a benchmark has to call it before it
// touches a box.
YearOfRecords &year() {
    static YearOfRecords records;
    return records;
}

// Arg: the day of the year the accounts were last anchored (10: nearly every record counts; 335:
// the balances were typed a month ago, as after a bank statement).
void BM_AccountBalancesProvider(benchmark::State &state) {
    YearOfRecords &y = year();
    ScopedManualClock clock(kFirstDay.addDays(364).microsecondsSinceEpoch());
    // A copy, because the next line moves openingAt and the shared accounts must keep theirs for
    // the other benchmark.
    std::vector<MoneyAccount> accounts = y.accounts;
    // With 10, about 194,500 bills are dated after the anchor; with 335, about 15,600 are.
    for (MoneyAccount &a : accounts) a.openingAt = kFirstDay.addDays(int(state.range(0)));
    using namespace features::accounts;
    state::ProviderContainer container({
        moneyAccountsProvider.overrideWithValue(state::AsyncValue<std::vector<MoneyAccount>>::data(accounts)),
        accountMovementsProvider.overrideWithValue(state::AsyncValue<std::vector<AccountMovement>>::data(y.postings)),
        fundTransfersProvider.overrideWithValue(state::AsyncValue<std::vector<FundTransfer>>::data(y.transfers)),
        purchasesForBalanceProvider.overrideWithValue(state::AsyncValue<std::vector<PurchaseBill>>::data(y.purchases)),
    });
    // What the application does once its first screen shows (once per process).
    QElapsedTimer prewarm;
    // Reported as a counter of its own and finished before the first lap, so the cold figure does
    // not include it.
    prewarm.start();
    testing_support::runTask(prewarmBalances());
    state.counters["prewarm_ms"] = double(prewarm.nsecsElapsed()) / 1e6;
    container.read(features::dashboard::dashboardDataProvider);  // the dashboard on screen holds them
    bench::Laps laps(state);
    laps.start();  // cold: the first build
    // Listening may already start the first build, so it belongs inside the cold lap. The handle
    // stays in scope to keep the provider listened to through the loop.
    auto keep =
        container.listen(accountBalancesProvider, state::Listener<AccountBalances>([](const auto *, const auto &) {}));
    benchmark::DoNotOptimize(container.read(accountBalancesProvider).front().second);
    laps.stopCold();
    // Balances would come out even with no expenses loaded, and the timing would look too good.
    // After SkipWithError the loop below is not entered.
    if (container.read(features::expenses::expensesProvider).size() != 50'000u) state.SkipWithError("no expenses");
    for (auto _ : state) {
        laps.start();
        // What any change of its sources does: a recomputation from scratch.
        container.invalidate(accountBalancesProvider);
        // The read is inside the lap so that the recomputation is counted whether it runs on
        // invalidation or on demand.
        const AccountBalances &balances = container.read(accountBalancesProvider);
        benchmark::DoNotOptimize(balances.front().second);
        laps.stop();
    }
}
// A fixed iteration count spares the trial runs that would repeat the setup, so each Arg gets one
// cold build followed by 50 warm laps.
BENCHMARK(BM_AccountBalancesProvider)->Arg(10)->Arg(335)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_BalancesOfAccountsAlone(benchmark::State &state) {
    YearOfRecords &y = year();
    // Both lists are fetched before the laps, so reading the boxes is not part of the figure.
    const auto bills = DatabaseService::billsBox().values();
    const auto expenses = ExpensesRepository().getAll();
    bench::Laps laps(state);
    for (auto _ : state) {
        laps.start();
        // Resolving the method claims is timed with the sums. The accounts keep the anchors set in
        // YearOfRecords, days 10 to 13.
        const AccountBalances balances =
            balancesOfAccounts(resolveMethodClaims(y.accounts), bills, expenses, y.postings, y.purchases, y.transfers);
        benchmark::DoNotOptimize(balances.front().second);
        laps.stop();
    }
}
// The pure function over the bills as records (what the provider avoids by packing them), for comparison.
BENCHMARK(BM_BalancesOfAccountsAlone)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Makes sure the database was opened before it is shut down, even when a filter selected no
    // benchmark.
    year();
    DatabaseService::shutdown();
    return 0;
}
