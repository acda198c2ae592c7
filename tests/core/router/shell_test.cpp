/*
 * Drives a Navigator inside a main window over a fixture restaurant, and checks which page, shell
 * items and layout a session gets for an address. The fixture registers a plain label as the
 * screen of every shell item. open() signs the session in, builds the navigator, shows the window
 * and goes to the address. Tests then act through the navigator, the shell or mouse clicks, and
 * drain the event loop where widgets have to catch up. Registered screens live outside the
 * fixture's objects, so what a test adds has to be taken out again.
 */
#include "core/router/app_shell.h"
#include "core/router/navigation_item.h"
#include "core/router/navigator.h"
#include "core/router/not_found_page.h"
#include "core/router/route_table.h"
#include "core/router/screen_builders.h"
#include "core/router/shell_providers.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_button.h"
#include "core/widgets/route.h"
#include "support/test_support.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every shell address has a plain screen for these tests.
struct ShellScreens {
    ShellScreens() {
        // The builder runs after this loop has ended, so it holds the path itself and not a
        // reference to the loop variable.
        for (const ShellItem &item : shellItems())
            registerScreen(item.path, [p = item.path](const Location &) { return new QLabel(p); });
    }
    ~ShellScreens() {
        // A test may already have unregistered one of these paths, as happens with "/menu" below,
        // so unregistering an absent path has to stay harmless.
        for (const ShellItem &item : shellItems()) unregisterScreen(item.path);
    }
};

struct Shell : ::testing::Test {
    // Members are destroyed in reverse order: the window goes first and takes the navigator it
    // owns with it, then the screens are unregistered, and the restaurant whose container the
    // navigator uses goes last.
    FixtureRestaurant restaurant{"IN"};
    ShellScreens screens;
    QMainWindow window;
    Navigator *navigator = nullptr;

    // The session is signed in before the navigator exists, so the first go() is already judged
    // against it. A second call in one test installs a new central widget and the window disposes
    // of the old navigator, so a shell pointer taken before that call must not be used after it.
    void open(std::optional<AuthSession> who, const QString &address, int width = 1280, AppForm form = AppForm::desktop) {
        Navigator::setAnimationsEnabled(false);
        restaurant.signIn(std::move(who));
        navigator = new Navigator(restaurant.container(), form);
        window.setCentralWidget(navigator);
        window.resize(width, 800);
        window.show();
        navigator->go(address);
        testing_support::drainEvents();
    }
    // Null when the page on top lies outside the shell, as for floor staff; labels() dereferences
    // it, so a test that is unsure asserts on it first.
    AppShell *shell() const { return navigator->shell(); }
    QStringList labels() const {
        QStringList l;
        for (const ShellItem *item : shell()->items()) l << item->label;
        return l;
    }
};

TEST_F(Shell, OwnerSeesAllFiveAndTheItemOfThePathIsSelected) {
    open(restaurant.ownerSession(), "/reports");
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(labels(), (QStringList{"Dashboard", "Cashier", "Menu", "Reports", "Settings"}));
    // Indexes count from zero among the items this session sees: Dashboard 0, Cashier 1, Menu 2,
    // Reports 3.
    EXPECT_EQ(shell()->selectedIndex(), 3);
    EXPECT_TRUE(shell()->railShown());
    EXPECT_FALSE(shell()->barShown());
    auto *item = window.findChild<NavigationItem *>("shell.rail.reports");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isSelected());
}

TEST_F(Shell, CashierWithoutAListSeesTwoItemsAndIsSentToTheCashierFromReports) {
    open(restaurant.staffSession("cashier"), "/reports");
    EXPECT_EQ(navigator->location(), QStringLiteral("/cashier"));
    EXPECT_EQ(labels(), (QStringList{"Cashier", "Settings"}));
    // A manager with an empty list ends up like the cashier without one: the dashboard is not
    // among the two items, so the address falls back to the cashier.
    open(restaurant.staffSession("manager", QStringList{}), "/dashboard");
    EXPECT_EQ(navigator->location(), QStringLiteral("/cashier"));
    EXPECT_EQ(labels(), (QStringList{"Cashier", "Settings"}));
}

