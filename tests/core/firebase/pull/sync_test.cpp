// The sync back from the cloud: settings, menu and recent bills into boxes that stay in place.
#include "pull_fixture.h"

#include "core/device/device_info_box.h"
#include "core/utils/async.h"

using testing_support::drainEvents;
using testing_support::runTask;

namespace {

DateTime hoursAgo(int64_t hours) {
    return DateTime::now().addSeconds(-hours * 60 * 60);
}

Bill billAt(const QString &id, const DateTime &at) {
    Bill b;
    b.id = id;
    b.billNumber = id;
    b.dateTime = at;
    b.orderType = QStringLiteral("Parcel");
    b.total = 100;
    b.paymentMethod = QStringLiteral("Cash");
    return b;
}

// Stamps updatedAt, the field the change window queries, with the current time. A document made
// here therefore counts as just changed, even when its dateTime is months back.
QVariantMap billDoc(const QString &id, const DateTime &at) {
    QVariantMap doc = billAt(id, at).toMap();
    doc.insert(QStringLiteral("updatedAt"), QVariant::fromValue(cloud::Timestamp::now()));
    return doc;
}

Category category(const QString &id, const QString &name) {
    Category c;
    c.id = id;
    c.name = name;
    return c;
}

class SyncTest : public PullTest {
protected:
    // The root carries a name by default because a root without one leaves the local settings
    // untouched.
    SyncTest() { put("restaurants/u1", {{"restaurantName", "Spice Garden"}}); }

