/*
 * Tests the life cycle of DatabaseService and the values it keeps for the device. The service is
 * static, so each test starts it on its own temporary folder and shuts it down at the end.
 * restart() closes and reopens the boxes on that folder, so what is read afterwards comes from the
 * files and not from memory. Small values such as the last sync time and the owner's id are kept
 * in the "device_meta" box, apart from the records that clearAllData() wipes.
 */
#include "core/database/database_service.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

class DatabaseServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        start();
    }
    // Also runs after a test that has already shut the service down or whose start failed, so
    // shutdown() has to bear both.
    void TearDown() override { DatabaseService::shutdown(); }

    void start() { runTask(DatabaseService::initialize(places())); }
    void restart() {
        DatabaseService::shutdown();
        start();
    }
    BoxStorage::Places places() const { return BoxStorage::Places{root_.filePath("local"), root_.filePath("docs")}; }
    QString dataFolder() const { return root_.filePath("local/Zerbano/data"); }

    static void run(QCoro::Task<> task) { runTask(std::move(task)); }

    QTemporaryDir root_;
};

TEST_F(DatabaseServiceTest, OpensEveryBoxInTheDataFolder) {
    const QStringList expected{"attendance.box",          "bills.box",      "categories.box",
                               "demo_videos_cache.box",   "device_meta.box",
                               "expenses.box",            "inventory.box",
                               "inventory_movements.box", "menu_items.box", "parties.box",
                               "salary_payments.box",     "settings.box",   "staff_roster.box"};
    EXPECT_EQ(QDir(dataFolder()).entryList({"*.box"}, QDir::Files, QDir::Name), expected);
    EXPECT_EQ(DatabaseService::billsBox().name(), "bills");
    // Compares addresses: the accessor and the store must give the same box object.
    EXPECT_EQ(&DatabaseService::store().box<Bill>("bills"), &DatabaseService::billsBox());
    EXPECT_TRUE(DatabaseService::store().isOpen("device_meta"));

    // Type ids follow the record kinds.
    const box::TypeRegistry &types = DatabaseService::store().types();
    const char *names[] = {"Category",      "MenuItem",      "BillItem",         "Bill",          "RestaurantSettings",
                           "MenuVariation", "KotPrinter",    "Expense",          "Party",         "PartyEntry",
                           "InventoryItem", "StockMovement", "AttendanceRecord", "SalaryPayment", "AddOn"};
    // Position is the id, so MenuVariation must be 5 and AddOn 14. A kind inserted in the middle
    // would shift the ids after it and fail here.
    for (int id = 0; id < 15; ++id) EXPECT_EQ(types.nameOf(id), names[id]);

    DatabaseService::shutdown();
    // After shutdown() the accessors throw instead of returning a box that is gone.
    EXPECT_THROW(DatabaseService::billsBox(), std::logic_error);
    EXPECT_THROW(DatabaseService::lastOwnerUid(), std::logic_error);
}

TEST_F(DatabaseServiceTest, ABoxHeldByAnotherInstanceStopsTheStart) {
    DatabaseService::shutdown();
    box::BoxStore rival;
    rival.setFolder(dataFolder());
    // Holding this one box is enough to make the whole start fail, and the error names the box.
    runTask(rival.openUntypedBox("device_meta"));
    try {
        start();
        FAIL();
    } catch (const box::BoxError &e) {
        EXPECT_EQ(e.boxName(), "device_meta");
    }
}

TEST_F(DatabaseServiceTest, DeviceValuesDefaultsAndRoundTrip) {
    // Before anything is stored, the times are missing, the owner is an empty string and the flag
    // is false.
    EXPECT_EQ(DatabaseService::lastBillSyncAt(), std::nullopt);
    EXPECT_EQ(DatabaseService::localDayCloseAt(), std::nullopt);
    EXPECT_EQ(DatabaseService::lastOwnerUid(), "");
    EXPECT_FALSE(DatabaseService::restoreIncomplete());

    // Has 678 microseconds on purpose: times are stored as whole milliseconds, so they come back
    // as 345 ms without them.
    const DateTime sync = DateTime::local(2025, 3, 4, 10, 11, 12, 345, 678);
    run(DatabaseService::setLastBillSyncAt(sync));
    run(DatabaseService::setLocalDayCloseAt(sync.addDays(-1)));
    run(DatabaseService::setLastOwnerUid("owner-1"));
    run(DatabaseService::setRestoreIncomplete(true));

    restart();
    EXPECT_EQ(DatabaseService::lastBillSyncAt(), DateTime::local(2025, 3, 4, 10, 11, 12, 345));
    EXPECT_EQ(DatabaseService::localDayCloseAt(), DateTime::local(2025, 3, 3, 10, 11, 12, 345));
    EXPECT_EQ(DatabaseService::lastOwnerUid(), "owner-1");
    EXPECT_TRUE(DatabaseService::restoreIncomplete());
    EXPECT_EQ(DatabaseService::store().untypedBox("device_meta").get("lastBillSyncAt"),
              box::Value(sync.millisecondsSinceEpoch()));

    // A value of another kind reads as missing.
    box::UntypedBox &meta = DatabaseService::store().untypedBox("device_meta");
    // Each value gets a wrong kind: text for a time, a number for the id, and 1 for the flag,
    // which does not count as true. The getters answer with their defaults and don't throw.
    run(meta.put("lastBillSyncAt", box::Value("yesterday")));
    run(meta.put("lastOwnerUid", box::Value(int64_t(5))));
    run(meta.put("restoreIncomplete", box::Value(int64_t(1))));
    EXPECT_EQ(DatabaseService::lastBillSyncAt(), std::nullopt);
    EXPECT_EQ(DatabaseService::lastOwnerUid(), "");
    EXPECT_FALSE(DatabaseService::restoreIncomplete());
}

