/*
 * Tests how bill numbers are handed out to one till: which series a device draws from, what the
 * next number is, and how the result is stored and published. The next number follows the highest
 * one known from the settings record, the stored bills and a cached floor that can be dropped.
 * Allocations run as a chain in call order and wait a limited time while a restore is running.
 * Time and pending events are driven by hand, so a test has to drain or advance before it looks at
 * published values or started allocations.
 */
#include "billing_world.h"

#include "core/billing/counter_series.h"
#include "core/database/repositories/bill_repository.h"

using testing_support::drainEvents;
using testing_support::runTask;

namespace {

// One till of restaurant u1, signed in, bills prefixed "ZRB".
class AllocatorTest : public BillingWorld {
public:
    // The till has to be the device in use before its counter identity is loaded.
    AllocatorTest() : till(addDevice()) {
        use(till);
        runTask(CounterIdentity::warmUp());
    }
    // Reads a field of the restaurant's cloud document. An empty result means that the document or
    // the field is missing, which is kept apart from a stored 0.
    std::optional<QVariant> published(const QString &field) const {
        const auto root = stored("restaurants/u1");
        if (!root || !root->contains(field)) return std::nullopt;
        return root->value(field);
    }
    // Starts `count` allocations at once, in call order.
    static std::vector<std::shared_ptr<std::optional<MintedBillNumber>>> startMany(int count) {
        std::vector<std::shared_ptr<std::optional<MintedBillNumber>>> started;
        // The allocations are not awaited here. Each holder stays empty until its own allocation
        // ends, so tests can look at which ones are still pending.
        for (int i = 0; i < count; ++i) started.push_back(start(BillNumberAllocator::getNextBillNumber()));
        return started;
    }

