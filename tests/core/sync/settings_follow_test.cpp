/*
 * Checks that a till takes over settings saved by another device of the restaurant while keeping
 * the fields that belong to the till alone. The fixture fills the till's settings box, and a
 * second store on the same engine plays the phone. A phone save goes through FirebaseService to
 * the engine, from there to the till's listeners, and ends in the settings box, where the tests
 * read it through SettingsRepository. FirebaseService works with one store at a time, so the
 * phone's store is set just for its save and the till's is put back after it.
 */
#include "core/sync/settings_follow.h"

#include "core/database/database_service.h"
#include "core/database/repositories/settings_repository.h"
#include "core/firebase/firebase_service.h"
#include "core/security/pin_hash.h"
#include "core/utils/async.h"
#include "mirror_fixture.h"

#include <gtest/gtest.h>

namespace {

// The till follows the settings the owner's phone saves; both on one engine.
class SettingsFollowTest : public MirrorTest {
protected:
    // The till's own fields differ on purpose from phoneRecord(): paper 58 against 80, last bill
    // number 40 against 3. If a phone save overwrote one of them, the check on that field would
    // fail.
    SettingsFollowTest() : phone(engine, "u1") {
        RestaurantSettings mine;
        mine.restaurantName = "Spice Route";
        mine.printerName = "Counter EPSON";
        mine.printerAddress = "192.168.1.50:9100";
        mine.printerType = "wifi";
        mine.paperWidth = 58;
        mine.kotBeep = true;
        mine.kotPrinters = {KotPrinter{"BAR", "Bar printer", "192.168.1.51:9100", "wifi"}};
        mine.lastBillNumberWin = 40;
        run(box().put(QString::fromLatin1(DatabaseService::kSettingsKey), mine));
    }

    static box::TypedBox<RestaurantSettings> &box() { return DatabaseService::settingsBox(); }
    static std::shared_ptr<RestaurantSettings> tillSettings() { return SettingsRepository().getSettings(); }

    // The till's follow, built while the gateway is the till's; `readsSecurity` as its role.
    void follow(bool readsSecurity = true) {
        // The callback raises the counter on each refresh, so a test can tell a snapshot that was
        // applied from one that was ignored.
        keep([this, readsSecurity](state::Ref &ref) {
            livesync::followCloudSettings(ref, readsSecurity, [this] { ++refreshes; });
        });
        // Lets the first snapshots arrive before the test writes anything, so later changes are
        // seen as changes.
        testing_support::drainEvents();
    }
    // The phone saves `settings` as its settings page does: the security document, then the root.
    void phoneSaves(RestaurantSettings settings) {
        FirebaseService::setStore(&phone);
        // Must finish before the store is switched back, so that the whole push goes out as the
        // phone's. The events are drained only after the switch, so whatever the till does on
        // hearing the change runs against its own store.
        run(FirebaseService::syncSettings(std::move(settings)));
        FirebaseService::setStore(&device);
        testing_support::drainEvents();
    }
    // What the phone holds: the owner's record with its own printer.
    static RestaurantSettings phoneRecord() {
        RestaurantSettings s;
        s.restaurantName = "Spice Route";
        s.printerName = "Owner's phone printer";
        s.paperWidth = 80;
        s.lastBillNumberWin = 3;
        return s;
    }

