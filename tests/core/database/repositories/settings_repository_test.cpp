/*
 * Tests which settings changes SettingsRepository keeps on the device and which it sends to the
 * cloud. RecordingCloud takes the place of the store behind FirebaseService and collects the
 * writes, so a test can inspect them or assert that there were none. The settings live as one
 * record under the key "restaurant_settings", and getSettings() hands out that very object once it
 * is stored. Much of the code guards the consequence: an older copy that is saved later must not
 * undo printer, bill-number or counter changes made in between.
 */
#include "core/database/repositories/settings_repository.h"

#include "core/database/database_service.h"
#include "core/firebase/cloud_store.h"
#include "core/firebase/firebase_service.h"
#include "support/local_boxes.h"
#include "support/test_device.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

// The cloud as seen by the gateway: records every write; while `hold` is set, commits wait for it.
class RecordingCloud final : public firebase::CloudStore {
public:
    QCoro::Task<> commit(std::vector<cloud::Write> writes) override {
        // this-> is needed because the parameter hides the member of the same name. Writes are
        // recorded before the wait below, so a commit that is held up can already be seen in the
        // list.
        for (cloud::Write &w : writes) this->writes.push_back(std::move(w));
        if (hold) co_await hold->wait();
    }
    QCoro::Task<firebase::DocSnapshot> get(QString path) override {
        firebase::DocSnapshot snap;
        // The id is the last segment of the path: "restaurants/owner1" gives "owner1". No data is
        // filled in.
        snap.id = path.section('/', -1);
        snap.path = path;
        co_return snap;
    }
    state::Subscription listenDocument(QString, firebase::DocumentListener, firebase::ListenErrorHandler) override {
        // An empty subscription: the listener is never called, so these tests receive no cloud
        // changes.
        return {};
    }
    state::Subscription listenCollection(QString, firebase::CollectionListener, firebase::ListenErrorHandler) override {
        return {};
    }
    std::optional<QString> currentUserId() override { return std::nullopt; }

    QStringList paths() const {
        QStringList out;
        for (const cloud::Write &w : writes) out << w.path;
        return out;
    }

    std::vector<cloud::Write> writes;
    // Not owned. The gate must stay alive while a commit waits on it; with null, commits finish at
    // once.
    testing_support::Gate *hold = nullptr;
};

class SettingsRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        FirebaseService::setStore(&cloud_);
    }
    void TearDown() override {
        // Detaches the store while cloud_ still exists, as the service was given only a pointer to
        // this member.
        FirebaseService::setStore(nullptr);
        FirebaseService::resetForTests();
    }

    static box::TypedBox<RestaurantSettings> &box() { return DatabaseService::settingsBox(); }
    // Gives null for an empty box, unlike getSettings(), which makes up a default record.
    static std::shared_ptr<RestaurantSettings> stored() { return box().get(box::Key("restaurant_settings"), nullptr); }
    // A position that hasn't moved shows that a call wrote nothing to the box file.
    static uint64_t fileEnd() { return box().file().writePosition(); }
    void store(RestaurantSettings settings) {
        runTask(box().put(box::Key("restaurant_settings"), std::move(settings)));
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    testing_support::LocalBoxes boxes_;
    RecordingCloud cloud_;
    // The uid is what turns up in the expected path "restaurants/owner1".
    testing_support::TestDevice device_{QVariantMap{{QStringLiteral("uid"), QStringLiteral("owner1")}}};
    SettingsRepository repo_;
};

TEST_F(SettingsRepositoryTest, EmptyBoxGivesAFreshDefaultRecordThatIsNotStored) {
    const auto first = repo_.getSettings();
    EXPECT_EQ(first->restaurantName, "");
    EXPECT_EQ(first->billPrefix, "ZRB");
    EXPECT_EQ(first->country, "IN");
    // Compares pointers: each call on an empty box builds a new record.
    EXPECT_NE(first, repo_.getSettings());  // nothing stored, so nothing shared
    // Reading alone must not store the default.
    EXPECT_TRUE(box().isEmpty());
}

TEST_F(SettingsRepositoryTest, StoredRecordIsHandedOutItselfSoInPlaceChangesAreShared) {
    store(RestaurantSettings{.restaurantName = "Spice"});
    const auto a = repo_.getSettings();
    const auto b = repo_.getSettings();
    // Also a pointer comparison; equal contents would not be enough for the shared change below.
    ASSERT_EQ(a, b);
    a->upiId = "spice@upi";
    EXPECT_EQ(b->upiId, "spice@upi");
}

