// Settings changed on one till of restaurant "u1" and seen by the other, both on one
// in-process cloud engine: the billing counters, the void PIN and the kitchen display switch.
#include "core/database/database_service.h"
#include "core/device/device_world.h"
#include "core/firebase/firebase_service.h"
#include "core/security/void_pin.h"
#include "core/state/provider_container.h"
#include "features/settings/billing_counters_model.h"
#include "features/settings/settings_notifier.h"

using testing_support::runTask;
using namespace features::settings;

namespace {

const QString kRoot = QStringLiteral("restaurants/u1");
const QString kSecurity = QStringLiteral("restaurants/u1/private/security");

// Two devices share the engine, but only one at a time has a running application: container and
// model belong to the till last passed to open. Documents written by one till stay in place when
// the other is opened, and that is what the tests rely on.
class SettingsTwoTills : public DeviceWorld {
protected:
    SettingsTwoTills() : front(addDevice()), bar(addDevice()) {}
    ~SettingsTwoTills() override {
        // The model was built on the container, so it goes first. Settling afterwards lets
        // leftover work finish while the base class is still alive.
        model.reset();
        container.reset();
        settle();
    }

    // Starts `till`'s application: its boxes, cloud client, settings and counter cards.
    void open(TestDevice &till) {
        // The previous till's model and container must be gone before use changes the current
        // device, or they would run on against the wrong till.
        model.reset();
        container.reset();
        use(till);
        // The identity is loaded for the till now in use, before the tests read cachedCounterId,
        // which is a plain call with nothing to wait for.
        runTask(CounterIdentity::warmUp());
        container = std::make_unique<state::ProviderContainer>();
        // Toasts and confirmations count from the latest open, so toasts.value(0) is the first
        // toast of this session.
        toasts.clear();
        confirmations = 0;
        BillingCountersModel::Ui ui;
        ui.shown = [] { return true; };
        ui.changed = [] {};
        ui.toast = [this](QString text, bool) { toasts << text; };
        // Agrees to each question and counts it, so a test can tell whether it was asked at all.
        ui.confirm = [this](DialogText) -> QCoro::Task<CounterAnswer> {
            ++confirmations;
            co_return CounterAnswer::goOn;
        };
        ui.warnStaleFleet = [](StaleFleetText) -> QCoro::Task<CounterAnswer> { co_return CounterAnswer::goOn; };
        model = std::make_shared<BillingCountersModel>(*container, ui);
    }
    SettingsNotifier &settings() { return container->notifier(settingsProvider); }
    // The pull a till runs at start and on refresh.
    void pull() {
        // Sync comes before reload: the notifier shows the cloud's values only once it reloads
        // after the sync.
        ASSERT_TRUE(runTask(FirebaseService::syncFromCloud()));
        settings().reload();
    }
    void run(QCoro::Task<> task) {
        runTask(std::move(task));
        settle();
    }

    TestDevice &front;
    TestDevice &bar;
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<BillingCountersModel> model;
    QStringList toasts;
    int confirmations = 0;
};

TEST_F(SettingsTwoTills, ACountRaisedOnOneTillReachesTheOther) {
    open(front);
    run(model->setCounters(3));
    // value(0) gives an empty string when there was no toast, so the test fails cleanly instead of
    // reading past the end.
    EXPECT_EQ(toasts.value(0), "Billing on 3 counters");
    EXPECT_EQ(settings().state()->billingCounters, 3);
    EXPECT_EQ(stored(kRoot).value_or(QVariantMap()).value("billingCounters").toLongLong(), 3);

    open(bar);
    // Opening alone fetches nothing: the bar till still has 0 until its pull brings the 3.
    EXPECT_EQ(settings().state()->billingCounters, 0);
    pull();
    EXPECT_EQ(settings().state()->billingCounters, 3);
    run(model->loadClaims());
    EXPECT_EQ(model->cloudCounters(), std::optional<int64_t>(3));
    EXPECT_FALSE(model->showsNotSyncedBanner());
}

TEST_F(SettingsTwoTills, ATakenOverCounterIsDroppedAtTheOtherTillsNextLoadAndCannotBeCountedAway) {
    open(front);
    run(model->setCounters(3));
    run(model->assign("3"));
    EXPECT_EQ(toasts.last(), "This device is Counter 3");
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "3");

