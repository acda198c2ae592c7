// What a business switch keeps apart, on the embedded cloud with the device's own gateway,
// session and boxes.
#include "features/auth/sign_in_world.h"

#include "features/auth/auth_client_account.h"
#include "features/auth/auth_providers.h"
#include "features/businesses/business_switch.h"
#include "features/businesses/device_flags.h"
#include "features/menu/menu_providers.h"

#include "core/database/database_service.h"
#include "core/firebase/services/client_services.h"

#include <gtest/gtest.h>

namespace {

using features::businesses::kRestoreWaitMs;
using features::businesses::switchBusiness;
using testing_support::drainEvents;
using testing_support::runTask;

// One owner, own1, with three businesses in the cloud: the root document and b and c below it.
// Each has one menu item of its own name, so the names in the local box tell which business filled
// it. The constructor signs in and restores the root, so each test starts with Root Dosa on the
// device.
class BusinessSwitchCloud : public SignInWorld {
protected:
    testing_support::BoxDevice boxDevice;  // the gateway reads the device's own session box

    BusinessSwitchCloud() {
        cloud::Firestore::setInstance(tablet.db);
        firebase::connectCloudServices(tablet.functions, tablet.auth, tablet.files);
        put("restaurants/own1", {{"restaurantName", "Root Cafe"}, {"country", "IN"}});
        item("restaurants/own1", "a1", "Root Dosa");
        put("restaurants/own1/businesses/b", {{"id", "b"}, {"name", "Beach"}, {"restaurantName", "Beach"}});
        item("restaurants/own1/businesses/b", "b1", "Beach Fish");
        put("restaurants/own1/businesses/c", {{"id", "c"}, {"name", "City"}, {"restaurantName", "City"}});
        item("restaurants/own1/businesses/c", "c1", "City Roll");
        runTask(tablet.auth->signInWithCustomToken(services.auth().mintCustomToken("own1", {})));
        drainEvents();
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            cloudAuthProvider.overrideWith([this](state::Ref &) { return tablet.auth; }),
            cloudFunctionsProvider.overrideWith([this](state::Ref &) { return tablet.functions; })});
        container->read(authProvider);
        const auto loaded = container->notifier(authProvider).loadedSignal();
        // Ends as soon as the session has loaded, and after 50 turns at the latest, so a load that
        // never completes cannot hang the run.
        for (int i = 0; i < 50 && !loaded->isCompleted(); ++i) drainEvents();
        runTask(container->notifier(authProvider).loginAsWindowsAdmin("", "IN", "Root Cafe", "own1"));
        // EXPECT, because gtest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(runTask(FirebaseService::restoreAllData()));
    }
    ~BusinessSwitchCloud() override {
        // Members are destroyed only after this body, so the container is dropped by hand, while
        // the tablet's database is still the global instance.
        container.reset();
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("the test ended"));
    }
    void item(const QString &root, const QString &id, const QString &name) {
        put(root + "/menu_items/" + id, {{"id", id},
                                         {"name", name},
                                         {"price", 100},
                                         {"categoryId", "cat"},
                                         {"isVeg", true},
                                         {"isAvailable", true},
                                         {"isActive", true},
                                         {"sortOrder", 0}});
    }
    // Sorted, so the comparisons do not depend on the order the box keeps.
    QStringList localItems() {
        QStringList names;
        for (const auto &stored : DatabaseService::menuItemsBox().values()) names << stored->name;
        names.sort();
        return names;
    }
    QStringList localCategories() {
        QStringList names;
        for (const auto &stored : DatabaseService::categoriesBox().values()) names << stored->name;
        return names;
    }
    std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(BusinessSwitchCloud, AWriteQueuedBeforeTheSwitchReachesTheOldBusinessAndComesBackWithIt) {
    ASSERT_EQ(localItems(), QStringList{"Root Dosa"});
    const features::businesses::DeviceFlags flags = features::businesses::boxDeviceFlags();
    ASSERT_TRUE(runTask(flags.set("onboarding_done")).ok());
    // Offline before the add, so the new category is stored here but cannot reach the cloud until
    // the link returns.
    tablet.link->setOnline(false);
    runTask(container->notifier(features::menu::categoriesProvider).add("Specials", "⭐"));
    const QString id = container->read(features::menu::categoriesProvider).back().id;

    EXPECT_TRUE(runTask(switchBusiness(*container, "b")));  // offline: the restore fails
    // A failed restore must give its count back as well, or the device would look as if it were
    // still restoring.
    EXPECT_EQ(FirebaseService::restoreCount(), 0);
    EXPECT_TRUE(localCategories().isEmpty());

    tablet.link->setOnline(true);
    // The queued write goes out now, while b is the active business. It must land under the path
    // it was made for, the root's.
    for (int i = 0; i < 20; ++i) drainEvents();
    EXPECT_TRUE(stored("restaurants/own1/categories/" + id));
    EXPECT_FALSE(stored("restaurants/own1/businesses/b/categories/" + id));

    // The switch to b emptied the local boxes, so Specials can only come back from the cloud copy
    // checked above.
    EXPECT_TRUE(runTask(switchBusiness(*container, "")));
    EXPECT_EQ(localCategories(), QStringList{"Specials"});
    EXPECT_EQ(localItems(), QStringList{"Root Dosa"});
    EXPECT_TRUE(runTask(flags.isSet("onboarding_done")));  // the device's flags survive both switches
}

TEST_F(BusinessSwitchCloud, ASlowRestoreOfTheLastBusinessNeverFillsTheNextOnesBoxes) {
    // Longer than kRestoreWaitMs, so the switch gives up waiting before the link answers.
    tablet.link->setLatencyMs(120'000);
    bool first = false;
    // Pointer and id are parameters, not captures, so they live in the coroutine's own frame
    // across its suspensions.
    auto run = [](state::ProviderContainer *c, QString id, bool *done) -> QCoro::Task<> {
        auto switching = switchBusiness(*c, id);
        *done = (co_await switching).ok();
    };
    auto toB = run(container.get(), "b", &first);
    drainEvents();
    clock->advance(kRestoreWaitMs);
    for (int i = 0; i < 10; ++i) drainEvents();
    ASSERT_TRUE(first);                             // bounded: B's restore still waits on the link
    EXPECT_EQ(FirebaseService::restoreCount(), 1);  // the restore's own count

    // C's own requests are answered at once, while those B made under the long delay are still
    // pending.
    tablet.link->setLatencyMs(0);
    EXPECT_TRUE(runTask(switchBusiness(*container, "c")));
    EXPECT_EQ(localItems(), QStringList{"City Roll"});

    clock->advance(240'000);  // B's restore wakes up under C
    // Moves in steps with events drained between, because a wait begun only after an earlier one
    // ends would be missed by a single jump.
    for (int i = 0; i < 20; ++i) {
        clock->advance(120'000);
        drainEvents();
    }
    EXPECT_EQ(localItems(), QStringList{"City Roll"});
    EXPECT_EQ(container->read(authProvider)->activeBusinessId, "c");
    // B's late restore has ended and returned its count, without touching C's boxes or session.
    EXPECT_EQ(FirebaseService::restoreCount(), 0);
}

}  // namespace