TEST_F(SettingsRepositoryTest, CountrySeedWritesOnlyATrimmedDifferentCode) {
    runTask(repo_.seedCountryLocal("IN"));  // the default record already says "IN"
    runTask(repo_.seedCountryLocal("   "));
    runTask(repo_.seedCountryLocal(""));
    EXPECT_TRUE(box().isEmpty());

    // Trimmed to "AE", which differs from the default "IN", so the whole default record is stored
    // with the new country.
    runTask(repo_.seedCountryLocal("  AE "));
    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->country, "AE");
    EXPECT_EQ(stored()->restaurantName, "");

    const uint64_t end = fileEnd();
    // Seeding the same code again must be skipped altogether, not written with an equal value.
    runTask(repo_.seedCountryLocal("AE"));
    EXPECT_EQ(fileEnd(), end);

    runTask(repo_.seedCountryLocal("ae"));  // exact comparison
    EXPECT_EQ(stored()->country, "ae");
    // None of the seeds, not even those that changed the record, reaches the cloud.
    EXPECT_TRUE(cloud_.writes.empty());
}

TEST_F(SettingsRepositoryTest, PrinterChoicesStayOnTheDevice) {
    store(RestaurantSettings{.restaurantName = "Spice"});
    runTask(repo_.updatePrinter(QString("10.0.0.5:9100"), QString("WiFi 10.0.0.5"), "wifi"));
    EXPECT_EQ(stored()->printerAddress, "10.0.0.5:9100");
    EXPECT_EQ(stored()->printerName, "WiFi 10.0.0.5");
    EXPECT_EQ(stored()->printerType, "wifi");

    // Missing values clear the address and name instead of keeping the old ones, and the type left
    // out falls back to "bluetooth".
    runTask(repo_.updatePrinter(std::nullopt, std::nullopt));
    EXPECT_EQ(stored()->printerAddress, std::nullopt);
    EXPECT_EQ(stored()->printerName, std::nullopt);
    EXPECT_EQ(stored()->printerType, "bluetooth");

    const std::vector<KotPrinter> stations{{.counter = "BAR", .name = "Bar", .address = "AA:BB", .type = "classic"}};
    runTask(repo_.updateKotPrinters(stations));
    EXPECT_EQ(stored()->kotPrinters, stations);
    // Printer updates change only their own fields of the stored record.
    EXPECT_EQ(stored()->restaurantName, "Spice");
    EXPECT_TRUE(cloud_.writes.empty());
}

TEST_F(SettingsRepositoryTest, PrinterUpdateOnAnEmptyBoxStoresTheDefaultRecord) {
    runTask(repo_.updateKotPrinters({KotPrinter{.counter = "KITCHEN", .type = "main"}}));
    ASSERT_TRUE(stored());
    // The default record is stored along with the printers, not just the list.
    EXPECT_EQ(stored()->billPrefix, "ZRB");
    EXPECT_EQ(stored()->kotPrinters.size(), 1u);
}

TEST_F(SettingsRepositoryTest, SaveCompletesOnTheBoxWriteWhileTheCloudHangs) {
    testing_support::Gate cloudAnswer;
    // From here commits are recorded but don't finish until the gate opens.
    cloud_.hold = &cloudAnswer;
    auto record = std::make_shared<RestaurantSettings>(RestaurantSettings{.restaurantName = "Spice"});
    // runTask returns although the commit is still waiting, so saveSettings() does not wait for
    // the cloud.
    runTask(repo_.saveSettings(record));
    EXPECT_EQ(stored(), record);
    EXPECT_EQ(cloud_.paths(), QStringList{"restaurants/owner1"});  // started, still unanswered
    EXPECT_EQ(cloud_.writes.front().data.value("restaurantName"), "Spice");
    // Lets the waiting commit end while the gate, a local variable, still exists.
    cloudAnswer.release();
}

TEST_F(SettingsRepositoryTest, FailedBoxWriteFailsTheSaveAndPushesNothing) {
    // A closed box makes the local write fail. The push follows that write, so the error reaches
    // the caller and no commit is started.
    box().close();
    auto record = std::make_shared<RestaurantSettings>(RestaurantSettings{.restaurantName = "Spice"});
    EXPECT_ANY_THROW(runTask(repo_.saveSettings(record)));
    EXPECT_TRUE(cloud_.writes.empty());
}

