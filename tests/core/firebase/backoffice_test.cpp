/*
 * Checks how back-office records (parties, expenses, stock, attendance, salaries and stock
 * requests) travel through the gateway to the server. A fixed record is pushed, and the document
 * found under the restaurant's root is compared with the record's own map plus one time set at the
 * push. Further tests refuse the writes, cut the connection or remove the scope, and look at the
 * log, the commit count and the returned state. The manual clock stands still unless a test moves
 * it, which is why the stamps can be compared exactly.
 */
#include "cloud/value/timestamp.h"
#include "gateway_fixture.h"
#include "models/expense.h"
#include "core/firebase/inventory_gateway.h"
#include "models/inventory.h"
#include "models/party.h"
#include "models/payroll.h"
#include "support/test_support.h"

using testing_support::runTask;

namespace {

const QString kRoot = QStringLiteral("restaurants/u1");

Party party() {
    Party p;
    p.id = "p1";
    p.name = "Ravi Traders";
    p.createdAt = DateTime::local(2024, 1, 2, 10);
    return p;
}
Expense expense() {
    Expense e;
    e.id = "e1";
    e.title = "Gas";
    e.amount = 950.5;
    e.category = "Fuel";
    e.paymentMethod = "Cash";
    e.dateTime = DateTime::local(2024, 3, 5, 9);
    return e;
}
InventoryItem stockItem() {
    InventoryItem i;
    i.id = "i1";
    i.name = "Rice";
    i.unit = "kg";
    i.quantity = 12.5;
    i.updatedAt = DateTime::local(2024, 3, 5, 9);
    return i;
}
StockMovement movement() {
    StockMovement m;
    m.id = "sm1";
    m.itemId = "i1";
    m.qty = 2;
    m.type = "out";
    m.dateTime = DateTime::local(2024, 3, 5, 9);
    return m;
}
// The id is built from staff and day only, "s1_20240305" here, so two marks of one day share a
// document whatever their status. A "half" mark is timed 09:30 and the others 09:00, which makes
// it the later one.
AttendanceRecord attendance(const QString &status) {
    AttendanceRecord a;
    a.staffId = "s1";
    a.date = DateTime::local(2024, 3, 5);
    a.id = AttendanceRecord::idFor(a.staffId, a.date);
    a.status = status;
    a.markedAt = DateTime::local(2024, 3, 5, 9, status == "half" ? 30 : 0);
    return a;
}
SalaryPayment payment() {
    SalaryPayment s;
    s.id = "sp1";
    s.staffId = "s1";
    s.amount = 5000;
    s.type = "advance";
    s.dateTime = DateTime::local(2024, 3, 5, 18);
    return s;
}
InventoryRequest request(const QString &id) {
    InventoryRequest r;
    r.id = id;
    r.itemId = "i1";
    r.itemName = "Rice";
    r.qty = 3;
    r.status = "pending";
    r.requestedBy = "kitchen";
    r.createdAt = DateTime::local(2024, 3, 5, 9);
    return r;
}

// One record type's push and the document it should leave. `path` is relative to kRoot,
// `recordMap` is the body without the server's time, and `serverKey` names the field that receives
// that time. `push` is a function and not a task, so each call starts a new write.
struct PushCase {
    const char *operation;
    QString path;
    QVariantMap recordMap;
    const char *serverKey;
    std::function<QCoro::Task<>()> push;
};

// The builders return the same values at each call, so the map stored here matches the record that
// the lambda builds again later. The server key differs by type; a new record type needs its own
// row to be covered by the push, failure and no-scope tests.
std::vector<PushCase> pushCases() {
    return {
        {"syncParty", "parties/p1", party().toMap(), "updatedAt", [] { return FirebaseService::syncParty(party()); }},
        {"syncExpense", "expenses/e1", expense().toMap(), "createdAt",
         [] { return FirebaseService::syncExpense(expense()); }},
        {"syncInventoryItem", "inventory/i1", stockItem().toMap(), "serverUpdatedAt",
         [] { return FirebaseService::syncInventoryItem(stockItem()); }},
        {"syncStockMovement", "inventory_movements/sm1", movement().toMap(), "createdAt",
         [] { return FirebaseService::syncStockMovement(movement()); }},
        {"syncAttendance", "attendance/s1_20240305", attendance("present").toMap(), "serverSavedAt",
         [] { return FirebaseService::syncAttendance(attendance("present")); }},
        {"syncSalaryPayment", "salary_payments/sp1", payment().toMap(), "serverSavedAt",
         [] { return FirebaseService::syncSalaryPayment(payment()); }},
    };
}

class BackOfficeTest : public GatewayTest {};

TEST_F(BackOfficeTest, EachPushReplacesItsDocumentAndAddsItsServerTime) {
    for (const PushCase &c : pushCases()) {
        SCOPED_TRACE(c.operation);
        const QString path = kRoot + "/" + c.path;
        // The stale key must be gone afterwards: a push that merged into the old document would
        // keep it, and the comparison with the exact expected map would fail.
        put(path, {{"stale", true}});
        clock->advance(1000);
        runTask(c.push());
        QVariantMap expected = c.recordMap;
        expected.insert(c.serverKey, QVariant::fromValue(nowStamp()));
        ASSERT_TRUE(stored(path));
        expectSameDocument(*stored(path), expected);
    }
    EXPECT_TRUE(log.lines().isEmpty());
}

// The other push test takes its expected body from toMap(), so it cannot notice a change in
// toMap() itself. This one spells out each key, including the empty defaults, and shows that
// dateTime is stored as text while createdAt is a real timestamp.
TEST_F(BackOfficeTest, ExpenseDocumentInFull) {
    runTask(FirebaseService::syncExpense(expense()));
    expectSameDocument(*stored(kRoot + "/expenses/e1"), {{"id", "e1"},
                                                         {"title", "Gas"},
                                                         {"amount", 950.5},
                                                         {"category", "Fuel"},
                                                         {"paymentMethod", "Cash"},
                                                         {"note", ""},
                                                         {"dateTime", "2024-03-05T09:00:00.000"},
                                                         {"tillSessionId", ""},
                                                         {"createdAt", QVariant::fromValue(nowStamp())}});
}

// The record's own createdAt is a text from January 2024 and must not be mistaken for the server's
// time. After the second push, 5 seconds later, updatedAt has moved to the new time and createdAt
// is unchanged.
TEST_F(BackOfficeTest, PartyPushedTwiceKeepsItsOwnCreationDate) {
    runTask(FirebaseService::syncParty(party()));
    clock->advance(5000);
    runTask(FirebaseService::syncParty(party()));
    const QVariantMap doc = *stored(kRoot + "/parties/p1");
    EXPECT_EQ(doc.value("updatedAt").value<cloud::Timestamp>(), nowStamp());
    EXPECT_EQ(doc.value("createdAt"), QVariant("2024-01-02T10:00:00.000"));
}

TEST_F(BackOfficeTest, TwoMarksOfOneDayLeaveTheLaterOne) {
    runTask(FirebaseService::syncAttendance(attendance("present")));
    runTask(FirebaseService::syncAttendance(attendance("half")));
    EXPECT_EQ(stored(kRoot + "/attendance/s1_20240305")->value("status"), QVariant("half"));
}

TEST_F(BackOfficeTest, DeletesAndFailures) {
    for (const PushCase &c : pushCases()) runTask(c.push());
    runTask(FirebaseService::deleteParty("p1"));
    runTask(FirebaseService::deleteExpense("e1"));
    runTask(FirebaseService::deleteInventoryItem("i1"));
    for (const char *gone : {"parties/p1", "expenses/e1", "inventory/i1"}) EXPECT_FALSE(stored(kRoot + "/" + gone));

    refuseWritesUnder(kRoot);
    // A refused write must not throw out of the task; it is only logged. Each operation is
    // expected once in the whole log, so the successful first round must not have logged a failure
    // either.
    for (const PushCase &c : pushCases()) runTask(c.push());
    runTask(FirebaseService::deleteParty("p1"));
    runTask(FirebaseService::deleteExpense("e1"));
    runTask(FirebaseService::deleteInventoryItem("i1"));
    runTask(FirebaseService::updateInventoryRequestStatus("r1", "fulfilled"));
    for (const PushCase &c : pushCases())
        EXPECT_EQ(log.lines().filter(QStringLiteral("%1 failed: ").arg(c.operation)).size(), 1) << c.operation;
    for (const char *op : {"deleteParty", "deleteExpense", "deleteInventoryItem", "updateInventoryRequestStatus"})
        EXPECT_EQ(log.lines().filter(QStringLiteral("%1 failed: ").arg(op)).size(), 1) << op;
}

TEST_F(BackOfficeTest, WithoutScopeNothingIsPushed) {
    session.clear();
    // The signed-in uid is removed together with the session, so that neither can supply a scope.
    device.setSignedInUid(std::nullopt);
    for (const PushCase &c : pushCases()) runTask(c.push());
    runTask(FirebaseService::deleteParty("p1"));
    EXPECT_EQ(runTask(firebase::stock::submitRequests({request("r1")})), firebase::stock::RequestsSent::noScope);
    runTask(FirebaseService::updateInventoryRequestStatus("r1", "fulfilled"));
    EXPECT_EQ(device.commits(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

// ---- stock requests ----

TEST_F(BackOfficeTest, RequestsGoInOneBatchWithTheirServerTime) {
    EXPECT_EQ(runTask(firebase::stock::submitRequests({request("r1"), request("r2")})),
              firebase::stock::RequestsSent::written);
    EXPECT_EQ(device.commits(), 1);
    for (const QString id : {"r1", "r2"}) {
        QVariantMap expected = request(id).toMap();
        expected.insert("serverCreatedAt", QVariant::fromValue(nowStamp()));
        expectSameDocument(*stored(kRoot + "/inventory_requests/" + id), expected);
    }
    // An empty list must not cost a commit, so the count stays at 1.
    runTask(firebase::stock::submitRequests({}));
    EXPECT_EQ(device.commits(), 1);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(BackOfficeTest, BatchIsAllOrNothing) {
    // Only r2 is refused, but r1 must be missing too, because both travel in one batch. The log
    // line says submitInventoryRequests although the function is called submitRequests.
    refuseWritesUnder(kRoot + "/inventory_requests/r2");
    EXPECT_EQ(runTask(firebase::stock::submitRequests({request("r1"), request("r2")})),
              firebase::stock::RequestsSent::failed);
    EXPECT_FALSE(stored(kRoot + "/inventory_requests/r1"));
    EXPECT_TRUE(log.contains("submitInventoryRequests failed: permission-denied"));
}

TEST_F(BackOfficeTest, BatchWaitEndsAfterFifteenSecondsAndStaysQueued) {
    device.setOffline(true);
    auto done = startValue(firebase::stock::submitRequests({request("r1")}));
    // The wait is checked on both sides of its limit: at 14,999 ms there is no result yet, and 1
    // ms later, at 15,000, the answer is `queued`. The write itself is not given up and arrives
    // once the device is online again.
    clock->advance(14'999);
    EXPECT_FALSE(*done);
    clock->advance(1);
    EXPECT_EQ(*done, firebase::stock::RequestsSent::queued);
    EXPECT_TRUE(log.contains("submitInventoryRequests: no answer within 15000 ms; queued offline"));
    device.setOffline(false);
    EXPECT_TRUE(stored(kRoot + "/inventory_requests/r1"));
}

TEST_F(BackOfficeTest, StatusChangeKeepsEveryOtherKey) {
    runTask(firebase::stock::submitRequests({request("r1")}));
    // A copy of the whole document, including serverCreatedAt; with only the status changed in it,
    // it must equal the result, so an update that replaced the document would fail.
    QVariantMap before = *stored(kRoot + "/inventory_requests/r1");
    runTask(FirebaseService::updateInventoryRequestStatus("r1", "fulfilled"));
    before.insert("status", "fulfilled");
    expectSameDocument(*stored(kRoot + "/inventory_requests/r1"), before);
}

TEST_F(BackOfficeTest, LiveRequestsSkipUnreadableDocuments) {
    std::vector<std::vector<QString>> seen;
    auto sub = FirebaseService::streamInventoryRequests().listen([&](const std::vector<InventoryRequest> &list) {
        std::vector<QString> ids;
        for (const InventoryRequest &r : list) ids.push_back(r.id);
        seen.push_back(ids);
    });
    runTask(firebase::stock::submitRequests({request("r2"), request("r1")}));
    // The text "three" cannot be read as a quantity, so r3 is left out while the other requests
    // still arrive. Only the last list is compared, since how many lists come before it is not
    // fixed.
    put(kRoot + "/inventory_requests/r3", {{"id", "r3"}, {"qty", "three"}});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (std::vector<QString>{"r1", "r2"}));
}

TEST_F(BackOfficeTest, LiveRequestsWithoutScopeGiveOneEmptyList) {
    session.clear();
    device.setSignedInUid(std::nullopt);
    std::vector<std::size_t> sizes;
    auto sub = FirebaseService::streamInventoryRequests().listen(
        [&](const std::vector<InventoryRequest> &list) { sizes.push_back(list.size()); });
    // Checked right after listen(), so the empty list has to be delivered at once; a screen
    // waiting for its first list is not left hanging.
    EXPECT_EQ(sizes, std::vector<std::size_t>{0});
}

}  // namespace
