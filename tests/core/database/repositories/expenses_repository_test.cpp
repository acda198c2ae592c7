/*
 * Checks how expenses are stored, queried by day, totalled by category and mirrored to the cloud.
 * The tests save records through the repository, then read them back through its queries, straight
 * from the box, or as the pushed cloud document. Queries work on whole calendar days and answer
 * newest first. The last tests take the cloud offline or remove the signed-in user, to show that
 * the local change does not depend on the push.
 */
#include "core/database/repositories/expenses_repository.h"

#include "backoffice_fixture.h"
#include "cloud/value/timestamp.h"
#include "core/database/database_service.h"

#include <gtest/gtest.h>

namespace {

Expense expense(const QString &id, const DateTime &at, double amount = 10, const QString &category = "Gas") {
    Expense e;
    e.id = id;
    e.title = "Cylinder " + id;
    e.amount = amount;
    e.category = category;
    e.paymentMethod = "Cash";
    e.dateTime = at;
    return e;
}

QStringList idsOf(const ExpensesRepository::Expenses &list) {
    QStringList ids;
    for (const auto &e : list) ids << e->id;
    return ids;
}

class ExpensesRepositoryTest : public BackOfficeTest {
protected:
    void store(std::initializer_list<Expense> expenses) {
        // Saves run one after another, so each expense is stored before the next one starts.
        for (const Expense &e : expenses) run(repo.save(e));
    }
    ExpensesRepository repo;
};

TEST_F(ExpensesRepositoryTest, ADayRunsFromLocalMidnightForTwentyFourHours) {
    // The times sit on both edges of the 10th: half a second before it begins, exactly at its
    // midnight, in its last microsecond, and exactly at the next midnight, which belongs to the
    // 11th.
    store({expense("before", DateTime::local(2025, 3, 9, 23, 59, 59, 500)),
           expense("midnight", DateTime::local(2025, 3, 10)), expense("noon", DateTime::local(2025, 3, 10, 12)),
           expense("late", DateTime::local(2025, 3, 10, 23, 59, 59, 999, 999)),
           expense("next", DateTime::local(2025, 3, 11))});

    const auto day = repo.getByDate(DateTime::local(2025, 3, 10, 17, 45));
    EXPECT_EQ(idsOf(day), QStringList({"late", "noon", "midnight"}));
    // The range ends at 01:00, before its start at 08:00, yet finds the whole day: both ends count
    // only as calendar days.
    EXPECT_EQ(idsOf(repo.getByDateRange(DateTime::local(2025, 3, 10, 8), DateTime::local(2025, 3, 10, 1))), idsOf(day));
    // The last day is included in full: an end at 00:01 on the 11th takes in all of the 11th.
    EXPECT_EQ(idsOf(repo.getByDateRange(DateTime::local(2025, 3, 9, 23, 59), DateTime::local(2025, 3, 11, 0, 1))),
              QStringList({"next", "late", "noon", "midnight", "before"}));
    // Once the days themselves are reversed, the answer is empty; the ends are not swapped.
    EXPECT_TRUE(repo.getByDateRange(DateTime::local(2025, 3, 11), DateTime::local(2025, 3, 9)).empty());
    // A time held in UTC names its own calendar day, as the bill queries take it: 18:40 UTC on the
    // 10th asks for the 10th here, though it is past midnight in Kolkata.
    EXPECT_EQ(idsOf(repo.getByDate(DateTime::utc(2025, 3, 10, 18, 40))), QStringList({"late", "noon", "midnight"}));
    EXPECT_EQ(idsOf(repo.getByDateRange(DateTime::utc(2025, 3, 10, 18, 40), DateTime::utc(2025, 3, 10, 18, 40))),
              QStringList({"late", "noon", "midnight"}));
    EXPECT_EQ(idsOf(repo.getAll()), QStringList({"next", "late", "noon", "midnight", "before"}));
}

TEST_F(ExpensesRepositoryTest, TotalsAndCategoriesAsStoredInFirstSeenOrder) {
    store({expense("a", DateTime::local(2025, 3, 10, 9), 100.25, "Gas"),
           expense("b", DateTime::local(2025, 3, 10, 10), 40, "gas"),
           expense("c", DateTime::local(2025, 3, 10, 11), 0.5, "Gas"),
           expense("d", DateTime::local(2025, 3, 10, 12), 7, ""),
           expense("other day", DateTime::local(2025, 3, 11, 9), 1000, "Rent")});

    const DateTime day = DateTime::local(2025, 3, 10);
    // The 10th adds up to 100.25 + 40 + 0.5 + 7 = 147.75; the range below also takes in the 1000
    // of the 11th.
    EXPECT_DOUBLE_EQ(repo.getTotalExpenses(day), 147.75);
    EXPECT_DOUBLE_EQ(repo.getTotalExpensesRange(day, DateTime::local(2025, 3, 11)), 1147.75);
    EXPECT_EQ(repo.getTotalExpenses(DateTime::local(2025, 3, 12)), 0);
    // Names are matched exactly, so "Gas" (0.5 + 100.25) and "gas" stay apart, and an empty
    // category keeps its own entry. Newest first, the day runs d, c, b, a, which meets the names
    // in the order written here.
    const dated_queries::CategoryTotals expected{{"", 7}, {"Gas", 100.75}, {"gas", 40}};
    EXPECT_EQ(repo.getCategoryBreakdown(day), expected);
    EXPECT_TRUE(repo.getCategoryBreakdown(DateTime::local(2025, 3, 12)).empty());
}

TEST_F(ExpensesRepositoryTest, SaveReplacesTheRecordAndItsWholeDocument) {
    Expense first = expense("e1", DateTime::local(2025, 3, 10, 9), 50);
    first.note = "first";
    run(repo.save(first));
    Expense edited = first;
    edited.amount = 55;
    edited.note.clear();
    run(repo.save(edited));

    ASSERT_EQ(DatabaseService::expensesBox().count(), 1);
    EXPECT_EQ(DatabaseService::expensesBox().get("e1")->amount, 55);
    const auto pushed = stored(doc("expenses", "e1"));
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->value("amount").toDouble(), 55);
    // The note "first" from the earlier save must not survive in the cloud, as it could if the
    // second push left out the emptied field.
    EXPECT_EQ(pushed->value("note").toString(), "");
    EXPECT_TRUE(pushed->value("createdAt").canConvert<cloud::Timestamp>());
    // The expense's own time is pushed as local text with milliseconds and no zone, unlike
    // createdAt, which is a cloud timestamp.
    EXPECT_EQ(pushed->value("dateTime").toString(), "2025-03-10T09:00:00.000");
}

TEST_F(ExpensesRepositoryTest, DeleteDoesNotWaitForTheCloud) {
    run(repo.save(expense("e1", DateTime::local(2025, 3, 10, 9))));
    device.setOffline(true);
    const auto deleting = start(repo.remove("e1"));
    // The task is finished although the cloud is offline; the document goes only once the
    // connection returns, as the end of the test shows.
    EXPECT_TRUE(*deleting.done);
    EXPECT_FALSE(DatabaseService::expensesBox().containsKey("e1"));
    EXPECT_TRUE(stored(doc("expenses", "e1")));

    device.setOffline(false);
    EXPECT_FALSE(stored(doc("expenses", "e1")));
}

TEST_F(ExpensesRepositoryTest, WithoutARootTheLocalChangeStandsAndNothingIsPushed) {
    // Both the session and the signed-in uid are removed, so neither can supply a root to push
    // under.
    session.clear();
    device.setSignedInUid(std::nullopt);
    run(repo.save(expense("e1", DateTime::local(2025, 3, 10, 9))));
    EXPECT_TRUE(DatabaseService::expensesBox().containsKey("e1"));
    EXPECT_EQ(device.commits(), 0);
}

}  // namespace
