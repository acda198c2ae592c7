// The counter pick gate on two tills of one restaurant: till A holds a counter, till B picks.
#include "cash_world.h"
#include "core/database/database_service.h"
#include "core/device/device_world.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/auth_providers.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/dayclose/cash_session_service.h"
#include "features/dayclose/cashier_gates.h"
#include "features/dayclose/counter_pick_gate.h"
#include "features/dayclose/object_names.h"
#include "features/dayclose/shift_gate.h"
#include "models/restaurant_settings.h"
#include "support/screen_harness.h"
#include "support/test_support.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

using namespace features::dayclose;
using cash_testing::cashSessions;

namespace {

class CounterPickTest : public DeviceWorld, protected testing_support::ScreenHarness {
protected:
    using DeviceWorld::settle;  // the cloud's answers too
    // The current device matters at each step: counter 2 is assigned and the device id is read
    // while A is in use. B then warms up its own identity without a counter, so every test starts
    // with A holding 2 and B free to pick.
    CounterPickTest() : a(addDevice()), b(addDevice()) {
        use(a);
        testing_support::runTask(CounterIdentity::assign(cloud::Firestore::instance(), "2"));
        aId = deviceIdOfCurrent();
        use(b);
        testing_support::runTask(CounterIdentity::warmUp());
    }
    // The body runs before the members and base classes are destroyed, so the window closes while
    // its container still exists, and outstanding cloud answers arrive while the devices are still
    // there.
    ~CounterPickTest() override {
        closeWindow();
        settle();
    }

    // The old window must close before the container is replaced, because its gate was built on
    // that container. Overrides let a test fix a provider's value in place of the one worked out
    // from the device.
    void showGate(std::vector<state::Override> overrides = {}) {
        closeWindow();
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        openWindow(QSize(900, 700));
        show(new CounterPickGate(*container));
    }
    // Box writes run on worker threads: lets them and the cloud answer until `done` holds.
    void waitFor(const std::function<bool()> &done) { testing_support::waitUntil(done, 10'000, 1, [] { settle(); }); }

    TestDevice &a;
    TestDevice &b;
    QString aId;
    std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(CounterPickTest, TakingAHeldCounterAsksFirstAndThenMovesTheClaim) {
    showGate();
    EXPECT_EQ(shown<QAbstractButton>(names::counterChip("1"))->text(), "Counter 1 (W series)");
    EXPECT_EQ(shown<QAbstractButton>(names::counterChip("2"))->text(), "Counter 2 · Unknown Device");
    EXPECT_FALSE(shown(names::counterChip("3"))) << "one counter in the settings still offers two";

    // First round: the question names the holder, and Cancel must leave A's claim, B's empty
    // cached counter and an enabled chip.
    click(names::counterChip("2"));
    ASSERT_TRUE(shown(QStringLiteral("confirmDialog")));
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("confirmDialog.message"))
                    ->text()
                    .startsWith("Counter 2 is registered to Unknown Device."));
    click(QStringLiteral("confirmDialog.cancel"));
    EXPECT_EQ(claimHolder("2"), aId) << "Cancel leaves everything as it was";
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "");
    EXPECT_TRUE(shown<QAbstractButton>(names::counterChip("2"))->isEnabled()) << "not busy any more";

    click(names::counterChip("2"));
    click(QStringLiteral("confirmDialog.confirm"));
    // The claim and the cached id are written asynchronously after the confirmation, so the test
    // waits for the cached id before checking the claim.
    waitFor([] { return CounterIdentity::cachedCounterId() == "2"; });
    EXPECT_EQ(claimHolder("2"), deviceIdOfCurrent());
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "2");
    EXPECT_TRUE(container->read(activeCounterProvider).assigned);
}

TEST_F(CounterPickTest, ContinuingAsCounterOneWhileAnotherTillHoldsItSkipsThePick) {
    // A now holds counter 1 as well as counter 2. B may still go on as Counter 1, because
    // continuing records just the skip and leaves the claim with A.
    putClaimOnServer("1", aId, "Front Till", std::nullopt);
    showGate();
    EXPECT_EQ(shown<QAbstractButton>(names::counterChip("2"))->text(), "Counter 2 · Unknown Device");
    click(names::kCounterPickContinue);
    EXPECT_FALSE(shown(QStringLiteral("confirmDialog"))) << "no question asked";
    EXPECT_TRUE(container->read(counterPickSkippedProvider));
    EXPECT_TRUE(log.contains("[CounterPick] continuing as Counter 1 with no assignment"));
    EXPECT_EQ(claimHolder("1"), aId);
}

