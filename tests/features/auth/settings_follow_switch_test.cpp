// The settings follow belongs to the business scope: after a switch of business it follows the
// new business's root document, and the old one's changes no longer reach the till.
#include "core/device/device_world.h"
#include "core/sync/back_office_mirrors.h"
#include "features/auth/business_scope.h"
#include "features/settings/settings_live_sync.h"
#include "features/settings/settings_notifier.h"
#include "models/auth_session.h"

namespace {

class SettingsFollowSwitchTest : public DeviceWorld {
protected:
    SettingsFollowSwitchTest() : till(addDevice()) { use(till); }
    // The subscription is closed before the container it came from is destroyed. The last settle
    // then lets pending work finish while the device world still exists, because this body runs
    // before the base class is torn down.
    ~SettingsFollowSwitchTest() override {
        kept.close();
        container.reset();
        settle();
    }

    TestDevice &till;
    std::unique_ptr<state::ProviderContainer> container;
    state::ProviderSubscription kept;
};

TEST_F(SettingsFollowSwitchTest, AfterASwitchTheNewBusinessesSettingsAreFollowed) {
    AuthSession session;
    session.uid = "u1";
    session.role = "admin";
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        livesync::liveSyncSessionProvider.overrideWithValue(std::optional<AuthSession>(session))});
    // The callback is empty because only the subscription matters: it keeps a listener on the
    // follow throughout the test, including across the invalidation below.
    kept = container->listen<std::monostate>(features::settings::settingsLiveSyncProvider,
                                             [](const std::monostate *, const std::monostate &) {});
    container->read(features::settings::settingsLiveSyncProvider);
    settle();
    putOnServer("restaurants/u1", {{"restaurantName", "Spice Route"}, {"maxDiscountPercent", 15.0}});
    settle();
    ASSERT_EQ(container->read(settingsProvider)->maxDiscountPercent, 15);

    // The local AuthSession hides the fixture's member of the same name, hence this->. The
    // business id changes before the invalidation, so that what is rebuilt reads b2 and not the
    // root business.
    this->session.insert("activeBusinessId", "b2");
    invalidateBusinessScopedProviders(*container);
    container->flush();
    settle();
    putOnServer("restaurants/u1/businesses/b2", {{"restaurantName", "Spice Route Express"}, {"quickBill", true}});
    settle();
    EXPECT_TRUE(container->read(settingsProvider)->quickBill);
    EXPECT_EQ(container->read(settingsProvider)->restaurantName, "Spice Route Express");

    // The discount moves from 15 to 40, a value written nowhere else in the test, so finding 40 in
    // the settings could only mean that the write to the old root document arrived.
    putOnServer("restaurants/u1", {{"restaurantName", "Spice Route"}, {"maxDiscountPercent", 40.0}});
    settle();
    EXPECT_NE(container->read(settingsProvider)->maxDiscountPercent, 40) << "the old business is still followed";
}

}  // namespace
