/*
 * Checks how an order is created and which number the waiter is shown, then reading, following and
 * updating a single order. A started create() gives a nested optional: the outer one tells whether
 * the task has ended, the inner one whether there is a number to show. Answer and stored document
 * can differ in time: offline, a number is answered while the write still waits in the device's
 * queue. Where several devices take part, use() comes before the service() call that is meant for
 * that device.
 */
#include "order_world.h"

using namespace order_testing;

namespace {

class CreateTest : public OrderWorld {};

struct CreateCase {
    const char *name;
    QString id;
    std::optional<QString> orderNumber;
    std::optional<QString> parentOrderId;
    bool online;
    int64_t waitMs;     // time moved before the answer is read
    QString expected;   // the answer
    bool numberedNow;   // the stored document holds a server number when the answer comes
};

TEST_F(CreateTest, AnswersTheNumberToShowOnEveryPath) {
    // The cases share one cloud, so their order matters: the first takes 0001, the second brings
    // its own 0042 and draws none, and the third therefore gets 0002. A later round needs both a
    // parent and a number; with one of the two missing the order is a first round.
    const std::vector<CreateCase> cases = {
        {"first round online: the server's number", "WO-1000001", {}, {}, true, 0, "0001", true},
        {"own number, no parent: a first round that keeps its number", "WO-1000002", " 0042 ", {}, true, 0, "0042",
         false},
        {"parent, no number: a first round", "WO-1000003", {}, "WO-1", true, 0, "0002", true},
        {"later round: the inherited number, trimmed", "WO-1000004", " 0007 ", "WO-1", true, 0, "0007", false},
        {"first round offline: the id's last four after 3 s", "WO-1000abcd", {}, {}, false, 3000, "ABCD", false},
        {"short id offline: the whole id", "w9", {}, {}, false, 3000, "w9", false},
        {"later round offline: the inherited number after 8 s", "WO-1000006", "0007", "WO-1", false, 8000, "0007",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Device d = device();
        use(d);
        d.link->setOnline(c.online);
        WaiterOrder o = order(c.id);
        o.orderNumber = c.orderNumber;
        o.parentOrderId = c.parentOrderId;
        auto answer = start(service().create(o));
        settle();
        // Offline answers are due exactly at the bound: with 3000, nothing may be there after
        // 2,999 ms and the answer must be there 1 ms later.
        if (c.waitMs > 0) {
            advance(c.waitMs - 1);
            EXPECT_FALSE(answer->has_value()) << "answered before its bound";
            advance(1);
        }
        ASSERT_TRUE(answer->has_value());
        EXPECT_EQ(answer->value(), std::optional<QString>(c.expected));
        const auto doc = stored(kOrders + "/" + c.id);
        EXPECT_EQ(doc.has_value(), c.online);
        // A case may set numberedNow only together with online, because doc is dereferenced here
        // and is empty when nothing was stored.
        if (c.numberedNow) EXPECT_EQ(doc->value("orderNumber").toString(), c.expected);
    }
}

TEST_F(CreateTest, AnOrderCreatedOfflineLandsNumberedOnReconnect) {
    till.link->setOnline(false);
    auto answer = start(service().create(order("WO-1700000001234")));
    advance(3000);
    ASSERT_TRUE(answer->has_value());
    // Offline the waiter sees the last four characters of the id. The number stored after the
    // reconnect, 0001, is a different one.
    EXPECT_EQ(**answer, "1234");
    EXPECT_TRUE(log.contains("WaiterOrderService.create: windows plain-write WO-1700000001234 (landed=false)"));
    EXPECT_FALSE(stored(kOrders + "/WO-1700000001234"));

    till.link->setOnline(true);
    advance(1000);
    EXPECT_EQ(storedOrder("WO-1700000001234").value("orderNumber"), QVariant("0001"));
}

TEST_F(CreateTest, ANumberOnASecondClientsActiveListWithinASecond) {
    use(tablet);
    auto active = listenTo(service().streamActive());
    use(till);
    auto answer = start(service().create(order("WO-1")));
    settle();
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ(**answer, "0001");
    ASSERT_FALSE(active->values.empty());
    ASSERT_EQ(active->last().size(), 1u);
    EXPECT_EQ(active->last()[0].orderNumber, std::optional<QString>("0001"));
}

// Each device's service writes and listens through the client it was given, whichever client
// the process holds meanwhile: a write queued on the offline tablet reaches the till's list only
// when the tablet is back.
TEST_F(CreateTest, EachDevicesServiceKeepsItsOwnClient) {
    const WaiterOrderService tillOrders = features::waiter::deviceOrderService(till.db);
    const WaiterOrderService tabletOrders = features::waiter::deviceOrderService(tablet.db);
    // The process-wide client is replaced by one that is not started, so a service reaching for it
    // instead of its own db could not deliver the lists and writes below.
    cloud::Firestore::setInstance(cloud::Firestore::notStarted("no process client"));
    auto tillList = listenTo(tillOrders.streamActive());
    tablet.link->setOnline(false);
    auto answer = start(tabletOrders.create(order("WO-2")));
    advance(features::waiter::order_bounds::kFirstRoundWriteMs + 100);
    ASSERT_TRUE(answer->has_value());
    ASSERT_FALSE(tillList->values.empty()) << "the till's list runs on the till's client";
    EXPECT_TRUE(tillList->last().empty()) << "the order waits in the tablet's queue";
    EXPECT_FALSE(stored(kOrders + "/WO-2"));

    tablet.link->setOnline(true);
    advance(1000);
    ASSERT_EQ(tillList->last().size(), 1u);
    EXPECT_EQ(tillList->last()[0].orderNumber, std::optional<QString>("0001"));
    EXPECT_TRUE(tillList->errors.empty());
}

TEST_F(CreateTest, TwoDevicesCreatingOneIdDoNotMergeTwoOrders) {
    WaiterOrder first = order("WO-5");
    first.waiterName = "Asha";
    put(first);
    WaiterOrder second = order("WO-5");
    second.waiterName = "Ravi";
    // Different items and another waiter make a merge visible: the stored order must keep Asha and
    // its one item.
    second.items.clear();
    const auto answer = run(service().create(second));
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(log.contains("WO-5 already exists"));
    EXPECT_EQ(storedOrder("WO-5").value("waiterName"), QVariant("Asha"));
    EXPECT_EQ(storedOrder("WO-5").value("items").toList().size(), 1);
}

TEST_F(CreateTest, WithoutScopeNothingIsWritten) {
    signedIn = false;
    EXPECT_FALSE(run(service().create(order("WO-7"))).has_value());
    EXPECT_TRUE(log.contains("WaiterOrderService.create: ABORTED — uid is null"));
    EXPECT_FALSE(stored(kOrders + "/WO-7"));
}

TEST_F(CreateTest, ARefusedWriteFallsBackOnceAndThenAnswersNone) {
    // Reads pass and writes are refused, so create() gets as far as writing: the transaction
    // fails, then the plain fallback fails, and the answer is none.
    engine->setAccessRule([](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
        if (r.access != cloud::engine::Access::Get && r.access != cloud::engine::Access::List)
            return cloud::Error(cloud::ErrorCode::PermissionDenied, "refused");
        return std::nullopt;
    });
    EXPECT_FALSE(run(service().create(order("WO-8"))).has_value());
    EXPECT_TRUE(log.contains("WaiterOrderService.create: TX FAILED — permission-denied"));
    EXPECT_TRUE(log.contains("WaiterOrderService.create: fallback ALSO FAILED — permission-denied"));
}

TEST_F(CreateTest, RunningRootIsTheEarliestOpenFirstRoundOfToday) {
    // C, D and E are older than A, so each would win if its own exclusion were missing: C has a
    // parent, D a bill number, and E is from yesterday. That leaves A, 600 s old, against B at 60
    // s. A counts as today only when the clock stands at least ten minutes past midnight.
    WaiterOrder early = order("A");
    early.createdAt = DateTime::now().addSeconds(-600);
    WaiterOrder later = order("B");
    later.createdAt = DateTime::now().addSeconds(-60);
    WaiterOrder round = order("C");
    round.createdAt = DateTime::now().addSeconds(-900);
    round.parentOrderId = "A";
    WaiterOrder billed = order("D");
    billed.createdAt = DateTime::now().addSeconds(-1200);
    billed.billNumber = " W12 ";
    WaiterOrder yesterday = order("E");
    yesterday.createdAt = DateTime::now().addDays(-1);
    const std::vector<WaiterOrder> all = {later, early, round, billed, yesterday};

    // X belongs to no order and is skipped. B stands before A in both lists, so the result follows
    // createdAt, not position.
    EXPECT_EQ(service().runningRootFor({"X", "B", "A", "C", "D", "E"}, all)->id, "A");
    EXPECT_EQ(service().runningRootFor({"B"}, all)->id, "B");
    EXPECT_FALSE(service().runningRootFor({"C", "D", "E", "X"}, all));
    EXPECT_FALSE(service().runningRootFor({}, all));
}

TEST_F(CreateTest, OneOrderReadOnceAndFollowed) {
    auto followed = listenTo(service().streamOrderById("WO-9"));
    settle();
    // A missing document is delivered as an empty value, so a follower learns that it is absent
    // instead of waiting.
    ASSERT_EQ(followed->values.size(), 1u);
    EXPECT_FALSE(followed->last().has_value());
    put(order("WO-9"));
    ASSERT_TRUE(followed->last().has_value());
    EXPECT_EQ(followed->last()->id, "WO-9");

    EXPECT_EQ(run(service().fetchOrder("WO-9"))->id, "WO-9");
    EXPECT_FALSE(run(service().fetchOrder("WO-none")).has_value());

    EXPECT_TRUE(run(service().attachVoice("WO-9", 4200, "https://files/v.m4a")));
    EXPECT_EQ(storedOrder("WO-9").value("voiceRecordingDurationMs").toLongLong(), 4200);
    EXPECT_FALSE(run(service().attachVoice("WO-none", {}, "https://files/v.m4a")));
    EXPECT_FALSE(stored(kOrders + "/WO-none")) << "an update never makes a skeleton";
    EXPECT_TRUE(log.contains("attachVoice failed for WO-none: not-found"));
}

}  // namespace

namespace {

// A cloud that numbers nothing by itself: the test plays the server's part.
class UnnumberedCreateTest : public testing_support::EngineWorld {
protected:
    UnnumberedCreateTest() : EngineWorld(DateTime::local(2026, 3, 10, 12, 0).microsecondsSinceEpoch()) {
        till = device();
        use(till);
    }
    // This is an update, so the created document must have landed before it is called. The
    // QVariant lets a test store a number that is not text.
    void setNumber(const QString &id, const QVariant &number) {
        commitAsServer({cloud::Write::Kind::Update, kOrders + "/" + id, {{"orderNumber", number}}, false, {}});
    }
    WaiterOrderService service() const { return features::waiter::deviceOrderService(till.db); }
    testing_support::EngineDevice till;
};

// create() waits for a number on the stored order. Blank text keeps it waiting, and " 0815 " ends
// the wait, trimmed. The integer 42 ends it too but is not shown: the answer falls back to the
// id's last four characters in upper case, a002 becoming A002.
TEST_F(UnnumberedCreateTest, TheNumberWaitEndsAtTheFirstTextNumberAnyOtherKindOrItsBound) {
    auto numbered = start(service().create(order("WO-100000a001")));
    settle();
    EXPECT_FALSE(numbered->has_value());
    setNumber("WO-100000a001", "  ");
    EXPECT_FALSE(numbered->has_value()) << "a blank number is no number yet";
    setNumber("WO-100000a001", " 0815 ");
    ASSERT_TRUE(numbered->has_value());
    EXPECT_EQ(**numbered, "0815");

    auto numeric = start(service().create(order("WO-100000a002")));
    settle();
    setNumber("WO-100000a002", 42);
    ASSERT_TRUE(numeric->has_value()) << "a number of another kind ends the wait at once";
    EXPECT_EQ(**numeric, "A002");

    auto silent = start(service().create(order("WO-100000a003")));
    // No number comes here, so the online wait ends at its own bound of 2,500 ms, shorter than the
    // 3 s of an offline first round.
    advance(2499);
    EXPECT_FALSE(silent->has_value());
    advance(1);
    ASSERT_TRUE(silent->has_value());
    EXPECT_EQ(**silent, "A003");
}

}  // namespace
