/*
 * Checks how money accounts and their movements are saved, listed and deleted, against the
 * engine's test world instead of a real cloud. Tests write through AccountsRepository, call
 * settle() so that the change can arrive, and then read the providers or the stored documents. A
 * provider's subscription is held in a local variable for as long as the test reads from it.
 */
#include "features/accounts/accounts_repository.h"

#include "support/engine_world.h"

using namespace features::accounts;

namespace {

class AccountsTest : public testing_support::EngineWorld {
protected:
    AccountsTest() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        till = device();
        use(till);
    }
    // A larger number means an older account: 50 gives a creation time 3000 seconds back. The
    // lists are ordered by this time.
    static MoneyAccount account(const QString &id, int minutesAgo) {
        MoneyAccount a;
        a.id = id;
        a.name = id;
        a.createdAt = DateTime::now().addSeconds(-60 * minutesAgo);
        return a;
    }
    // The listener does nothing; it is there so that the provider is being listened to while
    // settle() runs. The caller has to hold on to the returned subscription.
    template <typename V>
    state::ProviderSubscription keep(state::ProviderContainer &c, const state::ProviderOf<V> &p) {
        return c.listen(p, state::Listener<V>([](const V *, const V &) {}));
    }
    testing_support::EngineDevice till;
};

TEST_F(AccountsTest, WithoutAScopeListsAreEmptyAndWritesRefused) {
    signedIn = false;
    state::ProviderContainer container;
    auto accounts = keep(container, moneyAccountsProvider);
    settle();
    ASSERT_TRUE(container.read(moneyAccountsProvider).hasValue());
    EXPECT_TRUE(container.read(moneyAccountsProvider).value().empty());
    const AccountsRepository repository(cloud::Firestore::instance());
    EXPECT_FALSE(repository.saveAccount(account("a", 1)));
    EXPECT_FALSE(repository.saveMovement(AccountMovement()));
}

TEST_F(AccountsTest, AccountsOldestFirstARemovedOneLeavesOnlyTheActiveList) {
    state::ProviderContainer container;
    auto accounts = keep(container, activeAccountsProvider);
    const AccountsRepository repository(cloud::Firestore::instance());
    // Saved first but created later than the drawer, so the drawer at the front shows that
    // creation time decides and not the order of saving.
    EXPECT_TRUE(repository.saveAccount(account("bank", 5)));
    EXPECT_TRUE(repository.saveAccount(account("drawer", 50)));
    settle();
    ASSERT_EQ(container.read(activeAccountsProvider).size(), 2u);
    EXPECT_EQ(container.read(activeAccountsProvider).front().id, QStringLiteral("drawer"));
    EXPECT_TRUE(repository.deactivateAccount(account("bank", 5)));
    settle();
    EXPECT_EQ(container.read(activeAccountsProvider).size(), 1u);
    EXPECT_EQ(container.read(moneyAccountsProvider).value().size(), 2u);
}

TEST_F(AccountsTest, PostingsOfAReferenceAreDeletedTogether) {
    const AccountsRepository repository(cloud::Firestore::instance());
    for (const QString id : {"m1", "m2", "m3"}) {
        AccountMovement m;
        m.id = id;
        m.accountId = QStringLiteral("drawer");
        m.amount = 10;
        m.refId = id == QLatin1String("m3") ? QStringLiteral("other") : QStringLiteral("entry-1");
        m.at = DateTime::now();
        EXPECT_TRUE(repository.saveMovement(m));
    }
    settle();
    EXPECT_FALSE(stored("restaurants/u1/money_movements/m1")->contains("method")) << "an empty method is left out";
    // A null reference has to match nothing: m3, which belongs to another reference, is still
    // there at the end.
    run(repository.deleteMovementsFor(QString()));
    run(repository.deleteMovementsFor(QStringLiteral("entry-1")));
    settle();
    EXPECT_FALSE(stored("restaurants/u1/money_movements/m1"));
    EXPECT_FALSE(stored("restaurants/u1/money_movements/m2"));
    EXPECT_TRUE(stored("restaurants/u1/money_movements/m3"));
}

}  // namespace
