// Two tills of one restaurant restored from the same cloud never issue one number twice.
#include "billing_world.h"

#include "core/billing/counter_seed.h"

#include <QSet>

using testing_support::runTask;

namespace {

class TwoTillsTest : public BillingWorld {
public:
    TwoTillsTest() : front(addDevice()), bar(addDevice()) {}

    // Bills `count` sales on the running till: numbers minted, bills stored and pushed.
    void sell(int count) {
        for (int i = 0; i < count; ++i) {
            Bill bill;
            bill.billNumber = next();
            bill.id = QStringLiteral("bill-") + bill.billNumber + QStringLiteral("-") + QString::number(issued.size());
            bill.dateTime = DateTime::now();
            bill.paymentMethod = "Cash";
            issued << bill.billNumber;
            const box::Key key(bill.id);
            runTask(DatabaseService::billsBox().put(key, bill));
            runTask(FirebaseService::syncBill(bill));
        }
    }
    // The cloud's bills, read back as the restore and the live bill mirror read them.
    std::vector<Bill> cloudBills() {
        const cloud::QuerySnapshot all = runTask(cloud::Firestore::instance().collection("restaurants/u1/bills").get());
        std::vector<Bill> bills;
        for (const cloud::DocumentSnapshot &doc : all.docs()) {
            if (auto bill = FirebaseService::billFromCloud(doc.data(), doc.id())) bills.push_back(*bill);
        }
        return bills;
    }
    // A full restore that brings the bills back and nothing of the series numbers: the worst
    // case for the allocator, which must then rely on the stored bills alone.
    void restoreBillsOnly(int64_t counters) {
        FirebaseService::beginRestoreGuard();
        runTask(DatabaseService::clearAllData());
        syncBills();
        changeSettings([&](RestaurantSettings &s) { s.billingCounters = counters; });
        FirebaseService::endRestoreGuard();
    }
    // The live bill mirror: other tills' bills reach the box and the floor is dropped.
    void syncBills() {
        for (Bill &bill : cloudBills()) {
            const box::Key key(bill.id);
            runTask(DatabaseService::billsBox().put(key, std::move(bill)));
        }
        BillNumberAllocator::invalidateIssuedFloor();
    }
    void expectNoDuplicates() {
        const QSet<QString> distinct(issued.begin(), issued.end());
        EXPECT_EQ(distinct.size(), issued.size()) << issued.join(' ').toStdString();
    }

    TestDevice &front;
    TestDevice &bar;
    QStringList issued;
};

TEST_F(TwoTillsTest, SharedPrimarySeriesAndACounterTakenOver) {
    use(front);
    runTask(CounterIdentity::warmUp());
    sell(3);

    // The bar till is set up from the cloud and bills on the primary series too.
    use(bar);
    runTask(CounterIdentity::warmUp());
    restoreBillsOnly(0);
    sell(2);
    EXPECT_EQ(issued.mid(3), (QStringList{"ZRBW0004", "ZRBW0005"}));

    // The front till sees the bar's bills through the live mirror.
    use(front);
    runTask(CounterIdentity::warmUp());
    syncBills();
    sell(1);
    EXPECT_EQ(issued.last(), "ZRBW0006");

    // Two counters: the front till takes counter 2.
    changeSettings([](RestaurantSettings &s) { s.billingCounters = 2; });
    ASSERT_TRUE(runTask(CounterIdentity::assign(cloud::Firestore::instance(), "2")));
    sell(3);
    EXPECT_EQ(issued.last(), "ZRBC20003");

    // The bar till is restored again and takes counter 2 over, seeding its number.
    use(bar);
    runTask(CounterIdentity::warmUp());
    restoreBillsOnly(2);
    ASSERT_FALSE(runTask(CounterIdentity::assign(cloud::Firestore::instance(), "2")));
    ASSERT_TRUE(runTask(CounterIdentity::assign(cloud::Firestore::instance(), "2", true)));
    runTask(seedCounterFromCloud("2"));
    sell(2);
    EXPECT_EQ(issued.last(), "ZRBC20005");

    // The front till learns that its counter moved and goes back to the primary series.
    use(front);
    runTask(CounterIdentity::warmUp());
    EXPECT_TRUE(runTask(CounterIdentity::selfHealFromClaims(cloud::Firestore::instance(), &seedCounterFromCloud)));
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "");
    sell(2);
    EXPECT_EQ(issued.mid(issued.size() - 2), (QStringList{"ZRBW0007", "ZRBW0008"}));
    expectNoDuplicates();
}

TEST_F(TwoTillsTest, RestoredTillsOnTheirOwnCountersAndAHealedAssignment) {
    use(front);
    runTask(CounterIdentity::warmUp());
    changeSettings([](RestaurantSettings &s) { s.billingCounters = 3; });
    ASSERT_TRUE(runTask(CounterIdentity::assign(cloud::Firestore::instance(), "3")));
    sell(4);

    use(bar);
    runTask(CounterIdentity::warmUp());
    restoreBillsOnly(3);
    ASSERT_TRUE(runTask(CounterIdentity::assign(cloud::Firestore::instance(), "2")));
    sell(2);

    // The front till loses its whole store and is restored; its assignment heals from its
    // claim and the series goes on above the restored bills.
    use(front);
    runTask(CounterIdentity::warmUp());
    box::UntypedBox *infoBox = runTask(device::openDeviceInfoBox());
    runTask(infoBox->remove(box::Key(*CounterIdentity::scopeKey())));
    CounterIdentity::resetForTests();
    restoreBillsOnly(3);
    EXPECT_TRUE(runTask(CounterIdentity::selfHealFromClaims(cloud::Firestore::instance(), &seedCounterFromCloud)));
    EXPECT_TRUE(log.contains("[CounterIdentity] self-healed to counter 3 from claim"));
    sell(2);
    EXPECT_EQ(issued.mid(issued.size() - 2), (QStringList{"ZRBC30005", "ZRBC30006"}));

    use(bar);
    runTask(CounterIdentity::warmUp());
    syncBills();
    sell(1);
    EXPECT_EQ(issued.last(), "ZRBC20003");
    expectNoDuplicates();
}

}  // namespace