TEST_F(Shell, RailFromExactly768AndTheBarBelow) {
    open(restaurant.ownerSession(), "/menu", 768);
    EXPECT_TRUE(shell()->railShown());
    // The limit belongs to the rail: 768 shows it and 767 swaps it for the bar. The swap happens
    // on a live resize and must keep the selection, here Menu at index 2.
    window.resize(767, 800);
    testing_support::drainEvents();
    EXPECT_FALSE(shell()->railShown());
    EXPECT_TRUE(shell()->barShown());
    EXPECT_EQ(shell()->selectedIndex(), 2);
}

TEST_F(Shell, BillFullscreenHidesTheRailOnlyAtTheCashierAndChoosingClearsIt) {
    open(restaurant.ownerSession(), "/cashier");
    auto &flag = restaurant.container().notifier(billFullscreenProvider);
    flag.setState(true);
    // The new value is flushed through the container and the events drained, in that order, so the
    // shell has reacted before the rail is read.
    restaurant.container().flush();
    testing_support::drainEvents();
    EXPECT_FALSE(shell()->railShown());

    shell()->choose(1);  // Cashier keeps the flag
    testing_support::drainEvents();
    EXPECT_TRUE(restaurant.container().read(billFullscreenProvider));

    // The narrow bar stays while the flag is on; choosing another item clears it.
    window.resize(500, 800);
    testing_support::drainEvents();
    EXPECT_TRUE(shell()->barShown());
    // Clicking the bar's own item, and not calling choose(), also covers the link from the widget
    // to the shell.
    QTest::mouseClick(window.findChild<NavigationItem *>("shell.bar.menu"), Qt::LeftButton);
    testing_support::drainEvents();
    EXPECT_FALSE(restaurant.container().read(billFullscreenProvider));
    EXPECT_EQ(navigator->location(), QStringLiteral("/menu"));
    shell()->choose(9);  // outside the list: nothing
    EXPECT_EQ(navigator->location(), QStringLiteral("/menu"));
}

TEST_F(Shell, AStaffRoleOutsideTheLimitsSeesAllItems) {
    AuthSession outside = restaurant.staffSession("waiter");
    // Overwriting the role leaves the rest of a valid staff session in place, so the role alone
    // decides the outcome: no limit applies and the five items of an owner appear.
    outside.role = QStringLiteral("accountant");  // neither the counter's roles nor the floor's
    open(outside, "/dashboard");
    ASSERT_NE(shell(), nullptr);
    EXPECT_EQ(labels().size(), 5);
}

TEST_F(Shell, AFloorStaffSessionIsSentFromTheDashboardToItsHome) {
    open(restaurant.staffSession("waiter"), "/dashboard");
    // The floor's home is a page outside the shell, so there is no shell to return once the
    // redirect is done.
    EXPECT_EQ(shell(), nullptr);
    EXPECT_EQ(navigator->location(), "/waiter/tables");
}

TEST_F(Shell, MovingBetweenShellAddressesKeepsTheShellAndALongerPathSelectsByPrefix) {
    open(restaurant.ownerSession(), "/dashboard");
    AppShell *first = shell();
    navigator->go("/settings");
    // Comparing addresses proves that the shell was reused and not rebuilt with the same content.
    EXPECT_EQ(shell(), first);
    EXPECT_EQ(shell()->selectedIndex(), 4);
    EXPECT_EQ(AppShell::selectedIndexFor("/dashboard/today", first->items()), 0);
    // A path that matches no item also yields 0, so a result of 0 does not tell a match on the
    // dashboard from no match.
    EXPECT_EQ(AppShell::selectedIndexFor("/elsewhere", first->items()), 0);
    navigator->push("/reports");  // stacked in the shell's own pages
    EXPECT_EQ(shell()->depth(), 2);
    navigator->pop();
    EXPECT_EQ(shell()->depth(), 1);
}

