/*
 * Runs the expenses list and its live sync against local boxes and a simulated cloud, with time
 * under the test's control. An expense added here goes through the notifier, while one from
 * another device arrives as a cloud document, lands in the box and reaches the list after a short
 * quiet period. The fixture installs the cloud gateway as the global store and takes it out again
 * at the end.
 */
#include "features/expenses/expenses_providers.h"

#include "core/database/database_service.h"
#include "core/firebase/client_cloud_store.h"
#include "core/sync/back_office_mirrors.h"
#include "features/dashboard/dashboard_providers.h"
#include "support/engine_world.h"
#include "support/local_boxes.h"
#include "support/signed_in_container.h"

using namespace features::expenses;

namespace {

class ExpensesTest : public testing_support::EngineWorld {
protected:
    ExpensesTest() : EngineWorld(DateTime::local(2026, 3, 10, 12).microsecondsSinceEpoch()) {
        till = device();
        use(till);
        FirebaseService::setStore(&gateway);
    }
    ~ExpensesTest() override {
        // Pending work is finished while the gateway is still installed; the global pointer is
        // then cleared before the gateway itself is destroyed.
        settle();
        FirebaseService::setStore(nullptr);
    }

    static Expense expense(const QString &id, double amount, const DateTime &at) {
        Expense e;
        e.id = id;
        e.title = QStringLiteral("Milk");
        e.amount = amount;
        e.dateTime = at;
        return e;
    }

    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
    testing_support::EngineDevice till;
};

TEST_F(ExpensesTest, AnEditReplacesTheStoredExpenseAndTheListIsNewestFirst) {
    state::ProviderContainer container;
    auto &notifier = container.notifier(expensesProvider);
    run(notifier.add(expense("a", 10, DateTime::now().addSeconds(-60))));
    run(notifier.add(expense("b", 20, DateTime::now())));
    // The same id again: the expense is replaced, not duplicated, and its older time keeps it
    // second.
    run(notifier.add(expense("a", 15, DateTime::now().addSeconds(-60))));
    const Expenses &list = container.read(expensesProvider);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->id, QStringLiteral("b"));
    EXPECT_DOUBLE_EQ(list[1]->amount, 15);
    // Removing an unknown id leaves the list as it was.
    run(notifier.remove("gone"));
    EXPECT_EQ(container.read(expensesProvider).size(), 2u);
}

TEST_F(ExpensesTest, AnotherDevicesExpensesReachTheListWithinTheRefresh) {
    auto container = testing_support::containerSignedInAs(QStringLiteral("manager"));
    // The callbacks do nothing; the two subscriptions are held to keep the list and the sync
    // running for the whole test.
    auto list = container->listen(expensesProvider, state::Listener<Expenses>([](const auto *, const auto &) {}));
    auto sync =
        container->listen(expenseLiveSyncProvider, state::Listener<std::monostate>([](const auto *, const auto &) {}));
    settle();
    put(QStringLiteral("restaurants/u1/expenses/e1"), expense("e1", 250, DateTime::now()).toMap());
    put(QStringLiteral("restaurants/u1/expenses/old"), expense("old", 5, DateTime::now().addDays(-31)).toMap());
    EXPECT_TRUE(DatabaseService::expensesBox().containsKey(box::Key("e1")));
    EXPECT_FALSE(DatabaseService::expensesBox().containsKey(box::Key("old"))) << "outside the 30 days";
    EXPECT_TRUE(container->read(expensesProvider).empty()) << "the list reloads after the quiet";
    advance(400);
    ASSERT_EQ(container->read(expensesProvider).size(), 1u);
    // A deletion in the cloud takes the same path and also waits for the quiet period.
    removeDocument(QStringLiteral("restaurants/u1/expenses/e1"));
    advance(400);
    EXPECT_TRUE(container->read(expensesProvider).empty());
}

}  // namespace
