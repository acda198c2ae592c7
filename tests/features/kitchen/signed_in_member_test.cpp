// The tablet's staff sign-in and the kitchen display meet on one provider: a kitchen member who
// signs in is the member the display shows (a display that saw nobody went back to sign-in).
#include "features/auth/current_staff.h"
#include "features/kitchen/kitchen_providers.h"

#include "core/state/provider_container.h"

#include <gtest/gtest.h>

namespace {

TEST(KitchenSignedInMember, TheSignInsMemberIsTheDisplaysMember) {
    state::ProviderContainer container;
    StaffMember cook;
    cook.id = QStringLiteral("staff-7");
    cook.name = QStringLiteral("Arjun");
    setCurrentStaff(container, QStringLiteral("kitchen"), cook);
    const auto &shown = container.read(features::kitchen::currentKitchenStaffProvider);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->name, QStringLiteral("Arjun"));
    EXPECT_FALSE(container.read(features::auth::currentWaiterProvider).has_value());
}

}  // namespace
