// The newcomer's path against zerbano-cloud's own server on loopback: a phone signs a new owner
// in by phone code, goes through the onboarding with the sample menu and makes a pairing code; a
// desktop types it and opens on the same restaurant with that menu.
#include "features/auth/loopback_world.h"
#include "first_run_steps.h"

#include "core/database/database_service.h"
#include "core/router/navigator.h"
#include "features/auth/desktop_sign_in.h"
#include "features/auth/owner_landing.h"
#include "features/businesses/business_gateway.h"
#include "features/businesses/businesses_routes.h"
#include "features/businesses/pairing_code.h"
#include "support/router_window.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::runTask;

class FirstRunLoopback : public LoopbackWorld {
protected:
    ~FirstRunLoopback() override {
        router.reset();
        container.reset();
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("the test ended"));
    }
    // This device, with the router in a window over its state.
    void becomeThisDevice(Device &d) {
        router.reset();
        LoopbackWorld::becomeThisDevice(d);
        container->read(authProvider);
        const auto loaded = container->notifier(authProvider).loadedSignal();
        EXPECT_TRUE(waitUntil([&] { return loaded->isCompleted(); }));
        router = std::make_unique<testing_support::RouterWindow>(*container);
        navigator = &router->navigator();
    }
    std::unique_ptr<testing_support::RouterWindow> router;
    Navigator *navigator = nullptr;
};

TEST_F(FirstRunLoopback, APhoneSetsUpTheRestaurantAndADesktopPairsOntoIt) {
    runTask(DatabaseService::store().openUntypedBox(QStringLiteral("onboarding")));
    registerBusinessesScreens();
    Device phone = device("phone");
    becomeThisDevice(phone);
    const std::function<void()> settle = [] { waitUntil([] { return false; }, 100); };
    const QString route = first_run::signInNewOwner(*container, flows, settle);
    ASSERT_EQ(route, "/onboarding");
    const QString owner = phone.auth->currentUser()->uid;
    navigator->go(route);
    settle();
    first_run::walkOnboarding(&router->window(), settle);
    EXPECT_EQ(DatabaseService::menuItemsBox().count(), 8);
    EXPECT_EQ(navigator->location(), "/cashier");
    // The pushes reach the server.
    EXPECT_TRUE(waitUntil(
        [&] { return runTask(phone.db.collection("restaurants/" + owner + "/menu_items").get()).docs().size() == 8; }));

    const features::businesses::PairingCodeAnswer answer =
        runTask(features::businesses::requestPairingCode(features::businesses::deviceBusinessGateway(), ""));
    ASSERT_TRUE(answer.code.startsWith("WIN-")) << answer.message.toStdString();

    runTask(container->notifier(authProvider).logout());
    runTask(DatabaseService::clearAllData());
    Device desktop = device("desktop");
    becomeThisDevice(desktop);
    ASSERT_FALSE(container->read(authProvider));
    const SignInOutcome paired = runTask(desktop_sign_in::pair(*container, flows, answer.code, shown));
    EXPECT_EQ(paired.route.value_or(paired.message.value_or("")), "/dashboard");
    EXPECT_EQ(container->read(authProvider)->uid, owner);
    EXPECT_EQ(DatabaseService::settingsBox().get(DatabaseService::kSettingsKey)->restaurantName, "Velka Hotel");
    EXPECT_EQ(DatabaseService::menuItemsBox().count(), 8);
}

}  // namespace
