// The settings follow on a till with the real cloud client: the settings notifier takes what
// another device saves, offline the stored settings hold, and on reconnect the cloud's win while
// the till's own printer stays.
#include "features/settings/settings_live_sync.h"
#include "core/device/device_world.h"
#include "core/sync/back_office_mirrors.h"
#include "features/settings/settings_notifier.h"
#include "models/auth_session.h"

using testing_support::runTask;
using namespace features::settings;

namespace {

// The restaurant's document on the fake server; the last part matches the uid of the session in
// open().
const QString kRoot = QStringLiteral("restaurants/u1");

// Puts one till against the fake server. The constructor stores the till's own record, open()
// starts the settings follow, phoneSaves() plays the other device, and shown() reads what the
// notifier holds.
class SettingsLiveSyncTest : public DeviceWorld {
protected:
    SettingsLiveSyncTest() : till(addDevice()) {
        // Comes before the put, since the box calls below are static and name no device. The
        // printer and paper values are the till's own and must survive what the cloud sends.
        use(till);
        RestaurantSettings mine;
        mine.restaurantName = "Spice Route";
        mine.printerName = "Counter EPSON";
        mine.printerAddress = "192.168.1.50:9100";
        mine.paperWidth = 58;
        runTask(DatabaseService::settingsBox().put(QString::fromLatin1(DatabaseService::kSettingsKey), mine));
    }
    ~SettingsLiveSyncTest() override {
        // The subscription ends before its container goes, and settle() then lets the remaining
        // work run out.
        kept.close();
        container.reset();
        settle();
    }

    // The till signed in as `role`, its settings follow listened to as the root view does.
    void open(const QString &role) {
        AuthSession session;
        session.uid = "u1";
        session.role = role;
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            livesync::liveSyncSessionProvider.overrideWithValue(std::optional<AuthSession>(session))});
        // The listener does nothing; holding the subscription is what keeps the follow running
        // between the steps of a test.
        kept = container->listen<std::monostate>(settingsLiveSyncProvider,
                                                 [](const std::monostate *, const std::monostate &) {});
        container->read(settingsLiveSyncProvider);
        settle();
    }
    const RestaurantSettings &shown() { return *container->read(settingsProvider); }
    // The owner's phone saves: the root's shared keys as its push writes them.
    void phoneSaves(QVariantMap keys) {
        // The name equals the till's own, so it adds no change to the ones a test names.
        keys.insert("restaurantName", "Spice Route");
        putOnServer(kRoot, keys);
        settle();
    }
    // Moves the clock on until `holds`; false after `limitMs`.
    bool within(int64_t limitMs, const std::function<bool()> &holds) {
        // Looks before it waits, in steps of 100 ms of test time. With a limit of 31,000 there are
        // 311 looks, the last at 31,000.
        for (int64_t waited = 0; waited <= limitMs; waited += 100) {
            if (holds()) return true;
            advance(100);
            container->flush();
        }
        return false;
    }

    TestDevice &till;
    std::unique_ptr<state::ProviderContainer> container;
    state::ProviderSubscription kept;
};

TEST_F(SettingsLiveSyncTest, TheNotifierTakesWhatThePhoneSaves) {
    open("cashier");
    phoneSaves({{"maxDiscountPercent", 5.0}, {"quickBill", true}});
    EXPECT_EQ(shown().maxDiscountPercent, 5);
    EXPECT_TRUE(shown().quickBill);
    // The phone's keys hold no printer, and a missing key must not clear the till's value.
    EXPECT_EQ(shown().printerName, "Counter EPSON");
    EXPECT_EQ(shown().paperWidth, 58);
    EXPECT_FALSE(stored(kRoot + "/private/security")) << "the till wrote what it only received";
}

TEST_F(SettingsLiveSyncTest, OfflineTheStoredSettingsHoldAndOnReconnectTheCloudsWin) {
    open("cashier");
    phoneSaves({{"maxDiscountPercent", 20.0}});
    ASSERT_EQ(shown().maxDiscountPercent, 20);

    till.link->setOnline(false);
    settle();
    // Written to the server while the till is cut off: the discount is the same, the switch and
    // the footer are new.
    phoneSaves({{"maxDiscountPercent", 20.0}, {"quickBill", true}, {"billFooter", "Come again"}});
    advance(3000);
    EXPECT_FALSE(shown().quickBill);
    EXPECT_EQ(shown().maxDiscountPercent, 20) << "the stored settings hold while offline";
    // Neither the constructor nor the phone's first save set a footer, so this is the record's
    // default.
    EXPECT_EQ(shown().billFooter, "Thank you! Visit Again");

    till.link->setOnline(true);
    EXPECT_TRUE(within(31'000, [&] { return shown().quickBill; })) << "the cloud's change never arrived";
    // No further wait is needed, because both keys were in the same save.
    EXPECT_EQ(shown().billFooter, "Come again");
    EXPECT_EQ(shown().printerName, "Counter EPSON");
    EXPECT_EQ(shown().printerAddress, "192.168.1.50:9100");
    EXPECT_EQ(shown().paperWidth, 58);
}

TEST_F(SettingsLiveSyncTest, OnlyTheRolesThatDiscountReadTheVoidPin) {
    struct Case {
        const char *role;
        bool reads;
    } cases[] = {{"admin", true},   {"manager", true},  {"cashier", true},
                 {"waiter", false}, {"kitchen", false}, {"delivery", false}};
    for (const Case &c : cases) {
        AuthSession session;
        session.role = c.role;
        EXPECT_EQ(readsVoidPin(session), c.reads) << c.role;
    }
    // With nobody signed in the PIN is not read either.
    EXPECT_FALSE(readsVoidPin(std::nullopt));
}

}  // namespace
