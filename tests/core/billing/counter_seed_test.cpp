/*
 * Runs seedCounterFromCloud against a fake server and checks how it merges a published bill number
 * into the number and counter id pair kept in the local settings. A seed raises the pair, leaves
 * it alone, or gives up with a log line when the device or scope has changed or the answer is
 * unusable or late. Bill numbers minted afterwards show the effect on the series. The last test
 * covers republishBillingCounters, which writes the number of counters and reads it back from the
 * server.
 */
#include "billing_world.h"

#include "core/billing/billing_counters.h"
#include "core/billing/counter_seed.h"

using testing_support::drainEvents;
using testing_support::runTask;

namespace {

// One till of restaurant u1 with three billing counters.
class CounterSeedTest : public BillingWorld {
public:
    // The till must be the running device before the warm-up and the settings change, since both
    // act on whichever device is in use. A count of 3 turns counters on; without it counter 3
    // would bill on the primary series.
    CounterSeedTest() : till(addDevice()) {
        use(till);
        runTask(CounterIdentity::warmUp());
        changeSettings([](RestaurantSettings &s) { s.billingCounters = 3; });
    }
    void publish(const QVariant &value) { putOnServer("restaurants/u1", {{"lastBillNumberC3", value}}); }
    // Number and counter id are set together because the number only means something for the
    // counter it was counted on.
    void holdPair(int64_t number, const QString &counter) {
        changeSettings([&](RestaurantSettings &s) {
            s.lastBillNumberCounter = number;
            s.lastBillNumberCounterId = counter;
        });
    }
    std::pair<int64_t, QString> pair() const {
        return {settings()->lastBillNumberCounter, settings()->lastBillNumberCounterId};
    }

