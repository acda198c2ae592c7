// One headless smoke test per screen of the area, on the fixture restaurant and its router.
#include "features/auth/auth_providers.h"
#include "features/auth/owner_landing.h"
#include "features/businesses/business_switcher_sheet.h"
#include "features/businesses/businesses_providers.h"
#include "features/businesses/businesses_routes.h"
#include "features/businesses/my_businesses_screen.h"
#include "features/businesses/object_names.h"
#include "features/businesses/onboarding_screen.h"
#include "features/businesses/permission_onboarding_screen.h"
#include "features/businesses/sample_menu.h"
#include "features/businesses/setup_checklist.h"
#include "features/menu/menu_providers.h"
#include "features/settings/settings_notifier.h"

#include "cloud/value/error.h"
#include "core/database/database_service.h"
#include "core/router/navigator.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/snack_bar.h"
#include "support/router_window.h"
#include "support/test_support.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace features::businesses;
using testing_support::drainEvents;
using testing_support::runTask;

// Shows each screen in a real router window over the fixture restaurant, with a gateway that
// scripts the list, the session step and the restore. Clearing is left to the device's own
// gateway, so a switch made here really empties the boxes. Flags such as listFails and holdSwitch
// are read when a function runs, and listReads and switchedTo record what the screens asked for.
class BusinessesScreens : public ::testing::Test {
protected:
    BusinessesScreens() {
        // The code entry's switcher, as the application wires it.
        restaurant.signIn(restaurant.ownerSession(), {owner_landing::businessSwitcherProvider.overrideWithValue(
                                                         owner_landing::SwitcherHook(&openBusinessSwitcherOverRoot))});
        // Open as the splash leaves it, so the screens' flag writes finish within a few turns.
        runTask(DatabaseService::store().openUntypedBox(QStringLiteral("onboarding")));
        // The routes are registered before the router window exists, so they are known by the
        // first go().
        registerBusinessesScreens();
        router = std::make_unique<testing_support::RouterWindow>(restaurant.container());
        // Navigator and snack bar host belong to the router window; these pointers are valid only
        // as long as it is.
        navigator = &router->navigator();
        snacks = &router->snacks();
        gateway = deviceBusinessGateway();
        gateway.getBusinesses = [this]() -> QCoro::Task<std::vector<BusinessEntry>> {
            // Counted before the scripted failure, so failed reads count as well.
            ++listReads;
            if (listFails) throw std::runtime_error("offline");
            // The order gives the rows their object names: business.0 is the root, the active one,
            // and business.1 is Airport with the id b1.
            co_return std::vector<BusinessEntry>{{"", "Spice Route", true}, {"b1", "Airport", false}};
        };
        gateway.setActiveBusiness = [this](state::ProviderContainer &c, QString id) -> QCoro::Task<> {
            switchedTo << id;
            auto storing = c.notifier(authProvider).setActiveBusiness(id);
            co_await storing;
        };
        gateway.restoreAllData = [this](RestoreOptions) -> QCoro::Task<utils::Result<>> {
            // Parks the switch in its restore, after the session has changed, so a test can look
            // at the busy state.
            if (holdSwitch) co_await switchGate.wait();
            co_return utils::Result<>();
        };
        gateway.beginRestoreGuard = [] {};
        gateway.endRestoreGuard = [] {};
        useGateway();
    }
    // The gate opens first, so a switch left waiting can move on. Then the window goes while the
    // container its screens use is still alive.
    ~BusinessesScreens() override {
        switchGate.release();
        router.reset();
    }
    // Tests call this again after replacing one of the gateway's functions.
    void useGateway() { restaurant.container().notifier(businessGatewayProvider).setState(gateway); }
    // Reports a missing widget but still returns null, since a fatal assertion cannot be used in a
    // function that returns a value. Callers that use the result directly rely on the widget being
    // there.
    template <typename T = QWidget>
    T *find(const QString &name) {
        T *found = router->window().findChild<T *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // The assertion leaves only this helper; the test that called it runs on.
    void click(QWidget *w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // The box writes and the coroutines after them take a few turns of the loop.
    static void settle() {
        for (int i = 0; i < 10; ++i) drainEvents();
    }
    // The name is that of the widget around the line edit. Real key events are sent, so the
    // field's own input rules run. They add to the text already there, so tests clear the field
    // first when they need an exact result.
    void type(const QString &name, const QString &text) {
        QLineEdit *edit = find<QWidget>(name)->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, text);
        drainEvents();
    }
    // Empty when no snack bar is showing, so a comparison with the expected text also checks that
    // one is up.
    QString snack() { return snacks->isShowing() ? snacks->bar()->textLabel()->text() : QString(); }
    // The providers keep lists of their own, so clearing the boxes is not enough: both are
    // reloaded.
    void emptyMenu() {
        runTask(DatabaseService::menuItemsBox().clear());
        runTask(DatabaseService::categoriesBox().clear());
        restaurant.container().notifier(features::menu::menuItemsProvider).reload();
        restaurant.container().notifier(features::menu::categoriesProvider).reload();
    }
    bool flag(const char *key) { return runTask(boxDeviceFlags().isSet(QString::fromLatin1(key))); }

    // AE and not IN, the fallback of countryToStore, so a stored AE must have come from the
    // session.
    FixtureRestaurant restaurant{QStringLiteral("AE")};
    std::unique_ptr<testing_support::RouterWindow> router;
    Navigator *navigator = nullptr;
    SnackBarHost *snacks = nullptr;
    BusinessGateway gateway;
    int listReads = 0;
    bool listFails = false;
    bool holdSwitch = false;
    testing_support::Gate switchGate;
    QStringList switchedTo;
};

// Walks all three pages: details, menu and start. The name is required to leave the first page,
// and the sample is offered on the second because the menu was emptied beforehand.
TEST_F(BusinessesScreens, OnboardingSavesTheDetailsLoadsTheSampleAndOpensTheCashier) {
    emptyMenu();
    navigator->go("/onboarding");
    drainEvents();
    auto *screen = router->window().findChild<OnboardingScreen *>();
    ASSERT_TRUE(screen);
    find<QLineEdit>("onboarding.name.input")->clear();
    drainEvents();
    EXPECT_FALSE(find<QPushButton>("onboarding.continue")->isEnabled());
    // Blanks alone do not count as a name.
    type("onboarding.name", "   ");
    EXPECT_FALSE(find<QPushButton>("onboarding.continue")->isEnabled());
    // Return in the address field must not get round the disabled button while the name is blank.
    QTest::keyClick(find<QLineEdit>("onboarding.address.input"), Qt::Key_Return);  // does nothing yet
    drainEvents();
    EXPECT_EQ(screen->page(), 0);

    find<QLineEdit>("onboarding.name.input")->clear();
    type("onboarding.name", "velka hotel");
    EXPECT_EQ(find<QLineEdit>("onboarding.name.input")->text(), "Velka Hotel");  // each word capitalised
    find<QLineEdit>("onboarding.address.input")->clear();
    type("onboarding.address", "main road");
    click(find<QPushButton>("onboarding.continue"));
    drainEvents();
    EXPECT_EQ(screen->page(), 1);
    // Read from the provider, so the details have reached the rest of the app before onboarding
    // ends.
    const auto settings = restaurant.container().read(settingsProvider);
    EXPECT_EQ(settings->restaurantName, "Velka Hotel");
    EXPECT_EQ(settings->address, "Main Road");
    EXPECT_EQ(settings->country, "AE");  // the session's
    EXPECT_EQ(find<QPushButton>("onboarding.menuNext")->text(), "I'll add my own");

    click(find<QPushButton>("onboarding.sample"));
    // Loading stores the categories and items one after another, which takes more turns than a
    // plain click.
    for (int i = 0; i < 10; ++i) drainEvents();
    EXPECT_FALSE(find<QPushButton>("onboarding.sample")->isVisible());
    QStringList texts;
    // The text is looked for among all labels in the box, as the label has no name to find it by.
    for (QLabel *label : find<QWidget>("onboarding.menuBox")->findChildren<QLabel *>()) texts << label->text();
    EXPECT_TRUE(texts.contains("8 items added across 3 categories.")) << texts.join('|').toStdString();
    EXPECT_EQ(DatabaseService::menuItemsBox().count(), 8);
    // The label follows the menu: with items in it the button no longer offers to add one's own.
    EXPECT_EQ(find<QPushButton>("onboarding.menuNext")->text(), "Continue");

    click(find<QPushButton>("onboarding.menuNext"));
    EXPECT_EQ(screen->page(), 2);
    click(find<QPushButton>("onboarding.start"));
    drainEvents();
    EXPECT_TRUE(flag(kOnboardingDone));
    EXPECT_EQ(navigator->location(), "/cashier");
}

TEST_F(BusinessesScreens, OnboardingSkipKeepsTheSettingsAndAMenuWithItemsOffersNoSample) {
    // Kept to prove that the name typed before skipping is thrown away.
    const QString before = restaurant.container().read(settingsProvider)->restaurantName;
    navigator->go("/onboarding");
    drainEvents();
    auto *screen = router->window().findChild<OnboardingScreen *>();
    screen->goTo(1);
    // The fixture's menu already has items, so the page shows the finished box in place of the
    // sample button.
    EXPECT_FALSE(find<QPushButton>("onboarding.sample")->isVisible());
    EXPECT_TRUE(find<QWidget>("onboarding.menuBox")->isVisible());
    screen->goTo(0);
    type("onboarding.name", " Changed");
    click(find<QPushButton>("onboarding.skip"));
    drainEvents();
    EXPECT_EQ(navigator->location(), "/cashier");
    // Read from the box and not the provider, so it shows what was really stored.
    EXPECT_EQ(DatabaseService::settingsBox().get(DatabaseService::kSettingsKey)->restaurantName, before);
    // Skipping counts as done too.
    EXPECT_TRUE(flag(kOnboardingDone));
}

// Needs no window: it calls loadSampleMenu directly on a menu that already has a Drinks category,
// and checks which category the sample's drinks end up in.
TEST(SampleMenu, GoesIntoTheEarliestCategoryOfEachName) {
    FixtureRestaurant restaurant{QStringLiteral("IN")};
    restaurant.signIn(restaurant.ownerSession());
    state::ProviderContainer &c = restaurant.container();
    runTask(DatabaseService::menuItemsBox().clear());
    runTask(DatabaseService::categoriesBox().clear());
    c.notifier(features::menu::menuItemsProvider).reload();
    c.notifier(features::menu::categoriesProvider).reload();
    runTask(c.notifier(features::menu::categoriesProvider).add("Drinks", "🥤"));
    const QString earlierDrinks = c.read(features::menu::categoriesProvider).front().id;

    runTask(loadSampleMenu(c));
    const auto &categories = c.read(features::menu::categoriesProvider);
    // The earlier Drinks and the sample's own three categories: 1 + 3 = 4. The name that exists
    // already does not stop the sample from adding its own.
    EXPECT_EQ(categories.size(), 4u);
    int inEarlier = 0;
    // Each comparison adds 1 or 0, so the sum is the number of items in the earlier Drinks.
    for (const MenuItem &item : c.read(features::menu::menuItemsProvider))
        inEarlier += item.categoryId == earlierDrinks;
    EXPECT_EQ(inEarlier, 3);  // Soft Drink, Lassi, Water Bottle
    EXPECT_EQ(c.read(features::menu::menuItemsProvider).size(), 8u);
}

TEST_F(BusinessesScreens, PermissionsStoreTheFlagEitherWayAndLeadOn) {
    int asked = 0;
    // Replaces the real permission request with a counter, so no system dialog is involved.
    restaurant.container().notifier(permissionRequestProvider).setState([&asked]() -> QCoro::Task<> {
        ++asked;
        co_return;
    });
    navigator->go("/permissions-onboarding");
    drainEvents();
    click(find<QPushButton>("permissions.skip"));
    drainEvents();
    // Skipping asks for nothing but still stores the flag.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(flag(kPermissionsAsked));
    EXPECT_EQ(navigator->location(), "/dashboard");  // the fixture's record has a name

    // Without a settings record there is no restaurant name, so the same page now leads to
    // onboarding and not to the dashboard.
    runTask(DatabaseService::settingsBox().clear());
    navigator->go("/permissions-onboarding");
    drainEvents();
    click(find<QPushButton>("permissions.allow"));
    drainEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(navigator->location(), "/onboarding");

    // A session gone by the time the page leads on: the sign-in.
    runTask(restaurant.container().notifier(authProvider).logout());
    // Built and presented by hand, so the page is on screen although there is no session.
    auto *page = new PermissionOnboardingScreen(*navigator);
    navigator->present("/permissions-onboarding", page);
    settle();
    click(page->findChild<QPushButton *>("permissions.skip"));
    EXPECT_EQ(navigator->location(), "/login");  // the mobile form's sign-in
}

// Goes through the page's actions on one screen: the active row, pairing with a code, pairing
// refused, and a switch that is held half way.
TEST_F(BusinessesScreens, MyRestaurantsSwitchesAndShowsThePairingCodeOrWhyNot) {
    navigator->go("/my-restaurants");
    drainEvents();
    auto *screen = router->window().findChild<MyBusinessesScreen *>();
    ASSERT_TRUE(screen);
    click(find<QWidget>("myBusinesses.business.0"));  // the active one: nothing
    EXPECT_TRUE(switchedTo.isEmpty());

    // Not the empty id, so the check below proves the function was called for the root business.
    QString askedFor = "unset";
    gateway.generatePairingCode = [&askedFor](QString id) -> QCoro::Task<QVariantMap> {
        askedFor = id;
        co_return QVariantMap{{"code", "WIN-7K2Q-M4XP"}};
    };
    useGateway();
    click(find<QWidget>("myBusinesses.pair"));
    drainEvents();
    EXPECT_EQ(askedFor, "");
    EXPECT_EQ(find<QLabel>("pairingCode.code")->text(), "WIN-7K2Q-M4XP");
    click(find<QPushButton>("pairingCode.copy"));
    EXPECT_EQ(QApplication::clipboard()->text(), "WIN-7K2Q-M4XP");
    EXPECT_EQ(snack(), "Code copied");
    EXPECT_TRUE(router->window().findChild<QWidget *>("pairingCode"));  // still open
    click(find<QPushButton>("pairingCode.done"));
    drainEvents();
    // No overlay is left over the page once the code has been closed.
    EXPECT_EQ(OverlayHost::of(&router->window())->depth(), 0);

    // Throws as a coroutine, the co_return being there only for that, so the error reaches the
    // screen through the awaited task.
    gateway.generatePairingCode = [](QString) -> QCoro::Task<QVariantMap> {
        throw cloud::Error(cloud::ErrorCode::PermissionDenied, "Only the owner can pair a desktop.");
        co_return QVariantMap{};
    };
    useGateway();
    // Otherwise the earlier "Code copied" could still be showing when the refusal is checked.
    snacks->clear();
    click(find<QWidget>("myBusinesses.pair"));
    EXPECT_EQ(snack(), "Only the owner can pair a desktop.");
    // A failed request must free the screen, or its buttons would stay blocked.
    EXPECT_FALSE(screen->isBusy());

    // Holds the switch in its restore, so that the busy text and the refused Escape can be seen
    // before it ends.
    holdSwitch = true;
    useGateway();
    click(find<QWidget>("myBusinesses.business.1"));
    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(find<QLabel>("myBusinesses.busy.status")->text(), "Switching to Airport…");
    QTest::keyClick(screen, Qt::Key_Escape);  // refused while busy
    EXPECT_EQ(navigator->location(), "/my-restaurants");
    switchGate.release();
    drainEvents();
    // Exactly one entry: neither the click on the active row nor Escape started a switch.
    EXPECT_EQ(switchedTo, QStringList{"b1"});
    EXPECT_EQ(restaurant.container().read(authProvider)->activeBusinessId, "b1");
}

TEST_F(BusinessesScreens, MyRestaurantsSaysWhenTheListOrTheCreationFails) {
    // Set before the page opens, because opening it reads the list.
    listFails = true;
    useGateway();
    navigator->go("/my-restaurants");
    drainEvents();
    EXPECT_EQ(find<QLabel>("myBusinesses.business.error")->text(), "Could not load restaurants.\nPull to retry.");

    listFails = false;
    // No id at all, the answer the screen has to explain to the user.
    gateway.createBusiness = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    useGateway();
    // Drops the failed list so that it is read again, now with success.
    restaurant.container().invalidate(businessesProvider);
    drainEvents();
    click(find<QWidget>("myBusinesses.add"));
    type("businessName.field", "marina");
    click(find<QPushButton>("businessName.create"));
    drainEvents();
    EXPECT_EQ(snack(), "Could not create business. Check your connection.");
    EXPECT_FALSE(router->window().findChild<MyBusinessesScreen *>()->isBusy());
}

// Tries each way out in turn: a click beside the sheet leaves it open, Escape is refused during a
// switch, and the end of the switch closes it.
TEST_F(BusinessesScreens, TheSwitcherClosesOnlyByItsCrossBackOrASwitch) {
    navigator->go("/dashboard");
    drainEvents();
    listFails = true;
    useGateway();
    bool closed = false;
    // Sets done only after the awaited show() returns, so closed tells whether the sheet has
    // really ended.
    auto open = [](QWidget *from, state::ProviderContainer *c, bool *done) -> QCoro::Task<> {
        auto showing = BusinessSwitcherSheet::show(from, *c);
        co_await showing;
        *done = true;
    };
    auto task = open(navigator, &restaurant.container(), &closed);
    drainEvents();
    EXPECT_EQ(find<QLabel>("switcher.business.error")->text(), "Could not load restaurants.");
    // Compared as a difference, so the test does not depend on how many reads opening the sheet
    // took.
    const int reads = listReads;
    listFails = false;
    useGateway();
    click(find<QPushButton>("switcher.retry"));
    drainEvents();
    EXPECT_EQ(listReads, reads + 1);

    QTest::mouseClick(router->window().centralWidget(), Qt::LeftButton, {}, QPoint(20, 20));  // the scrim
    drainEvents();
    EXPECT_FALSE(closed);

    holdSwitch = true;
    useGateway();
    auto *sheet = router->window().findChild<BusinessSwitcherSheet *>();
    click(find<QWidget>("switcher.business.1"));
    EXPECT_TRUE(sheet->isBusy());
    // During a switch the cross is shut off as well, so the sheet stays until the new business is
    // in place.
    EXPECT_FALSE(find<QPushButton>("switcher.close")->isEnabled());
    QTest::keyClick(sheet, Qt::Key_Escape);
    drainEvents();
    EXPECT_FALSE(closed);
    // Lets the restore end; the turns after it finish the switch and then the coroutine waiting on
    // the sheet.
    switchGate.release();
    drainEvents();
    drainEvents();
    EXPECT_TRUE(closed);
    EXPECT_EQ(switchedTo, QStringList{"b1"});
}

// Goes through the hook overridden in the constructor and not through the sheet's own show(), so
// the wiring is tested too.
TEST_F(BusinessesScreens, TheCodeEntrysHookOpensTheSwitcherOverTheDashboard) {
    navigator->go("/dashboard");
    settle();
    EXPECT_TRUE(owner_landing::openBusinessSwitcher(restaurant.container()));
    settle();
    ASSERT_TRUE(router->window().findChild<BusinessSwitcherSheet *>());
    // A second row proves that the list has loaded inside the sheet, not just that the sheet
    // exists.
    EXPECT_TRUE(find<QWidget>("switcher.business.1"));
    EXPECT_EQ(OverlayHost::of(&router->window())->depth(), 1);
    click(find<QPushButton>("switcher.close"));
    // With no switch running, the cross closes the sheet at once.
    EXPECT_EQ(OverlayHost::of(&router->window())->depth(), 0);
}

TEST_F(BusinessesScreens, TheChecklistCountsItsStepsAndStaysDismissed) {
    auto *checklist = new SetupChecklist(restaurant.container(), navigator);
    router->window().setCentralWidget(checklist);
    // The window's former central widget goes when the checklist takes its place, so neither this
    // pointer nor the root navigator may keep pointing at it.
    navigator = nullptr;
    setRootNavigator(nullptr);
    drainEvents();
    // The fixture has a name, a menu and bills, but no printer.
    EXPECT_EQ(find<QLabel>("checklist.count")->text(), "4/5");
    click(find<QPushButton>("checklist.dismiss"));
    drainEvents();
    EXPECT_FALSE(checklist->isVisible());
    // The stored flag is what keeps the card away; hiding the widget alone would last only as long
    // as the widget.
    EXPECT_TRUE(flag(kChecklistDismissed));
}

}  // namespace