// A copy taken before the printer service, the bill-number series or the counter count
// changed the stored record must not write those fields back when it is saved.
TEST_F(SettingsRepositoryTest, SavingAnOlderCopyKeepsDeviceAndCounterFieldsOfTheStoredRecord) {
    store(RestaurantSettings{.restaurantName = "Spice"});
    // A separate object made before the changes below, so its printer, series and counter fields
    // are out of date when it is saved at the end.
    auto copy = std::make_shared<RestaurantSettings>(repo_.getSettings()->copyWith({.billFooter = "Come again"}));

    runTask(repo_.updatePrinter(QString("AA:BB"), QString("Counter printer"), "classic"));
    runTask(repo_.updateKotPrinters(
        {KotPrinter{.counter = "BAR", .name = "Bar", .address = "1.2.3.4:9100", .type = "wifi"}}));
    {
        auto live = repo_.getSettings();  // the series moves on in place
        live->lastBillNumberWin = 42;
        live->lastBillNumberCounter = 7;
        live->lastBillNumberCounterId = "3";
        live->lastBillNumber = 5;
        // live is the stored object itself, so the new numbers set on it are kept. The protection
        // applies when a different object is saved.
        runTask(repo_.saveSettings(live));
    }
    runTask(repo_.updateBillingCounters(3));

    runTask(repo_.saveSettings(copy));
    const auto now = stored();
    // The copy becomes the stored object, after the protected fields of the old record have been
    // carried into it; its own edit, the footer, stands.
    ASSERT_EQ(now, copy);
    EXPECT_EQ(now->billFooter, "Come again");
    EXPECT_EQ(now->printerAddress, "AA:BB");
    EXPECT_EQ(now->printerName, "Counter printer");
    EXPECT_EQ(now->printerType, "classic");
    ASSERT_EQ(now->kotPrinters.size(), 1u);
    EXPECT_EQ(now->kotPrinters[0].counter, "BAR");
    EXPECT_EQ(now->lastBillNumberWin, 42);
    EXPECT_EQ(now->lastBillNumberCounter, 7);
    EXPECT_EQ(now->lastBillNumberCounterId, "3");
    EXPECT_EQ(now->lastBillNumber, 5);
    EXPECT_EQ(now->billingCounters, 3);

    // And a second stale save after that still reverts nothing.
    runTask(repo_.saveSettings(std::make_shared<RestaurantSettings>(RestaurantSettings{.restaurantName = "Old"})));
    EXPECT_EQ(stored()->restaurantName, "Old");
    EXPECT_EQ(stored()->lastBillNumberWin, 42);
    EXPECT_EQ(stored()->printerAddress, "AA:BB");
}

TEST_F(SettingsRepositoryTest, BillingCountersAreClampedStoredWhenChangedAndPublished) {
    struct Case {
        int64_t stored;
        int64_t asked;
        int64_t expected;
        bool published;
    };
    // The result is limited to 9, and 1 counts as off: 12 becomes 9 and 1 becomes 0. A result is
    // published unless the counters were off and stay off, so 3 -> 1 sends 0, while 0 -> 1 sends
    // nothing.
    const Case cases[] = {
        {0, 1, 0, false},                                     // stays off: nothing at all
        {0, 0, 0, false}, {4, 12, 9, true}, {3, 1, 0, true},  // switching off is published too
        {5, 5, 5, true},                                      // unchanged but on: published again
        {0, 2, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " -> " << c.asked);
        store(RestaurantSettings{.restaurantName = "Spice", .billingCounters = c.stored});
        // Drops the writes of earlier cases, so that pushed speaks for this case alone.
        cloud_.writes.clear();
        runTask(repo_.updateBillingCounters(c.asked));
        EXPECT_EQ(stored()->billingCounters, c.expected);
        bool pushed = false;
        for (const cloud::Write &w : cloud_.writes) {
            // Looks for a write that carries only this field. A push of the full record would also
            // contain billingCounters but has more entries.
            if (w.data.contains("billingCounters") && w.data.size() == 1) {
                pushed = true;
                EXPECT_EQ(w.path, "restaurants/owner1");
                EXPECT_EQ(w.data.value("billingCounters").toLongLong(), c.expected);
            }
        }
        EXPECT_EQ(pushed, c.published);
    }
}

}  // namespace
