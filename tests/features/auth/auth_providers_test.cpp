/*
 * Checks the providers that expose the loading of the session and the region chosen for sign-in. A
 * session saved on the fake device is loaded under a manual clock, and then a staff sign-in
 * replaces it. The loaded provider has to show both in turn, while its subscription stays open
 * throughout.
 */
#include "session_fakes.h"

#include "features/auth/auth_providers.h"

#include "core/utils/clock.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

TEST(AuthProvidersTest, LoadedProviderWaitsForTheLoadAndFollowsTheSession) {
    ScopedManualClock clock;
    auto cloud = std::make_shared<FakeCloud>();  // no sign-in event: the load waits 5 s
    auto device = std::make_shared<FakeDevice>();
    // The saved session must be in the box before the container is used, because the load reads it
    // from there.
    runTask(device->box->put(QStringLiteral("phone"), "98"));
    runTask(device->box->put(QStringLiteral("name"), "Asha"));
    runTask(device->box->put(QStringLiteral("uid"), "owner-1"));
    runTask(device->box->put(QStringLiteral("loginTime"), int64_t(1'700'000'000'000)));
    state::ProviderContainer container(
        {sessionServicesProvider.overrideWithValue(SessionServices{cloud, cloud, device})});
    std::vector<state::AsyncValue<std::optional<AuthSession>>> seen;
    auto subscription = container.listen(authLoadedProvider,
                                         state::Listener<state::AsyncValue<std::optional<AuthSession>>>(
                                             [&](const auto *, const auto &next) { seen.push_back(next); }),
                                         true);
    EXPECT_TRUE(container.read(authLoadedProvider).isLoading());
    // Moving the manual clock by the whole wait ends it without real time passing. With no sign-in
    // event the load falls back on the saved session, hence owner-1.
    clock->advance(AuthNotifier::kAuthStateWaitMs);
    container.flush();
    ASSERT_TRUE(container.read(authLoadedProvider).hasValue());
    EXPECT_EQ(container.read(authLoadedProvider).value()->uid, QStringLiteral("owner-1"));

    // The next sign-in uses the region picked for it (India until one is picked).
    EXPECT_EQ(container.read(loginCountryProvider)->country, QStringLiteral("IN"));
    // The region has to be set before the sign-in, which takes its country from this provider: the
    // session then gets AE where the default would have given IN.
    container.notifier(loginCountryProvider).setState(&RegionConfig::uae());
    runTask(container.notifier(authProvider)
                .loginAsStaff(std::nullopt, QStringLiteral("biz-1"), QStringLiteral("owner-1"),
                              QStringLiteral("waiter"), QStringLiteral("staff-3"), QStringLiteral("Ravi"),
                              QStringLiteral("91")));
    container.flush();
    testing_support::drainEvents();
    const auto &now = container.read(authLoadedProvider);
    ASSERT_TRUE(now.hasValue());
    EXPECT_EQ(now.value()->role, QStringLiteral("waiter"));
    EXPECT_EQ(now.value()->country, QStringLiteral("AE"));
    cloud->never.release();
}

}  // namespace
