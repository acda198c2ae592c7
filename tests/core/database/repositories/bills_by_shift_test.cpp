// The bills of a shift found through the bill index are the stored bills of that session, in
// the box's key order, whatever was written since: settles into another shift, voids,
// removals, a clear, a restore and a restart.
#include "core/database/database_service.h"
#include "core/database/repositories/bill_index.h"
#include "core/database/repositories/bill_repository.h"
#include "support/local_boxes.h"

#include <gtest/gtest.h>

using testing_support::runTask;

namespace {

Bill billOf(int n, const char *session) {
    Bill b;
    b.id = QStringLiteral("b%1").arg(n, 3, 10, QLatin1Char('0'));
    b.billNumber = QStringLiteral("W%1").arg(n);
    b.dateTime = DateTime::local(2026, 3, 1, 10).addSeconds(n * 60);
    if (session) b.sessionId = QString::fromLatin1(session);
    b.total = 100 + n;
    return b;
}

// What a walk over every stored bill finds for the sessions.
QStringList walked(const QStringList &sessions) {
    QStringList ids;
    for (const auto &bill : DatabaseService::billsBox().values())
        if (bill->sessionId && sessions.contains(*bill->sessionId)) ids << bill->id;
    return ids;
}

QStringList found(const QStringList &sessions) {
    QStringList ids;
    for (const auto &bill : BillRepository().getBySessions(sessions)) ids << bill->id;
    return ids;
}

void expectSameAsTheWalk(const std::string &after) {
    for (const QStringList &sessions : {QStringList{"s1"}, QStringList{"s2"}, QStringList{"s2", "s1"}, QStringList{"s3"}})
        EXPECT_EQ(found(sessions), walked(sessions)) << after << ": " << sessions.join(',').toStdString();
}

TEST(BillsByShiftTest, AShiftsBillsAreThoseAWalkFindsThroughEveryChange) {
    testing_support::LocalBoxes boxes;
    const BillRepository bills;
    // Keys out of time order, so the key order is what shows.
    for (int n : {7, 3, 12, 1, 9, 4}) runTask(bills.save(billOf(n, n % 2 ? "s1" : "s2")));
    runTask(bills.save(billOf(20, nullptr)));
    expectSameAsTheWalk("saves");

    Bill settled = *bills.getById("b003");
    settled.sessionId = QStringLiteral("s2");  // settled in the next shift
    runTask(bills.save(settled));
    Bill adopted = *bills.getById("b020");
    adopted.sessionId = QStringLiteral("s3");
    runTask(bills.save(adopted));
    runTask(bills.voidBill("b012", "Ravi", "Wrong table", VoidOptions{.cascadeToOrder = false}));
    expectSameAsTheWalk("a settle, a bill given a shift and a void");

    runTask(DatabaseService::billsBox().remove(box::Key(QStringLiteral("b007"))));
    Bill unassigned = *bills.getById("b009");
    unassigned.sessionId.reset();
    runTask(bills.save(unassigned));
    expectSameAsTheWalk("a removal and a bill without a shift");

    std::vector<std::pair<box::Key, std::shared_ptr<Bill>>> all;
    for (const auto &bill : DatabaseService::billsBox().values()) all.emplace_back(bill->id, std::make_shared<Bill>(*bill));
    runTask(bills.clearAll());
    expectSameAsTheWalk("a clear");
    runTask(DatabaseService::billsBox().putAll(std::move(all)));
    expectSameAsTheWalk("a restore");
    EXPECT_EQ(found({"s2"}), (QStringList{"b003", "b004", "b012"}));

    // The shifts kept in the index's file: a restart answers from it, asked at once or prepared.
    BillIndex::of(DatabaseService::billsBox()).waitForFile();
    boxes.reopen();
    expectSameAsTheWalk("a restart");
    EXPECT_EQ(BillIndex::of(DatabaseService::billsBox()).source(), BillIndex::Source::file);
    runTask(bills.save(billOf(30, "s1")));
    BillIndex::of(DatabaseService::billsBox()).waitForFile();
    boxes.reopen();
    runTask(BillIndex::prepare([] { return &DatabaseService::billsBox(); }));
    ASSERT_TRUE(BillIndex::isReadyFor(DatabaseService::billsBox()));
    expectSameAsTheWalk("a restart with the index prepared");
    EXPECT_EQ(found({"s1"}), (QStringList{"b001", "b030"}));
}

}  // namespace