    void storeBill(const Bill &b) { runTask(DatabaseService::billsBox().put(b.id, b)); }
    // The ids come in key order, not in the order of storing, so the expected lists below are
    // sorted.
    QStringList billIds() const {
        QStringList ids;
        for (const box::Key &k : DatabaseService::billsBox().keys()) ids << k.text();
        return ids;
    }
    QStringList categoryNames() const {
        QStringList names;
        for (const auto &c : DatabaseService::categoriesBox().values()) names << c->name;
        return names;
    }
    // Refuses every query whose filter names `field`.
    void refuseQueriesOn(const QString &field) {
        // A request without a query passes, so single documents stay readable and writable while
        // the chosen query is refused.
        engine->setAccessRule(
            [field](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
                if (!r.query) return std::nullopt;
                for (const cloud::Filter &f : r.query->filters)
                    if (f.field.toString() == field)
                        return cloud::Error(cloud::ErrorCode::PermissionDenied, QStringLiteral("no index"));
                return std::nullopt;
            });
    }
};

// Two separate reasons to stop: a running restore, then no restaurant to read. Both return false
// before settings, menu or sync time change, and neither counts as a failure worth a log line.
TEST_F(SyncTest, NothingMovesWhileARestoreRunsOrWithoutARoot) {
    put("restaurants/u1/categories/c1", category("c1", "Starters").toMap());
    FirebaseService::beginRestoreGuard();
    EXPECT_FALSE(sync());
    FirebaseService::endRestoreGuard();
    session.clear();
    *till.account = std::nullopt;
    EXPECT_FALSE(sync());
    EXPECT_FALSE(DatabaseService::hasSettings());
    EXPECT_EQ(DatabaseService::categoriesBox().count(), 0);
    EXPECT_EQ(DatabaseService::lastBillSyncAt(), std::nullopt);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(SyncTest, SettingsTakeTheCloudsSharedValuesAndKeepTheDevicesOwn) {
    const RestaurantSettings mine{
        .restaurantName = QStringLiteral("Old name"),
        .gstPercentage = 18,
        .printerName = QStringLiteral("TM-T82"),
        .paperWidth = 80,
        .lastBillNumber = 80,
        .voidPinHash = QStringLiteral("device-hash"),
        .kotPrinters = {KotPrinter{QStringLiteral("BAR"), QStringLiteral("Bar"), QStringLiteral("10.0.0.9"),
                                   QStringLiteral("wifi")}},
        .maxDiscountPercent = 35,
        .lastBillNumberWin = 12,
        .ownerWhatsapp = QStringLiteral("919800000000"),
    };
    storeLocalSettings(mine);
    // The two bill numbers pull in opposite directions: 60 against the device's 80, and 30 against
    // its 12. The larger wins both times, so this sync moves neither series back. The security
    // document below holds a third hash, which beats the root's and the device's.
    put("restaurants/u1", {{"restaurantName", "Spice Garden"},
                           {"paperWidth", 58},
                           {"waDayCloseReport", true},
                           {"voidPinHash", "root-hash"},
                           {"lastBillNumber", 60},
                           {"lastBillNumberWin", 30}});
    put("restaurants/u1/private/security", {{"voidPinHash", "secure-hash"}});

    ASSERT_TRUE(sync());

    const auto s = localSettings();
    EXPECT_EQ(s->restaurantName, "Spice Garden");
    EXPECT_EQ(s->gstPercentage, 5);        // missing: the default, never the device's
    EXPECT_EQ(s->maxDiscountPercent, 35);  // missing: the device's
    EXPECT_EQ(s->ownerWhatsapp, "919800000000");
    EXPECT_TRUE(s->waDayCloseReport);
    EXPECT_EQ(s->paperWidth, 80);
    EXPECT_EQ(s->printerName, QString("TM-T82"));
    EXPECT_EQ(s->kotPrinters, mine.kotPrinters);
    EXPECT_EQ(s->voidPinHash, QString("secure-hash"));
    EXPECT_EQ(s->lastBillNumber, 80);
    EXPECT_EQ(s->lastBillNumberWin, 30);
    EXPECT_FALSE(stored("restaurants/u1")->contains("gstPercentage"));  // nothing pushed back
}

// With the security document refused, the root's hash comes next and the device's is the last
// resort. The first run finds no root hash and keeps device-hash; the second finds root-hash and
// takes it.
TEST_F(SyncTest, TheVoidPinHashFallsBackWhenTheSecurityDocumentIsOutOfReach) {
    const RestaurantSettings mine{.restaurantName = QStringLiteral("Spice Garden"),
                                  .voidPinHash = QStringLiteral("device-hash")};
    storeLocalSettings(mine);
    put("restaurants/u1/private/security", {{"voidPinHash", "secure-hash"}});
    engine->setAccessRule(
        [](const cloud::Caller &, const cloud::engine::AccessRequest &r) -> std::optional<cloud::Error> {
            if (r.path.endsWith(QLatin1String("/private/security")))
                return cloud::Error(cloud::ErrorCode::PermissionDenied, QStringLiteral("staff"));
            return std::nullopt;
        });

    ASSERT_TRUE(sync());
    EXPECT_EQ(localSettings()->voidPinHash, QString("device-hash"));

    put("restaurants/u1", {{"restaurantName", "Spice Garden"}, {"voidPinHash", "root-hash"}});
    ASSERT_TRUE(sync());
    EXPECT_EQ(localSettings()->voidPinHash, QString("root-hash"));
    EXPECT_TRUE(log.lines().isEmpty());
}

// A counter's number carries over only when the record belongs to the same counter. Here 57 was
// counted for counter 2, so counter 3 gets the cloud's 12, or 0 when the cloud has no
// lastBillNumberC3.
TEST_F(SyncTest, ACounterDeviceTakesItsOwnSeriesFromTheCloud) {
    // This device bills as counter 3; its record still holds counter 2's number.
    box::UntypedBox *info = runTask(device::openDeviceInfoBox());
    runTask(info->put(box::Key(QStringLiteral("counter_assign::u1::")), box::Value(QStringLiteral("3"))));
    // The reset follows the write so that the counter is worked out again with the assignment in
    // place.
    CounterIdentity::resetForTests();
    const RestaurantSettings mine{.restaurantName = QStringLiteral("Spice Garden"),
                                  .lastBillNumber = 70,
                                  .billingCounters = 3,
                                  .lastBillNumberCounter = 57,
                                  .lastBillNumberCounterId = QStringLiteral("2")};
    struct Case {
        QVariant cloudCounter;
        int64_t want;
    };
    for (const Case &c : {Case{12, 12}, Case{QVariant(), 0}}) {
        QVariantMap root{{"restaurantName", "Spice Garden"}, {"lastBillNumber", 40}};
        // An invalid QVariant stands for a missing key; inserting it would put a null under the
        // key instead.
        if (c.cloudCounter.isValid()) root.insert(QStringLiteral("lastBillNumberC3"), c.cloudCounter);
        put("restaurants/u1", root);
        // The record is stored again for each case, because the sync before it has already changed
        // the counter id to 3.
        storeLocalSettings(mine);
        ASSERT_TRUE(sync());
        const auto s = localSettings();
        EXPECT_EQ(s->billingCounters, 3);  // missing in the cloud: the device's
        EXPECT_EQ(s->lastBillNumberCounterId, "3");
        EXPECT_EQ(s->lastBillNumberCounter, c.want);
        EXPECT_EQ(s->lastBillNumber, 70);
    }
}

// A null name makes the root unusable for settings, so its 12 percent is not taken either. The
// menu does not depend on the name and still arrives.
TEST_F(SyncTest, ARootWithoutANameLeavesTheSettingsButSyncsTheRest) {
    RestaurantSettings mine;
    mine.restaurantName = QStringLiteral("Mine");
    mine.gstPercentage = 18;
    storeLocalSettings(mine);
    put("restaurants/u1", {{"restaurantName", QVariant::fromValue(nullptr)}, {"gstPercentage", 12}});
    put("restaurants/u1/categories/c1", category("c1", "Starters").toMap());

    ASSERT_TRUE(sync());
    EXPECT_EQ(*localSettings(), mine);
    EXPECT_EQ(categoryNames(), QStringList{"Starters"});
}

// The settings are read before the menu is stored, so the strict table count stops the run while
// the boxes are still untouched. The category in the cloud is there to show that.
TEST_F(SyncTest, AFractionalTableCountFailsTheRunBeforeAnythingIsStored) {
    RestaurantSettings mine;
    mine.restaurantName = QStringLiteral("Mine");
    storeLocalSettings(mine);
    put("restaurants/u1", {{"restaurantName", "Spice Garden"}, {"numberOfTables", 12.5}});
    put("restaurants/u1/categories/c1", category("c1", "Starters").toMap());

    EXPECT_FALSE(sync());
    EXPECT_EQ(*localSettings(), mine);
    EXPECT_EQ(DatabaseService::categoriesBox().count(), 0);
    EXPECT_TRUE(log.contains("syncFromCloud failed: "));
}

// Local entries missing from the cloud are removed only when the cloud's list has something in it.
// An empty list removes nothing, since it would take the whole local menu with it.
TEST_F(SyncTest, TheMenuFollowsTheCloudButAnEmptyListDeletesNothing) {
    for (const char *id : {"c1", "c2", "c3"})
        runTask(DatabaseService::categoriesBox().put(QString::fromLatin1(id), category(id, id)));
    runTask(DatabaseService::menuItemsBox().put(QStringLiteral("m1"), MenuItem{.id = "m1", .name = "Tea"}));

    ASSERT_TRUE(sync());  // the cloud has none of either: nothing is deleted
    EXPECT_EQ(categoryNames(), (QStringList{"c1", "c2", "c3"}));
    EXPECT_EQ(DatabaseService::menuItemsBox().count(), 1);

    put("restaurants/u1/categories/c2", category("c2", "Drinks").toMap());
    put("restaurants/u1/categories/c9", category("c9", "Desserts").toMap());
    ASSERT_TRUE(sync(SyncOptions{.billsOnly = true}));
    EXPECT_EQ(categoryNames(), (QStringList{"c1", "c2", "c3"}));

    ASSERT_TRUE(sync());
    // c2 is replaced, c9 is added, and c1 and c3 go because the cloud's list is no longer empty.
    // The menu items are judged by their own list, which still is, so Tea stays.
    EXPECT_EQ(categoryNames(), (QStringList{"Drinks", "Desserts"}));
    EXPECT_EQ(DatabaseService::menuItemsBox().count(), 1);
}

// Both local changes are ahead of the cloud, which still has c1 as Starters and no c2. Following
// the cloud blindly would undo the rename and delete the new category.
TEST_F(SyncTest, AMenuChangeStillOnItsWayIsNeitherDeletedNorOverwritten) {
    put("restaurants/u1/categories/c1", category("c1", "Starters").toMap());
    ASSERT_TRUE(sync());
    till.holding->holdWrites(true);
    const Category renamed = category("c1", "Snacks");
    const Category added = category("c2", "Drinks");
    for (const Category &c : {renamed, added}) {
        runTask(DatabaseService::categoriesBox().put(c.id, c));
        async::fireAndForget(FirebaseService::syncCategory(c), QStringLiteral("test"));
    }
    // Lets the unawaited writes start and reach the hold, so that they are pending when the sync
    // looks.
    drainEvents();

    ASSERT_TRUE(sync());
    EXPECT_EQ(categoryNames(), (QStringList{"Snacks", "Drinks"}));
}

// The lower bound itself is excluded: with the newest local bill at 20:00 yesterday, a cloud bill
// from 20:00 the day before stays out and one a second later comes in.
TEST_F(SyncTest, TheDateWindowStartsADayBeforeTheNewestLocalBill) {
    const DateTime newest = DateTime::now().addDays(-1).startOfDay().addSeconds(20 * 60 * 60);  // yesterday 20:00
    storeBill(billAt("local", newest));
    const DateTime start = newest.addSeconds(-24 * 60 * 60);
    put("restaurants/u1/bills/at-start", billDoc("at-start", start));
    put("restaurants/u1/bills/after-start", billDoc("after-start", start.addSeconds(1)));
    runTask(DatabaseService::setLastBillSyncAt(DateTime::now().addSeconds(3600)));  // no change window help

    ASSERT_TRUE(sync());
    EXPECT_EQ(billIds(), (QStringList{"after-start", "local"}));
}

// Without a local bill there is no newest date to count from, so a fixed reach applies. The two
// bills lie one day to either side of it.
TEST_F(SyncTest, WithNoBillsTheWindowReaches200Days) {
    put("restaurants/u1/bills/old", billDoc("old", DateTime::now().addSeconds(-201LL * 24 * 3600)));
    put("restaurants/u1/bills/kept", billDoc("kept", DateTime::now().addSeconds(-199LL * 24 * 3600)));
    // A last sync in the future keeps the change window from matching the fresh updatedAt stamps,
    // which would bring in the old bill too.
    runTask(DatabaseService::setLastBillSyncAt(DateTime::now().addSeconds(3600)));

    ASSERT_TRUE(sync());
    EXPECT_EQ(billIds(), QStringList{"kept"});
}

// The recent local bill puts the start of the date window about 25 hours back, so a bill from 30
// days ago can only arrive through its updatedAt.
TEST_F(SyncTest, AnOldBillChangedSinceTheLastSyncArrivesByTheChangeWindow) {
    storeBill(billAt("recent", hoursAgo(1)));
    runTask(DatabaseService::setLastBillSyncAt(DateTime::now().addSeconds(-600)));
    clock->advance(1000);
    Bill voided = billAt("last-month", DateTime::now().addDays(-30));
    voided.isCancelled = true;
    put("restaurants/u1/bills/last-month", billDoc("last-month", voided.dateTime));
    put("restaurants/u1/bills/recent", billDoc("recent", hoursAgo(1)));

    ASSERT_TRUE(sync());
    EXPECT_TRUE(DatabaseService::billsBox().containsKey(QStringLiteral("last-month")));
    EXPECT_EQ(DatabaseService::lastBillSyncAt(), DateTime::now());
}

// The change window is an extra: its refusal is logged and skipped, the dated bills are kept and
// the run still counts as done, so the sync time moves forward.
TEST_F(SyncTest, AFailedChangeWindowStillStoresTheDatedBills) {
    put("restaurants/u1/bills/b1", billDoc("b1", hoursAgo(3)));
    refuseQueriesOn("updatedAt");

    ASSERT_TRUE(sync());
    EXPECT_EQ(billIds(), QStringList{"b1"});
    EXPECT_TRUE(log.contains("syncFromCloud: updatedAt pass skipped: permission-denied"));
    EXPECT_EQ(DatabaseService::lastBillSyncAt(), DateTime::now());
}

// The undated bill has neither dateTime nor updatedAt, so neither window can find it. The one
// without an id is kept under its document's name.
TEST_F(SyncTest, BillDocumentsReadWithTheirDefaults) {
    QVariantMap bare{{"id", "bare"}, {"dateTime", hoursAgo(2).toIso8601String()}, {"total", 50}};
    put("restaurants/u1/bills/bare", bare);
    put("restaurants/u1/bills/undated", {{"id", "undated"}, {"total", 50}});
    put("restaurants/u1/bills/no-id", {{"dateTime", hoursAgo(2).toIso8601String()}});

    ASSERT_TRUE(sync());
    EXPECT_EQ(billIds(), (QStringList{"bare", "no-id"}));
    EXPECT_EQ(DatabaseService::billsBox().get(QStringLiteral("bare"))->orderType, "Parcel");
    EXPECT_EQ(DatabaseService::billsBox().get(QStringLiteral("bare"))->paymentMethod, "Cash");
}

// A stranded bill is a local one the cloud does not have. Only those up to 48 hours old are pushed
// again, and at most 100 in a run, so 50 of the 150 added later stay behind.
TEST_F(SyncTest, RecentBillsTheCloudLacksArePushedAgainAtMostAHundred) {
    // Exactly 48 hours old is recent; a second older is not.
    storeBill(billAt("edge", hoursAgo(48)));
    storeBill(billAt("too-old", hoursAgo(48).addSeconds(-1)));
    ASSERT_TRUE(sync());
    EXPECT_TRUE(log.contains("[BillSync] re-pushed 1 stranded local bill(s)"));
    settle();
    EXPECT_TRUE(stored("restaurants/u1/bills/edge"));
    EXPECT_FALSE(stored("restaurants/u1/bills/too-old"));

    // By now the cloud has the edge bill, so the new ones alone are counted. Padding to three
    // digits gives s000 to s149.
    for (int i = 0; i < 150; ++i) storeBill(billAt(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), hoursAgo(2)));
    ASSERT_TRUE(sync());
    EXPECT_TRUE(log.contains("[BillSync] re-pushed 100 stranded local bill(s)"));
    settle();
    int reached = 0;
    for (int i = 0; i < 150; ++i)
        if (stored(QStringLiteral("restaurants/u1/bills/s%1").arg(i, 3, 10, QLatin1Char('0')))) ++reached;
    EXPECT_EQ(reached, 100);
}

// The menu is stored before the bills are read, so it survives the failure. The sync time stays
// unset, so a later run does not take these bills as already fetched.
TEST_F(SyncTest, AnUnreadableBillFailsTheRunButKeepsWhatWasStored) {
    put("restaurants/u1/categories/c1", category("c1", "Starters").toMap());
    QVariantMap broken = billDoc("broken", hoursAgo(1));
    // A double is refused for seatNumber even when it has no fraction.
    broken.insert(QStringLiteral("seatNumber"), 2.0);
    put("restaurants/u1/bills/broken", broken);

    EXPECT_FALSE(sync());
    EXPECT_EQ(categoryNames(), QStringList{"Starters"});
    EXPECT_EQ(DatabaseService::billsBox().count(), 0);
    EXPECT_EQ(DatabaseService::lastBillSyncAt(), std::nullopt);
    EXPECT_TRUE(log.contains("syncFromCloud failed: "));
}

// The first run succeeds so that there is something to lose: offline, the categories and the
// stored sync time must both survive.
TEST_F(SyncTest, WithoutAConnectionTheSyncFailsAndStampsNothing) {
    put("restaurants/u1/categories/c1", category("c1", "Starters").toMap());
    ASSERT_TRUE(sync());
    runTask(DatabaseService::setLastBillSyncAt(hoursAgo(5)));
    till.link->setOnline(false);

    EXPECT_FALSE(sync());
    EXPECT_EQ(categoryNames(), QStringList{"Starters"});
    EXPECT_EQ(DatabaseService::lastBillSyncAt(), hoursAgo(5));
}

}  // namespace