    TestDevice &till;
};

// The higher number wins only within one counter: 80 held for counter 3 beats 57, but 90 held for
// counter 2 says nothing about counter 3, so the pair becomes 57 for counter 3. A fraction is cut,
// not rounded, and the text "57" is refused rather than parsed.
TEST_F(CounterSeedTest, RaisesTheCounterToThePublishedNumber) {
    struct Case {
        const char *name;
        QVariant published;
        std::pair<int64_t, QString> local;
        const char *device;
        std::pair<int64_t, QString> expected;
        const char *logged;
    } cases[] = {
        {"published above", qlonglong(57), {7, "3"}, "3", {57, "3"}, nullptr},
        {"fraction cut", 57.9, {7, "3"}, "3", {57, "3"}, nullptr},
        {"local above", qlonglong(57), {80, "3"}, "3", {80, "3"}, nullptr},
        {"pair of another counter", qlonglong(57), {90, "2"}, "3", {57, "3"}, nullptr},
        {"nothing published", QVariant(), {7, "3"}, "3", {7, "3"}, nullptr},
        {"zero published", qlonglong(0), {7, "3"}, "3", {7, "3"}, nullptr},
        {"not a number", "57", {7, "3"}, "3", {7, "3"}, "seedCounterFromCloud(3) skipped: "},
        {"device unassigned",
         qlonglong(57),
         {7, "3"},
         "",
         {7, "3"},
         "seedCounterFromCloud(3) abandoned: device is now unassigned"},
        {"device moved on",
         qlonglong(57),
         {7, "3"},
         "4",
         {7, "3"},
         "seedCounterFromCloud(3) abandoned: device is now counter 4"},
    };
    for (const Case &c : cases) {
        publish(c.published);
        holdPair(c.local.first, c.local.second);
        // An empty device string stands for a till with no counter, which needs the assignment
        // removed rather than an empty one stored.
        if (*c.device)
            placeOnCounter(c.device);
        else
            unassign();
        // A fresh capture for each case, opened after the setup, keeps earlier log lines from
        // satisfying or failing the checks below.
        LogCapture caseLog;
        // The padded id is deliberate: the expected log lines name counter 3 without the spaces.
        runTask(seedCounterFromCloud(" 3 "));
        EXPECT_EQ(pair(), c.expected) << c.name;
        if (c.logged)
            EXPECT_TRUE(caseLog.contains(c.logged)) << c.name << ": " << caseLog.lines().join('|').toStdString();
        else
            EXPECT_TRUE(caseLog.lines().isEmpty()) << c.name << ": " << caseLog.lines().join('|').toStdString();
    }
}

TEST_F(CounterSeedTest, SeededCounterGoesOnFromThePreviousHolder) {
    placeOnCounter("3");
    publish(qlonglong(57));
    runTask(seedCounterFromCloud("3"));
    // 58 follows the published 57, padded to four digits behind the prefix ZRBC3.
    EXPECT_EQ(next(), "ZRBC30058");
}

// Bill 50 is stored behind the allocator's back after the first number was minted. Getting 51
// shows that the stored bills were looked at again, and that neither published 90 was taken over,
// which would have given 91.
TEST_F(CounterSeedTest, CounterOneOnlyDropsTheFloor) {
    EXPECT_EQ(next(), "ZRBW0001");
    storeBill("ZRBW0050");
    putOnServer("restaurants/u1", {{"lastBillNumberC1", 90}, {"lastBillNumberWin", 90}});
    runTask(seedCounterFromCloud("1"));
    EXPECT_EQ(next(), "ZRBW0051");
}

TEST_F(CounterSeedTest, GivesUpWhenTheScopeChangesOrTheCloudIsSlow) {
    placeOnCounter("3");
    holdPair(7, "3");
    publish(qlonglong(57));
    till.link->setLatencyMs(500);
    // The lambda captures nothing, so the coroutine can outlive the temporary lambda object. It
    // returns a bool so that completion can be polled through has_value.
    auto seeding = start([]() -> QCoro::Task<bool> {
        auto seed = seedCounterFromCloud("3");
        co_await seed;
        co_return true;
    }());
    // The request has to be under way before the scope changes; the change must fall inside the
    // 500 ms wait to be noticed when the answer arrives.
    drainEvents();
    session.insert("activeBusinessId", "cafe");
    advance(500);
    ASSERT_TRUE(seeding->has_value());
    EXPECT_TRUE(log.contains("seedCounterFromCloud(3) abandoned: scope changed"));
    // Back in the first scope the till is on counter 3 again, so the second attempt can only fail
    // on time.
    session.remove("activeBusinessId");

    till.link->setLatencyMs(9'000);
    seeding = start([]() -> QCoro::Task<bool> {
        auto seed = seedCounterFromCloud("3");
        co_await seed;
        co_return true;
    }());
    // The limit is 8000 ms against a latency of 9000: still waiting at 7900, finished at 8000.
    advance(7'900);
    EXPECT_FALSE(seeding->has_value());
    advance(100);
    ASSERT_TRUE(seeding->has_value());
    EXPECT_TRUE(log.contains("seedCounterFromCloud(3) skipped: deadline-exceeded: no answer within 8000 ms"));
    EXPECT_EQ(pair(), (std::pair<int64_t, QString>{7, "3"}));
    advance(1'000);  // the late answer is not waited for
}

TEST_F(CounterSeedTest, RepublishesTheCountAndReadsTheServersCopy) {
    EXPECT_EQ(runTask(republishBillingCounters()), (BillingCountersReading{true, 3}));
    EXPECT_EQ(stored("restaurants/u1")->value("billingCounters"), QVariant(qlonglong(3)));

    // Offline the write stays queued and the cached copy does not count.
    till.link->setOnline(false);
    auto offline = start(republishBillingCounters());
    advance(16'000, 1'000);
    ASSERT_TRUE(offline->has_value());
    EXPECT_EQ(**offline, BillingCountersReading{});
    till.link->setOnline(true);
    settle();

    putOnServer("restaurants/u1", {});
    // The queued write was let through before the document was emptied; arriving later it could
    // put the old count back and break the last check.
    changeSettings([](RestaurantSettings &s) { s.billingCounters = 0; });
    EXPECT_EQ(runTask(republishBillingCounters()), BillingCountersReading{});
    EXPECT_FALSE(stored("restaurants/u1")->contains("billingCounters")) << "fewer than two counters publish nothing";
}

}  // namespace