TEST_F(CounterPickTest, LeavingACounterWithAnOpenShiftIsRefusedWithoutAsking) {
    // B stands at counter 3 with an open shift there; counters are on.
    testing_support::runTask(CounterIdentity::assign(cloud::Firestore::instance(), "3"));
    // The lock and the session both have to describe the open shift at counter 3, since the test
    // sets them directly instead of opening a shift through the service.
    putOnServer("restaurants/u1/cash_session_locks/counter_3", {{"sessionId", "s3"}, {"status", "open"}});
    putOnServer("restaurants/u1/cash_sessions/s3", {{"sessionId", "s3"}, {"status", "open"}, {"counterId", "3"}});
    showGate({activeCounterProvider.overrideWithValue(ActiveCounter{true, "3", true})});
    state::ProviderContainer *c = container.get();
    // Staying at counter 3 leaves no shift behind, so the answer is empty. Moving to 2 returns
    // "3", the counter whose shift must be closed first.
    EXPECT_EQ(testing_support::runTask(openShiftBeingLeft(c, "3")), "") << "the same counter";
    EXPECT_EQ(testing_support::runTask(openShiftBeingLeft(c, "2")), "3");

    click(names::counterChip("2"));
    EXPECT_EQ(snackText(), "Close Counter 3's shift first — this device is still billing into it.");
    EXPECT_FALSE(shown(QStringLiteral("confirmDialog")));
    // The refusal comes before any write: A keeps counter 2 and B's cached id stays 3.
    EXPECT_EQ(claimHolder("2"), aId);
    EXPECT_EQ(CounterIdentity::cachedCounterId(), "3");
}

// Walks one till through the whole chain of gates: the pick, the start of a shift and then the
// cashier screen. Each step waits for the next gate to appear, as the state behind it changes
// asynchronously.
TEST_F(CounterPickTest, AFreshTillOfTwoCountersPicksItsCounterThenStartsItsShiftAndBills) {
    RestaurantSettings settings;
    settings.billingCounters = 2;
    // Stored before the container is made, so that the gates find two counters from the start.
    testing_support::runTask(DatabaseService::settingsBox().put(box::Key("restaurant_settings"), settings));
    CashSession last;
    last.sessionId = "earlier";
    last.status = "closed";
    last.counterId = "2";
    last.openedAt = DateTime::now().addSeconds(-3600);
    // The closed shift of counter 2 left 300 in the drawer, which the start form should offer as
    // the opening float once counter 2 is picked.
    last.closingFloat = 300;
    putOnServer("restaurants/u1/cash_sessions/earlier", last.toMap());

    closeWindow();
    container = std::make_unique<state::ProviderContainer>();
    openWindow(QSize(900, 700));
    auto *cashier = new QWidget;
    show(new CashierGates(cashier, *container));
    waitFor([&] { return shown(names::kCounterPick) != nullptr; });
    ASSERT_TRUE(shown(names::kCounterPick));

    click(names::counterChip("2"));
    click(QStringLiteral("confirmDialog.confirm"));
    waitFor([&] { return shown(names::kStartGate) != nullptr; });
    ASSERT_TRUE(shown(names::kStartGate)) << "the pick made way for the start of a shift";
    EXPECT_EQ(claimHolder("2"), deviceIdOfCurrent());

    auto *floatField = shown<AppTextField>(names::kStartFloat);
    // The field is filled after the gate appears, so reading it at once could still find it
    // without the 300.
    waitFor([&] { return floatField->text() == "300"; });
    EXPECT_EQ(floatField->text(), "300");
    // Someone has to be signed in for the shift before the start button is pressed.
    click(names::kSignInOwner);
    click(names::kStartButton);
    waitFor([&] { return cashier->isVisible(); });
    ASSERT_TRUE(cashier->isVisible());
    // The cashier being visible isn't enough: the billing check must pass too, and exactly one
    // session may be open, at counter 2 with the float of 300. The till's current session id must
    // be that same session.
    EXPECT_TRUE(requireOpenShift(*container, cashier));
    const auto open = testing_support::runTask(cashSessions().openSessions());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].counterId, "2");
    EXPECT_EQ(open[0].openingFloat, 300);
    EXPECT_EQ(tillSessionIdNow(*container), open[0].sessionId);
    // The stored session loads on a worker thread; done before the boxes close.
    waitFor([&] { return container->read(authLoadedProvider).hasValue(); });
}

}  // namespace