    // Built on the fixture's engine, so what it commits reaches the till's listeners.
    EngineStore phone;
};

TEST_F(SettingsFollowTest, ThePhonesSettingsAreStoredHereAndThisTillsOwnFieldsStay) {
    follow();
    RestaurantSettings changed = phoneRecord();
    changed.maxDiscountPercent = 15;
    changed.quickBill = true;
    changed.fastAddCashier = true;
    changed.loyaltyStampsNeeded = 5;
    changed.loyaltyEarnItemIds = {"m1"};
    changed.autoPrintKot = false;
    changed.gstPercentage = 12;
    changed.billPrefix = "SR";
    changed.billFooter = "Come again";
    changed.customPaymentMethods = {"Paytm"};
    changed.businessHours = {"1|09:00|22:00"};
    changed.deliveryBaseCharge = 30;
    changed.enabledChannels = {"swiggy"};
    changed.upiId = "spice@okaxis";
    changed.voidPinHash = PinHash::hashSalted("4321");
    // The phone commits through its own store, so this count moves only if the till itself writes.
    // The check at the end uses it to show that received settings are not pushed out again.
    const int tillCommits = device.commits();
    phoneSaves(changed);

    const auto s = tillSettings();
    EXPECT_EQ(s->maxDiscountPercent, 15);
    EXPECT_TRUE(s->quickBill);
    EXPECT_TRUE(s->fastAddCashier);
    EXPECT_EQ(s->loyaltyStampsNeeded, 5);
    EXPECT_EQ(s->loyaltyEarnItemIds, QStringList{"m1"});
    EXPECT_FALSE(s->autoPrintKot);
    EXPECT_EQ(s->gstPercentage, 12);
    EXPECT_EQ(s->billPrefix, "SR");
    EXPECT_EQ(s->billFooter, "Come again");
    EXPECT_EQ(s->customPaymentMethods, QStringList{"Paytm"});
    EXPECT_EQ(s->businessHours, QStringList{"1|09:00|22:00"});
    EXPECT_EQ(s->deliveryBaseCharge, 30);
    EXPECT_EQ(s->enabledChannels, QStringList{"swiggy"});
    EXPECT_EQ(s->upiId, "spice@okaxis");
    ASSERT_TRUE(s->voidPinHash);
    EXPECT_TRUE(PinHash::verify("4321", *s->voidPinHash));
    // The till's own printers, paper and numbers.
    EXPECT_EQ(s->printerName, "Counter EPSON");
    EXPECT_EQ(s->printerAddress, "192.168.1.50:9100");
    EXPECT_EQ(s->printerType, "wifi");
    EXPECT_EQ(s->paperWidth, 58);
    EXPECT_TRUE(s->kotBeep);
    // Stops the test here when the list has another size, because the next line reads the first
    // entry.
    ASSERT_EQ(s->kotPrinters.size(), 1u);
    EXPECT_EQ(s->kotPrinters[0].name, "Bar printer");
    EXPECT_EQ(s->lastBillNumberWin, 40);

    // At least one rather than exactly one: the phone's save writes two documents, and the test
    // leaves open whether each brings its own refresh.
    EXPECT_GE(refreshes, 1);
    EXPECT_TRUE(log.contains("[SettingsSync] applied the settings of another device"));
    EXPECT_EQ(device.commits(), tillCommits) << "what the till only received went back to the cloud";
}

TEST_F(SettingsFollowTest, TheTillsOwnSaveComingBackChangesNothing) {
    follow();
    RestaurantSettings mine = *tillSettings();
    mine.quickBill = true;
    mine.maxDiscountPercent = 12.5;
    // A date, a fraction, a link and a hash go along because such values could come back in
    // another form. If they no longer compared equal, the till would take its own save for news.
    mine.kitchenDisplayEnabledAt = DateTime::local(2025, 3, 10, 9, 30);
    mine.logoUrl = "https://files.example/logo.png";
    mine.voidPinHash = PinHash::hashSalted("1111");
    // Saved through the repository and not straight into the box, so the change also goes to the
    // cloud and is heard back.
    run(SettingsRepository().saveSettings(std::make_shared<RestaurantSettings>(mine)));
    testing_support::drainEvents();
    // Counted after the save's own commits. The second that follows gives delayed work time to
    // run, and an answer to the echo would raise the count.
    const int commits = device.commits();
    advance(1000);

    EXPECT_EQ(refreshes, 0) << "the till's own change, heard back, was applied again";
    EXPECT_FALSE(log.contains("[SettingsSync] applied"));
    EXPECT_EQ(device.commits(), commits);
    EXPECT_TRUE(tillSettings()->quickBill);
}

// Two saves of the till in quick succession: the first one's root write is confirmed while the
// second is still on its way; the till never goes back to the first, even for a moment.
TEST_F(SettingsFollowTest, TheTillsQuickSavesNeverFlickerBack) {
    // Collects the limit at each refresh. A short return to 1 would be caught here, even though
    // the final value is 15 again.
    std::vector<double> shown;
    keep([&shown](state::Ref &ref) {
        livesync::followCloudSettings(ref, true, [&shown] { shown.push_back(tillSettings()->maxDiscountPercent); });
    });
    testing_support::drainEvents();
    // While the store is offline both pushes stay open, so the box already holds 15 before the
    // cloud has confirmed the 1.
    device.setOffline(true);
    for (const double limit : {1.0, 15.0}) {
        RestaurantSettings typed = *tillSettings();
        typed.maxDiscountPercent = limit;
        typed.voidPinHash = QString();
        run(box().put(QString::fromLatin1(DatabaseService::kSettingsKey), typed));
        // Started without waiting for it, so that both pushes are under way together when the
        // store comes back online.
        async::fireAndForget(FirebaseService::syncSettings(typed), "test");
    }
    device.setOffline(false);
    testing_support::drainEvents();
    // Proves that the pushes arrived. Without it, an empty list of refreshes could just mean that
    // nothing was sent.
    ASSERT_EQ(stored("restaurants/u1")->value("maxDiscountPercent").toDouble(), 15);
    EXPECT_EQ(shown, std::vector<double>()) << "the till took back its own earlier save";
    EXPECT_EQ(tillSettings()->maxDiscountPercent, 15);

    // Once its pushes are done, another device's change back to an earlier value is taken.
    RestaurantSettings back = phoneRecord();
    // The same 1 the till once sent itself. A till that went on ignoring its own earlier values
    // would miss this change.
    back.maxDiscountPercent = 1;
    phoneSaves(back);
    EXPECT_EQ(tillSettings()->maxDiscountPercent, 1);
}

TEST_F(SettingsFollowTest, ANewPinAloneReachesTheRolesThatReadIt) {
    struct Case {
        bool readsSecurity;
        bool newPin;
        // A role that reads the security document holds two listeners and takes the new hash. The
        // other holds one and keeps the old hash.
        std::size_t listeners;
    } cases[] = {{true, true, 2}, {false, false, 1}};
    const QString oldHash = PinHash::hashSalted("1111");
    const QString newHash = PinHash::hashSalted("2222");
    for (const Case &c : cases) {
        RestaurantSettings first = phoneRecord();
        first.voidPinHash = oldHash;
        phoneSaves(first);
        RestaurantSettings mine = *tillSettings();
        mine.voidPinHash = oldHash;
        // Cloud and till now start from the same hash, so the second save differs from the first
        // in the PIN alone and nothing else can carry it over.
        run(box().put(QString::fromLatin1(DatabaseService::kSettingsKey), mine));

        follow(c.readsSecurity);
        EXPECT_EQ(device.liveListeners(), c.listeners) << c.readsSecurity;
        RestaurantSettings changed = first;
        changed.voidPinHash = newHash;
        phoneSaves(changed);
        EXPECT_EQ(tillSettings()->voidPinHash, c.newPin ? newHash : oldHash) << c.readsSecurity;
        // Ends this case's follow. If its two listeners stayed live, the second case would count
        // three instead of one.
        kept.close();
        container.reset();
    }
}

TEST_F(SettingsFollowTest, ARootWithoutANameAndAWrongValueAreLeftAlone) {
    follow();
    // Without a restaurant name the whole document is passed over. The fixture never sets the
    // limit, so the 10 below is the value the till already had.
    put("restaurants/u1", {{"maxDiscountPercent", 50.0}});
    testing_support::drainEvents();
    EXPECT_EQ(tillSettings()->maxDiscountPercent, 10);

    // Text where a number belongs drops the snapshot with a log line, and the refresh count stays
    // at 0 for both documents so far.
    put("restaurants/u1", {{"restaurantName", "Spice Route"}, {"numberOfTables", "twelve"}});
    testing_support::drainEvents();
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(log.contains("[SettingsSync] snapshot dropped:"));

    // A dropped snapshot must not end the follow: the next good one is applied, and the printer
    // still stays the till's.
    put("restaurants/u1", {{"restaurantName", "Spice Route"}, {"maxDiscountPercent", 20.0}});
    testing_support::drainEvents();
    EXPECT_EQ(tillSettings()->maxDiscountPercent, 20);
    EXPECT_EQ(tillSettings()->printerName, "Counter EPSON");
}

TEST_F(SettingsFollowTest, AfterAStreamErrorItListensAgain) {
    follow();
    device.breakListeners(cloud::Error(cloud::ErrorCode::Unavailable, "connection lost"));
    EXPECT_TRUE(log.contains("[SettingsSync] stream error: unavailable: connection lost"));
    RestaurantSettings changed = phoneRecord();
    changed.quickBill = true;
    phoneSaves(changed);
    // The phone's save falls in the gap with no subscription, so the till does not know of it yet.
    EXPECT_FALSE(tillSettings()->quickBill);

    // Long enough for the new subscription. Its first snapshot brings the save missed in the gap,
    // and the count of two shows that no listener was doubled.
    advance(2000);
    EXPECT_TRUE(tillSettings()->quickBill) << "the snapshot after subscribing again was not applied";
    EXPECT_EQ(device.liveListeners(), 2u);
}

TEST_F(SettingsFollowTest, ABusinessSwitchFollowsTheNewRoot) {
    // Set before the follow starts, so the root it listens to is the business document and not the
    // restaurant's. The first write below goes to the restaurant's root and must change nothing.
    session.insert("activeBusinessId", "b2");
    follow();
    put("restaurants/u1", {{"restaurantName", "Spice Route"}, {"quickBill", true}});
    testing_support::drainEvents();
    EXPECT_FALSE(tillSettings()->quickBill);
    put("restaurants/u1/businesses/b2", {{"restaurantName", "Spice Route Express"}, {"quickBill", true}});
    testing_support::drainEvents();
    EXPECT_TRUE(tillSettings()->quickBill);
    EXPECT_EQ(tillSettings()->restaurantName, "Spice Route Express");
}

}  // namespace