TEST_F(DatabaseServiceTest, ShutdownLetsABoxStillOpeningLandFirst) {
    box::UntypedBox &late = *runTask(DatabaseService::store().openUntypedBox("late"));
    // Four million characters make the file large, so that opening it again takes a while.
    run(late.put("k", box::Value(QString(4'000'000, QChar('x')))));
    // Closes the box, so the next open has to read the file again.
    restart();

    auto opening = DatabaseService::store().openUntypedBox("late");
    // Called while the box is still opening. The open must finish before the store goes away, or
    // the task awaited below would fail.
    DatabaseService::shutdown();
    EXPECT_NO_THROW(runTask(std::move(opening)));
}

TEST_F(DatabaseServiceTest, HasSettingsNeedsARestaurantName) {
    EXPECT_FALSE(DatabaseService::hasSettings());
    // A stored record with an empty restaurant name still counts as no settings.
    run(DatabaseService::settingsBox().put(DatabaseService::kSettingsKey, RestaurantSettings{}));
    EXPECT_FALSE(DatabaseService::hasSettings());
    run(DatabaseService::settingsBox().put(DatabaseService::kSettingsKey,
                                           RestaurantSettings{.restaurantName = "Spice"}));
    EXPECT_TRUE(DatabaseService::hasSettings());
    restart();
    EXPECT_TRUE(DatabaseService::hasSettings());
}

TEST_F(DatabaseServiceTest, ClearAllDataKeepsTheDeviceValuesAndOnDemandBoxes) {
    run(DatabaseService::categoriesBox().put("c1", Category{}));
    run(DatabaseService::menuItemsBox().put("m1", MenuItem{}));
    run(DatabaseService::billsBox().put("b1", Bill{}));
    run(DatabaseService::settingsBox().put(DatabaseService::kSettingsKey, RestaurantSettings{.restaurantName = "S"}));
    run(DatabaseService::staffCacheBox().put("s1",
                                             box::Value(box::ValueMap{{box::Value("name"), box::Value("Asha")}})));
    run(DatabaseService::expensesBox().put("e1", Expense{}));
    run(DatabaseService::partiesBox().put("p1", Party{}));
    run(DatabaseService::inventoryBox().put("i1", InventoryItem{}));
    run(DatabaseService::inventoryMovementsBox().put("mv1", StockMovement{}));
    run(DatabaseService::attendanceBox().put("a1", AttendanceRecord{}));
    run(DatabaseService::salaryPaymentsBox().put("sp1", SalaryPayment{}));
    run(DatabaseService::setLastBillSyncAt(DateTime::local(2025, 1, 1)));
    run(DatabaseService::setLocalDayCloseAt(DateTime::local(2025, 1, 1)));
    run(DatabaseService::setLastOwnerUid("owner-1"));
    run(DatabaseService::setRestoreIncomplete(true));
    // Opened by name through the store and not at start, so clearAllData() must leave it alone.
    box::UntypedBox &deviceInfo = *runTask(DatabaseService::store().openUntypedBox("device_info"));
    run(deviceInfo.put("deviceId", box::Value("dev-1")));

    // Only growth is checked below, as the starting value depends on what ran before.
    const uint64_t issuedBefore = DatabaseService::issuedNumbersGeneration();
    run(DatabaseService::clearAllData());
    EXPECT_GT(DatabaseService::issuedNumbersGeneration(), issuedBefore) << "the numbering reads the issued numbers again";

    // Typed and untyped boxes are checked together through their common base; the name in the
    // message tells which one kept data.
    for (box::BoxBase *b : std::initializer_list<box::BoxBase *>{
             &DatabaseService::categoriesBox(), &DatabaseService::menuItemsBox(), &DatabaseService::billsBox(),
             &DatabaseService::settingsBox(), &DatabaseService::expensesBox(), &DatabaseService::partiesBox(),
             &DatabaseService::inventoryBox(), &DatabaseService::inventoryMovementsBox(),
             &DatabaseService::attendanceBox(), &DatabaseService::salaryPaymentsBox(),
             &DatabaseService::staffCacheBox()}) {
        EXPECT_TRUE(b->isEmpty()) << b->name().toStdString();
    }
    EXPECT_FALSE(DatabaseService::hasSettings());
    // The exception among the device values: the day close is cleared with the data, while the
    // sync time, the owner and the restore flag stay.
    EXPECT_EQ(DatabaseService::localDayCloseAt(), std::nullopt);
    EXPECT_EQ(DatabaseService::lastBillSyncAt(), DateTime::local(2025, 1, 1));
    EXPECT_EQ(DatabaseService::lastOwnerUid(), "owner-1");
    EXPECT_TRUE(DatabaseService::restoreIncomplete());
    EXPECT_EQ(deviceInfo.get("deviceId"), box::Value("dev-1"));

    // Reopening shows that both the clearing and the kept owner reached the files.
    restart();
    EXPECT_TRUE(DatabaseService::billsBox().isEmpty());
    EXPECT_EQ(DatabaseService::lastOwnerUid(), "owner-1");
}

}  // namespace