TEST_F(Shell, ABuiltSettingsPageStacksOverTheHubInTheShell) {
    // This path is not a shell item, so the fixture's destructor does not take it out; the test
    // has to do that itself at the end.
    registerScreen("/settings/tax", [](const Location &) { return new QLabel("tax"); });
    open(restaurant.ownerSession(), "/settings");
    AppShell *hub = shell();
    navigator->push("/settings/tax");
    EXPECT_EQ(shell(), hub);
    EXPECT_EQ(shell()->depth(), 2);
    EXPECT_EQ(shell()->selectedIndex(), 4);
    navigator->pop();
    EXPECT_EQ(shell()->depth(), 1);
    // The page's own back control closes its route: the page goes, the hub stays on screen.
    navigator->push("/settings/tax");
    QWidget *page = nullptr;
    for (QLabel *label : window.findChildren<QLabel *>())
        if (label->text() == QLatin1String("tax")) page = label;
    // Route::of finds the route that holds the page, and closing it bypasses the navigator's
    // pop(). Two stacks are checked afterwards: the navigator still has its one page, the shell,
    // and the shell is back to the hub alone.
    ASSERT_NE(Route::of(page), nullptr);
    Route::of(page)->close();
    testing_support::drainEvents();
    EXPECT_EQ(navigator->depth(), 1);
    ASSERT_EQ(shell(), hub);
    EXPECT_EQ(shell()->depth(), 1);
    unregisterScreen("/settings/tax");
}

TEST_F(Shell, UnknownAddressesAndUnbuiltScreensShowTheNotFoundPageWhoseActionGoesToTheStart) {
    // The prefix is enough to select a shell item but not to make an address known: without a
    // screen registered for the full path, the not-found page appears.
    open(restaurant.ownerSession(), "/dashboard/no-such-page");
    EXPECT_NE(qobject_cast<NotFoundPage *>(navigator->top()->screen()), nullptr);
    unregisterScreen("/menu");
    navigator->go("/menu");
    EXPECT_NE(qobject_cast<NotFoundPage *>(navigator->top()->screen()), nullptr);
    QTest::mouseClick(window.findChild<AppButton *>("notFound.home"), Qt::LeftButton);
    testing_support::drainEvents();
    // "/" waits for the stored session, then opens the owner's home.
    EXPECT_EQ(navigator->location(), QStringLiteral("/dashboard"));
}

TEST_F(Shell, TheStartGoesToTheSignedOutHomeOfTheForm) {
    // Without a session the form picks the login page: desktop goes to "/windows-login", mobile to
    // "/login". With a session the role picks the home, so kitchen staff reach their orders from
    // the same "/".
    open(std::nullopt, "/");
    EXPECT_EQ(navigator->location(), QStringLiteral("/windows-login"));
    open(std::nullopt, "/", 393, AppForm::mobile);
    EXPECT_EQ(navigator->location(), QStringLiteral("/login"));
    open(restaurant.staffSession("kitchen"), "/");
    EXPECT_EQ(navigator->location(), QStringLiteral("/kitchen/orders"));
}

TEST_F(Shell, PushAndPopStackPagesAndGoReplacesThem) {
    open(restaurant.staffSession("waiter"), "/waiter/tables");
    navigator->push("/waiter/order?table=4&seat=2");
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(navigator->location(), QStringLiteral("/waiter/order?table=4&seat=2"));
    // Replacing swaps the top page, so the depth stays 2 and the next pop() uncovers the tables
    // page and not the order.
    navigator->pushReplacement("/waiter/order/success");
    EXPECT_EQ(navigator->depth(), 2);
    navigator->pop();
    EXPECT_EQ(navigator->location(), QStringLiteral("/waiter/tables"));
    navigator->pop();  // the last page stays
    EXPECT_EQ(navigator->depth(), 1);
    navigator->push("/kitchen/orders");
    // The stack holds two pages at this point, and go() drops both for one, hence the depth of 1.
    navigator->go("/delivery");
    EXPECT_EQ(navigator->depth(), 1);
}

}  // namespace
