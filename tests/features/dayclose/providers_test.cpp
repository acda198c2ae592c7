/*
 * Runs the cash session providers in a real container against the in-process cloud and checks what
 * they give out as the cloud and the settings change. The fixture installs a client store for
 * FirebaseService, so a document put into the cloud travels through the providers to the listeners
 * and the order service. Tests that need the counter must first wait for its identity, which loads
 * on a worker thread.
 */
#include "cash_world.h"

#include "core/firebase/client_cloud_store.h"
#include "features/dayclose/cash_session_providers.h"
#include "features/settings/settings_notifier.h"
#include "features/waiter/waiter_providers.h"
#include "support/local_boxes.h"
#include "support/test_support.h"

#include <QEventLoop>
#include <QTimer>

using namespace cash_testing;
using features::dayclose::businessDayStartProvider;
using features::dayclose::currentCashSessionProvider;
using features::waiter::waiterOrderServiceProvider;

namespace {

class ProvidersTest : public CashWorld {
protected:
    // FirebaseService is given a plain pointer to a member of this fixture. The destructor has to
    // clear it before the gateway is destroyed, and only after settle() has let pending work
    // finish.
    ProvidersTest() { FirebaseService::setStore(&gateway); }
    ~ProvidersTest() override {
        settle();  // the counter identity's box opens while the boxes are still there
        FirebaseService::setStore(nullptr);
    }
    // The counter identity loads its box on a worker thread; it is done before the boxes close.
    void waitForIdentity(state::ProviderContainer &container) {
        ASSERT_TRUE(testing_support::waitUntil(
            [&] { return container.read(features::dayclose::counterIdentityReadyProvider).hasValue(); }, 10'000, 1));
    }

    firebase::ClientCloudStore gateway;
    testing_support::LocalBoxes boxes;
};

TEST_F(ProvidersTest, EveryDayCloseReachesTheOrderServiceButListenersHearOnlyChanges) {
    state::ProviderContainer container;
    // Counts only states that have a value, so loading is not heard. An answer of "no day close
    // yet" is a value too, which makes the first count 1.
    int heard = 0;
    auto sub = container.listen(businessDayStartProvider, state::Listener<state::AsyncValue<std::optional<DateTime>>>(
                                                              [&](const state::AsyncValue<std::optional<DateTime>> *,
                                                                  const state::AsyncValue<std::optional<DateTime>> &v) {
                                                                  if (v.hasValue()) ++heard;
                                                              }));
    settle();
    EXPECT_EQ(heard, 1) << "none at first";
    features::waiter::BusinessDay &day = container.read(waiterOrderServiceProvider).businessDay();
    EXPECT_FALSE(day.start());

    const DateTime close = DateTime::local(2026, 3, 14, 2, 0);
    put("restaurants/u1", {{"lastDayCloseAt", close.toIso8601String()}});
    EXPECT_EQ(day.start(), std::optional<DateTime>(close));
    EXPECT_EQ(heard, 2);

    // The same time again (another key of the root changed): stored again, heard once.
    day.forget();  // as a business-scope reset would
    put("restaurants/u1", {{"lastDayCloseAt", close.toIso8601String()}, {"name", "Cafe"}});
    EXPECT_EQ(day.start(), std::optional<DateTime>(close));
    EXPECT_EQ(heard, 2);
}

TEST_F(ProvidersTest, TheActiveCounterFollowsTheSettings) {
    state::ProviderContainer container;
    auto sub = container.listen(features::dayclose::activeCounterProvider,
                                state::Listener<features::dayclose::ActiveCounter>([](const auto *, const auto &) {}));
    waitForIdentity(container);
    EXPECT_EQ(container.read(features::dayclose::activeCounterProvider),
              (features::dayclose::ActiveCounter{false, "1", false}));
    // Going to three counters flips the last field, while the counter id stays "1".
    ASSERT_TRUE(run(container.notifier(settingsProvider).setBillingCounters(3)));
    EXPECT_EQ(container.read(features::dayclose::activeCounterProvider),
              (features::dayclose::ActiveCounter{false, "1", true}));
}

// Listening starts before any shift exists, so the shift must arrive through the live stream.
TEST_F(ProvidersTest, TheCurrentShiftIsTheOpenShiftOfThisCounter) {
    state::ProviderContainer container;
    auto sub = container.listen(
        currentCashSessionProvider,
        state::Listener<state::AsyncValue<std::optional<CashSession>>>([](const auto *, const auto &) {}));
    settle();
    ASSERT_TRUE(run(cashSessions().openSession(shift("s1"), false)));
    waitForIdentity(container);
    const auto &value = container.read(currentCashSessionProvider);
    ASSERT_TRUE(value.hasValue()) << value.errorText().toStdString();
    // Two layers are checked: hasValue() says an answer came, and the optional inside says there
    // is a shift.
    ASSERT_TRUE(value.value());
    EXPECT_EQ(value.value()->sessionId, "s1");
}

}  // namespace
