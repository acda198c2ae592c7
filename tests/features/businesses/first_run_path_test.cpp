// A newcomer's path end to end on the embedded cloud: a phone signs a new owner in by phone
// code, goes through the onboarding with the sample menu and makes a pairing code; a desktop
// with empty boxes types the code and opens on the same restaurant with that menu.
#include "features/auth/sign_in_world.h"
#include "first_run_steps.h"

#include "features/auth/auth_client_account.h"
#include "features/auth/auth_providers.h"
#include "features/auth/desktop_sign_in.h"
#include "features/auth/owner_landing.h"
#include "features/auth/route_session_overrides.h"
#include "features/businesses/businesses_routes.h"
#include "features/businesses/my_businesses_screen.h"
#include "features/businesses/onboarding_screen.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"
#include "support/router_window.h"
#include "support/signed_in_gateway.h"

#include "core/database/database_service.h"
#include "core/firebase/services/client_services.h"
#include "core/router/navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::drainEvents;
using testing_support::runTask;

class FirstRunPath : public SignInWorld {
protected:
    testing_support::BoxDevice boxDevice;  // the gateway reads the device's own session box

    FirstRunPath() {
        useDevice(tablet);
        runTask(DatabaseService::store().openUntypedBox(QStringLiteral("onboarding")));
        registerBusinessesScreens();
    }
    ~FirstRunPath() override {
        router.reset();
        container.reset();
        cloud::Firestore::setInstance(cloud::Firestore::notStarted("the test ended"));
    }
    // The device the gateway, the cloud client and a fresh state container speak for.
    void useDevice(device_testing::Device &d) {
        router.reset();
        container.reset();
        auto auth = d.auth;
        gateway = testing_support::signedInGateway(d.db, auth);
        FirebaseService::setStore(gateway.get());
        cloud::Firestore::setInstance(d.db);
        firebase::connectCloudServices(d.functions, d.auth, d.files);
        std::vector<state::Override> overrides = routeSessionOverrides();
        overrides.push_back(cloudAuthProvider.overrideWith([auth](state::Ref &) { return auth; }));
        overrides.push_back(cloudFunctionsProvider.overrideWith([fn = d.functions](state::Ref &) { return fn; }));
        container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        flows = container->read(signInServicesProvider);
        container->read(authProvider);
        const auto loaded = container->notifier(authProvider).loadedSignal();
        for (int i = 0; i < 50 && !loaded->isCompleted(); ++i) drainEvents();
        router = std::make_unique<testing_support::RouterWindow>(*container);
        navigator = &router->navigator();
    }
    static void settle() {
        for (int i = 0; i < 20; ++i) drainEvents();
    }
    template <typename T = QWidget>
    T *find(const char *name) {
        T *found = router->window().findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    void click(const char *name) {
        QWidget *w = find(name);
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }

    std::function<bool()> shown = [] { return true; };
    std::unique_ptr<state::ProviderContainer> container;
    std::shared_ptr<SignInServices> flows;
    std::unique_ptr<testing_support::RouterWindow> router;
    Navigator *navigator = nullptr;
};

TEST_F(FirstRunPath, APhoneSetsUpTheRestaurantAndADesktopPairsOntoIt) {
    // The phone: the owner's code and name, then the onboarding with the sample menu.
    const QString route = first_run::signInNewOwner(*container, flows, settle);
    ASSERT_EQ(route, "/onboarding");
    const QString uid = tablet.auth->currentUser()->uid;
    navigator->go(route);
    settle();
    ASSERT_TRUE(router->window().findChild<features::businesses::OnboardingScreen *>());
    first_run::walkOnboarding(&router->window(), settle);
    EXPECT_EQ(DatabaseService::menuItemsBox().count(), 8);
    EXPECT_EQ(DatabaseService::categoriesBox().count(), 3);
    EXPECT_EQ(navigator->location(), "/cashier");
    EXPECT_EQ(stored("restaurants/" + uid).value_or(QVariantMap()).value("restaurantName").toString(), "Velka Hotel");
    for (const MenuItem &item : container->read(features::menu::menuItemsProvider))
        EXPECT_TRUE(stored("restaurants/" + uid + "/menu_items/" + item.id)) << item.name.toStdString();

    // My Restaurants: the pairing code.
    navigator->push("/my-restaurants");
    settle();
    click("myBusinesses.pair");
    QLabel *codeLabel = find<QLabel>("pairingCode.code");
    ASSERT_TRUE(codeLabel);
    const QString code = codeLabel->text();
    ASSERT_TRUE(code.startsWith("WIN-")) << code.toStdString();

    // The desktop: a device of its own with an empty store (this process's boxes and session
    // box stand for it once the phone's are emptied).
    runTask(container->notifier(authProvider).logout());
    runTask(DatabaseService::clearAllData());
    ASSERT_EQ(DatabaseService::menuItemsBox().count(), 0);
    auto desk = device("desk");
    useDevice(desk);
    ASSERT_FALSE(container->read(authProvider));
    const SignInOutcome outcome = runTask(desktop_sign_in::pair(*container, flows, code, shown));
    settle();
    EXPECT_EQ(outcome.route.value_or(outcome.message.value_or("")), "/dashboard");
    ASSERT_TRUE(container->read(authProvider));
    EXPECT_EQ(container->read(authProvider)->uid, uid);
    EXPECT_EQ(DatabaseService::settingsBox().get(DatabaseService::kSettingsKey)->restaurantName, "Velka Hotel");
    EXPECT_EQ(DatabaseService::menuItemsBox().count(), 8);
    QStringList names;
    for (const auto &item : DatabaseService::menuItemsBox().values()) names << item->name;
    EXPECT_TRUE(names.contains("Chicken Biryani"));
    EXPECT_TRUE(names.contains("Water Bottle"));
}

}  // namespace
