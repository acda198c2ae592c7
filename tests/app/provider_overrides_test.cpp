#include "app/wiring/provider_overrides.h"

#include "core/sync/back_office_mirrors.h"
#include "core/utils/clock.h"
#include "features/auth/auth_providers.h"
#include "features/auth/session_fakes.h"
#include "features/kitchen/kitchen_providers.h"

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

TEST(ProviderOverridesTest, LiveMirrorsFollowTheSignedInSession) {
    ScopedManualClock clock;
    auto cloud = std::make_shared<FakeCloud>();
    auto device = std::make_shared<FakeDevice>();
    std::vector<state::Override> overrides = app_wiring::providerOverrides();
    overrides.push_back(sessionServicesProvider.overrideWithValue(SessionServices{cloud, cloud, device}));
    state::ProviderContainer container(std::move(overrides));

    EXPECT_EQ(container.read(livesync::liveSyncSessionProvider), std::nullopt);
    clock->advance(AuthNotifier::kAuthStateWaitMs);  // the stored session (none) has loaded
    container.flush();
    runTask(container.notifier(authProvider)
                .loginAsStaff(std::nullopt, QStringLiteral("biz-1"), QStringLiteral("owner-1"),
                              QStringLiteral("cashier"), QStringLiteral("staff-3"), QStringLiteral("Ravi"),
                              QStringLiteral("91")));
    container.flush();
    const auto session = container.read(livesync::liveSyncSessionProvider);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->role, QStringLiteral("cashier"));
    EXPECT_EQ(session, container.read(authProvider));
    cloud->never.release();
}

TEST(ProviderOverridesTest, TheKitchenDisplayCanRequestStock) {
    state::ProviderContainer container(app_wiring::providerOverrides());
    EXPECT_TRUE(container.read(features::kitchen::kitchenHooksProvider).requestStock);
}

}  // namespace