    TestDevice &till;
};

// A number is the prefix, a marker for the series and at least four digits. ZRBC30001 is thus
// number 1 of counter 3, not 30001, and W marks the primary series.
TEST_F(AllocatorTest, SequencesOfNumbers) {
    struct Case {
        const char *name;
        std::function<void(AllocatorTest &)> arrange;
        QStringList expected;
    } cases[] = {
        {"fresh primary series", [](AllocatorTest &) {}, {"ZRBW0001", "ZRBW0002"}},
        {"counters on, counter 3",
         [](AllocatorTest &t) {
             // With counters on and the device placed on one, the series is that counter's own and
             // starts at 1.
             changeSettings([](RestaurantSettings &s) { s.billingCounters = 3; });
             t.placeOnCounter("3");
         },
         {"ZRBC30001", "ZRBC30002"}},
        {"counters on, unassigned device",
         [](AllocatorTest &) { changeSettings([](RestaurantSettings &s) { s.billingCounters = 3; }); },
         {"ZRBW0001"}},
        {"counters off, device once on counter 3",
         [](AllocatorTest &t) {
             // With counters off the earlier placement has no effect: the primary series goes on
             // from 8 to 9.
             changeSettings([](RestaurantSettings &s) { s.lastBillNumberWin = 8; });
             t.placeOnCounter("3");
         },
         {"ZRBW0009"}},
        {"counter 3 while the pair belongs to counter 2",
         [](AllocatorTest &t) {
             // The stored pair of number and counter id counts for the counter it names. Counter 3
             // therefore ignores the 7 and counter 2's bill 90, and continues from its own bill 11
             // to 12.
             changeSettings([](RestaurantSettings &s) {
                 s.billingCounters = 3;
                 s.lastBillNumberCounter = 7;
                 s.lastBillNumberCounterId = "2";
             });
             t.placeOnCounter("3");
             storeBill("ZRBC30011");
             storeBill("ZRBC20090");
         },
         {"ZRBC30012"}},
        {"a restored bill above the local counter",
         [](AllocatorTest &t) {
             // This time the pair is counter 3's, so 7 competes with the stored bill 120; the
             // higher one wins and 121 follows.
             changeSettings([](RestaurantSettings &s) {
                 s.billingCounters = 3;
                 s.lastBillNumberCounter = 7;
                 s.lastBillNumberCounterId = "3";
             });
             t.placeOnCounter("3");
             storeBill("ZRBC30120");
         },
         {"ZRBC30121", "ZRBC30122"}},
        {"numbers past 9999 keep their digits",
         [](AllocatorTest &) { changeSettings([](RestaurantSettings &s) { s.lastBillNumberWin = 9999; }); },
         {"ZRBW10000", "ZRBW10001"}},
        {"numbers without a marker raise no series",
         [](AllocatorTest &) {
             // The first has no series marker and the second does not end in digits, so neither is
             // read as a number of this series.
             storeBill("ZRB0500");
             storeBill("ZRBW12x");
         },
         {"ZRBW0001"}},
        {"voided bills count",
         [](AllocatorTest &) {
             // The voided bill 40 is higher than the valid bill 7, and its number must not be
             // given out twice.
             storeBill("ZRBW0040", true);
             storeBill("ZRBW0007");
         },
         {"ZRBW0041"}},
        {"a new prefix goes on from the series' number",
         [](AllocatorTest &) {
             // Bill 100 carries the old prefix and no longer counts once the prefix is NEW. The
             // settings record does not depend on the prefix, so its 41 leads to 42.
             changeSettings([](RestaurantSettings &s) { s.lastBillNumberWin = 41; });
             storeBill("ZRBW0100");
             changeSettings([](RestaurantSettings &s) { s.billPrefix = "NEW"; });
         },
         {"NEWW0042", "NEWW0043"}},
    };
    for (const Case &c : cases) {
        use(till);
        // Every case starts from empty data. Identity is loaded again and the placement removed,
        // or a counter from the case before would choose the series.
        runTask(DatabaseService::clearAllData());
        runTask(CounterIdentity::warmUp());
        unassign();
        c.arrange(*this);
        QStringList minted;
        // Draws as many numbers as are expected, which also shows that the second continues from
        // the first.
        for (qsizetype i = 0; i < c.expected.size(); ++i) minted << next();
        EXPECT_EQ(minted, c.expected) << c.name;
    }
}

TEST_F(AllocatorTest, CounterIsStoredAndPublished) {
    EXPECT_EQ(runTask(BillNumberAllocator::getNextBillNumber()), (MintedBillNumber{1, "ZRBW0001"}));
    // Publishing happens after the number has been returned, so it needs the pending events to run
    // before the cloud document is read.
    drainEvents();
    EXPECT_EQ(settings()->lastBillNumberWin, 1);
    EXPECT_EQ(published("lastBillNumberWin"), QVariant(qlonglong(1)));

    changeSettings([](RestaurantSettings &s) { s.billingCounters = 2; });
    placeOnCounter("2");
    EXPECT_EQ(next(), "ZRBC20001");
    drainEvents();
    EXPECT_EQ(settings()->lastBillNumberCounter, 1);
    EXPECT_EQ(settings()->lastBillNumberCounterId, "2");
    // Each counter has its own cloud field, named after its id, while the settings record holds
    // one pair of number and id.
    EXPECT_EQ(published("lastBillNumberC2"), QVariant(qlonglong(1)));
    EXPECT_EQ(settings()->lastBillNumber, 0) << "the older field belongs to no series";

    // Signed out: the number is still made, nothing is published.
    session.clear();
    // Forgets the loaded counter, so the next number comes from the primary series, 2 after 1, and
    // not from counter 2.
    CounterIdentity::resetForTests();
    EXPECT_EQ(next(), "ZRBW0002");
    drainEvents();
    // Still 1, although number 2 was given out while signed out.
    EXPECT_EQ(published("lastBillNumberWin"), QVariant(qlonglong(1)));

    // The settings record holds the numbers across a restart.
    session.insert("uid", "u1");
    use(till);
    runTask(CounterIdentity::warmUp());
    EXPECT_EQ(next(), "ZRBC20002");
    // Counter 1 draws from the primary series, which had reached 2, so it gets W0003 and no C1
    // marker.
    placeOnCounter("1");
    EXPECT_EQ(next(), "ZRBW0003");
}

TEST_F(AllocatorTest, OutsideBillsCountOnceTheFloorIsDropped) {
    EXPECT_EQ(next(), "ZRBW0001");
    // Another device's bill arrives, and with it the drop of the cached floor.
    storeBill("ZRBW0120");
    // Dropping the floor makes the next allocation look at the stored bills again, where 120 now
    // leads to 121.
    BillNumberAllocator::invalidateIssuedFloor();
    EXPECT_EQ(next(), "ZRBW0121");

    // So do the clearing of local data and the restore guard, through their hooks.
    storeBill("ZRBW0200");
    FirebaseService::beginRestoreGuard();
    FirebaseService::endRestoreGuard();
    EXPECT_EQ(next(), "ZRBW0201");
    // This clears bills and settings. With 5 written to the fresh record the answer is 6; a floor
    // left over from before would give 202.
    runTask(DatabaseService::clearAllData());
    changeSettings([](RestaurantSettings &s) { s.lastBillNumberWin = 5; });
    EXPECT_EQ(next(), "ZRBW0006") << "the cleared bills no longer raise the floor";
}

TEST_F(AllocatorTest, AnOlderSettingsCopyCannotTakeTheSeriesBack) {
    for (int i = 0; i < 5; ++i) storeBill(next());
    RestaurantSettings older = *settings();
    older.lastBillNumberWin = 2;
    // Writes the old copy straight into the box, as if it had arrived from elsewhere. The record
    // now says 2, but the cached floor is 5, so 6 follows.
    runTask(DatabaseService::settingsBox().put(box::Key(DatabaseService::kSettingsKey), older));
    EXPECT_EQ(next(), "ZRBW0006");
    // Also when the cache was dropped: the stored bills hold the floor.
    runTask(DatabaseService::settingsBox().put(box::Key(DatabaseService::kSettingsKey), older));
    // Now the record says 2, the cache is gone and the highest stored bill is 5. Number 6 was
    // issued but never stored as a bill, so it comes up again.
    BillNumberAllocator::invalidateIssuedFloor();
    EXPECT_EQ(next(), "ZRBW0006") << "ZRBW0006 was never stored as a bill";
}

TEST_F(AllocatorTest, AllocationsStartedTogetherGetConsecutiveNumbersInCallOrder) {
    // The first allocation waits for a short restore, so all of them are pending together.
    FirebaseService::beginRestoreGuard();
    // Nothing can finish while the guard is on, so the forty allocations queue behind the first.
    auto started = startMany(40);
    drainEvents();
    EXPECT_FALSE(started.front()->has_value());
    FirebaseService::endRestoreGuard();
    // One wait step is enough: the first allocation sees that the restore has ended, and the
    // others follow it without steps of their own.
    advance(BillNumberAllocator::kRestoreWaitStepMs);
    // One more, queued behind them all, ends after every one of them.
    EXPECT_EQ(next(), "ZRBW0041");
    for (std::size_t i = 0; i < started.size(); ++i) {
        ASSERT_TRUE(started[i]->has_value()) << i;
        // Index 0 holds number 1 and index 39 holds number 40: no gaps, no repeats, in the order
        // of the calls.
        EXPECT_EQ(started[i]->value().number, int64_t(i + 1));
    }
    EXPECT_EQ(settings()->lastBillNumberWin, 41);
    settle();
    EXPECT_EQ(published("lastBillNumberWin"), QVariant(qlonglong(41)));
}

TEST_F(AllocatorTest, FailureReachesOnlyItsCallerAndTheChainGoesOn) {
    auto failures = std::make_shared<QStringList>();
    // The list is passed as a parameter, so the coroutine's own frame keeps it alive while it is
    // suspended. The exception is caught inside, which lets a failure show up as a message in the
    // list.
    auto allocate = [](std::shared_ptr<QStringList> out) -> QCoro::Task<> {
        try {
            auto allocating = BillNumberAllocator::getNextBillNumber();
            co_await allocating;
        } catch (const std::exception &e) {
            *out << QString::fromUtf8(e.what());
        }
    };
    // The guard holds both allocations back until the box has been closed. Started without it,
    // they could finish before there was anything to fail.
    FirebaseService::beginRestoreGuard();
    allocate(failures);
    allocate(failures);
    FirebaseService::endRestoreGuard();
    DatabaseService::settingsBox().close();  // every settings write now fails
    advance(BillNumberAllocator::kRestoreWaitStepMs);
    drainEvents();
    ASSERT_EQ(failures->size(), 2) << "each caller gets its own failure";
    EXPECT_TRUE(failures->front().contains("closed")) << failures->front().toStdString();

    use(till);  // the box opens again
    EXPECT_EQ(next(), "ZRBW0001") << "nothing was stored, and the chain is free";
}

TEST_F(AllocatorTest, ASeriesAtTheTopOf64BitsFailsInsteadOfWrapping) {
    // This is one below the largest signed 64-bit number, so exactly one more can be given out.
    storeBill("ZRBW9223372036854775806");
    EXPECT_EQ(next(), "ZRBW9223372036854775807");
    EXPECT_THROW(next(), std::overflow_error);
    EXPECT_EQ(settings()->lastBillNumberWin, 9223372036854775807) << "nothing changed";
    // With the floor dropped, the stored bill alone would allow the largest number a second time.
    // The settings record already holds that number and prevents it.
    BillNumberAllocator::invalidateIssuedFloor();
    EXPECT_THROW(next(), std::overflow_error) << "the settings record alone holds the series";

    // Another series goes on.
    changeSettings([](RestaurantSettings &s) { s.billingCounters = 2; });
    // The limit belongs to a single series; counter 2 starts at 1 as usual.
    placeOnCounter("2");
    EXPECT_EQ(next(), "ZRBC20001");
}

TEST_F(AllocatorTest, WaitsForARunningRestoreAtMostFifteenSeconds) {
    // A restore that ends in time: the allocation goes on at the next step, then publishes.
    FirebaseService::beginRestoreGuard();
    auto quick = start(BillNumberAllocator::getNextBillNumber());
    advance(250);
    FirebaseService::endRestoreGuard();
    // The restore ended at 250 ms, but that goes unnoticed until the next step: at 299 ms the
    // allocation is still waiting, at 300 ms it is done.
    advance(49, 49);
    EXPECT_FALSE(quick->has_value());
    advance(1, 1);
    ASSERT_TRUE(quick->has_value());
    drainEvents();
    EXPECT_EQ(published("lastBillNumberWin"), QVariant(qlonglong(1)));

    // A long restore: the first allocation waits the full 15 s, the next ones not at all, and
    // none of them publishes; bills the restore stores count at once.
    FirebaseService::beginRestoreGuard();
    auto slow = start(BillNumberAllocator::getNextBillNumber());
    // Stops 100 ms short of the limit to show that the allocation does not give up early; the next
    // 100 ms complete it although the restore is still running.
    advance(BillNumberAllocator::kRestoreWaitLimitMs - 100);
    EXPECT_FALSE(slow->has_value());
    advance(100);
    ASSERT_TRUE(slow->has_value());
    EXPECT_EQ(slow->value().formatted, "ZRBW0002");
    // Stored while the guard is on, and still taken into account by the next call, which gets 301
    // without time being advanced.
    storeBill("ZRBW0300");
    EXPECT_EQ(next(), "ZRBW0301");
    drainEvents();
    // The cloud still holds 1, although 2 and 301 have been handed out during the restore.
    EXPECT_EQ(published("lastBillNumberWin"), QVariant(qlonglong(1)));

    // Once an allocation finds no restore, the next restore is waited for again.
    FirebaseService::endRestoreGuard();
    // This call meets no restore, which makes allocations willing to wait again. Without it the
    // one started below would go ahead at once.
    EXPECT_EQ(next(), "ZRBW0302");
    FirebaseService::beginRestoreGuard();
    auto again = start(BillNumberAllocator::getNextBillNumber());
    advance(1'000);
    EXPECT_FALSE(again->has_value());
    FirebaseService::endRestoreGuard();
    advance(100);
    EXPECT_TRUE(again->has_value());
}

TEST_F(AllocatorTest, BillRepositoryRepairsDuplicatesThroughTheSeries) {
    changeSettings([](RestaurantSettings &s) { s.billingCounters = 3; });
    placeOnCounter("2");
    // The minute gives each bill its own time, so it is clear which of two bills with the same
    // number came first.
    const auto put = [](const QString &id, const QString &number, int minute) {
        Bill bill;
        bill.id = id;
        bill.billNumber = number;
        bill.dateTime = DateTime::local(2024, 5, 2, 9, minute);
        runTask(BillRepository().save(bill));
    };
    put("a", "ZRBC20003", 0);
    put("b", "ZRBC20003", 1);
    put("c", "ZRBC30001", 2);
    put("d", "ZRBC30001", 3);
    // The device is on counter 2, so one bill is repaired: b, the later holder of ZRBC20003. The
    // pair on counter 3 is left alone.
    EXPECT_EQ(runTask(BillRepository().repairBillData(deviceBillNumbering())), 1);
    EXPECT_EQ(DatabaseService::billsBox().get(box::Key("b"))->billNumber, "ZRBC20004");
    EXPECT_EQ(DatabaseService::billsBox().get(box::Key("d"))->billNumber, "ZRBC30001") << "another series' own";
    // The repair took number 4 from the same series, so the next bill gets 5.
    EXPECT_EQ(next(), "ZRBC20005");
}

}  // namespace

namespace {

// Reading the stored numbers ahead changes nothing of the numbers handed out; on a closed store
// it does nothing at all.
TEST_F(AllocatorTest, PrewarmReadsAheadWithoutChangingTheNumbers) {
    EXPECT_EQ(next(), "ZRBW0001");
    BillNumberAllocator::invalidateIssuedFloor();
    // Refills what the line before dropped. Had reading ahead used up a number, the next call
    // would return 3 instead of 2.
    runTask(BillNumberAllocator::prewarm());
    EXPECT_EQ(next(), "ZRBW0002");
    EXPECT_EQ(settings()->lastBillNumberWin, 2);
}

}  // namespace