    open(bar);
    pull();
    run(model->loadClaims());
    // Loading the claims may also ask something, so the take-over is measured as a difference from
    // here.
    const int asked = confirmations;
    run(model->assign("3"));
    EXPECT_EQ(confirmations, asked + 1);  // the take-over question
    EXPECT_EQ(toasts.last(), "This device is Counter 3");
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "3");
    EXPECT_EQ(claimHolder("3"), deviceIdOfCurrent());

    // Counter 3 is claimed: two counters would leave the bar till without its series.
    const int beforeLowering = confirmations;
    run(model->setCounters(2));
    // The refusal comes before any question is put, and both the local state and the root document
    // keep 3.
    EXPECT_EQ(toasts.last(), "Counter 3 still assigned — set that till to a lower counter first");
    EXPECT_EQ(confirmations, beforeLowering);
    EXPECT_EQ(settings().state()->billingCounters, 3);
    EXPECT_EQ(stored(kRoot).value_or(QVariantMap()).value("billingCounters").toLongLong(), 3);

    open(front);
    // The counter id outlives the closed application, so the front till still believes it is
    // Counter 3 although the claim now names the bar till.
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "3");  // until it reads the claims
    run(model->loadClaims());
    EXPECT_EQ(toasts.value(0), "Another device has taken this counter — set this device again");
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "");
}

TEST_F(SettingsTwoTills, AVoidPinLivesOnlyInTheSecurityDocumentAndTheOtherTillFollowsIt) {
    open(front);
    // The spaces are dropped before hashing: "4321" without them verifies on the other till below.
    ASSERT_TRUE(runTask(settings().setVoidPin(QStringLiteral(" 4321 "))));
    settle();
    const auto security = stored(kSecurity);
    ASSERT_TRUE(security.has_value());
    const QString hash = security->value("voidPinHash").toString();
    EXPECT_FALSE(hash.isEmpty());
    // A salted hash, never the PIN: its hex parts may hold "4321" by chance, so each part is checked whole.
    const QStringList parts = hash.split(QLatin1Char('$'));
    EXPECT_EQ(parts.size(), 4) << hash.toStdString();
    for (const QString &part : parts) EXPECT_NE(part.trimmed(), "4321") << hash.toStdString();
    const QVariantMap root = stored(kRoot).value_or(QVariantMap());
    for (auto it = root.cbegin(); it != root.cend(); ++it)
        EXPECT_NE(it.value().toString(), hash) << "the root holds the hash under " << it.key().toStdString();

    open(bar);
    pull();
    const std::optional<QString> pulled = settings().state()->voidPinHash;
    // The pulled value is the very same hash string, so the bar till can check a PIN it never saw
    // typed.
    EXPECT_EQ(pulled, std::optional<QString>(hash));
    EXPECT_EQ(runTask(VoidPin::verify(pulled, "4321")), VoidPinState::ok);
    EXPECT_EQ(runTask(VoidPin::verify(pulled, "1234")), VoidPinState::wrong);

    open(front);
    ASSERT_TRUE(runTask(settings().setVoidPin(std::nullopt)));
    settle();
    ASSERT_TRUE(stored(kSecurity).has_value());
    // Removing the PIN deletes the field but leaves the security document standing.
    EXPECT_FALSE(stored(kSecurity)->contains("voidPinHash"));

    open(bar);
    pull();
    // A removed PIN arrives as an optional holding an empty string, not as an empty optional, and
    // verify then reports notConfigured even for the old PIN.
    EXPECT_EQ(settings().state()->voidPinHash, std::optional<QString>(QString()));
    EXPECT_EQ(runTask(VoidPin::verify(settings().state()->voidPinHash, "4321")), VoidPinState::notConfigured);
}

TEST_F(SettingsTwoTills, KitchenDisplaySwitchedOffReachesTheRootAndTheOtherTill) {
    // The bar till watches the switch as its kitchen display does, on its own cloud client.
    open(bar);
    // The callback writes here by reference, so seen is declared before watching and is destroyed
    // after it.
    std::vector<bool> seen;
    const auto watching = FirebaseService::kitchenDisplayEnabledStream().listen(
        [&seen](const KitchenDisplayState &display) { seen.push_back(display.on); });
    settle();
    ASSERT_FALSE(seen.empty());
    // The first value arrives on listening, before anyone touches the switch: the display is on by
    // default.
    EXPECT_TRUE(seen.back());

    open(front);
    ASSERT_TRUE(runTask(settings().setKitchenDisplayEnabled(false)));
    settle();
    EXPECT_EQ(stored(kRoot).value_or(QVariantMap()).value("kitchenDisplayEnabled"), QVariant(false));
    // The bar till's listener hears the change although the front till is the one in use.
    EXPECT_FALSE(seen.back());

    open(bar);
    pull();
    EXPECT_FALSE(settings().state()->kitchenDisplayEnabled);
}

}  // namespace
