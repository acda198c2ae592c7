/*
 * Checks where the app may go: which screens a session allows, where a request for an address ends
 * up, and how addresses turn into parameters and routes. resolveRedirects takes the address, the
 * session and the app form, and applies the rules again to each new target; allowedRoutesFor and
 * homeFor are also tested by themselves. The later tests cover reading and writing query
 * parameters, the route table and the choice between desktop and mobile.
 */
#include "core/router/redirect.h"
#include "core/router/app_form.h"
#include "core/router/location.h"
#include "core/router/route_table.h"

#include <gtest/gtest.h>

namespace {

// A missing list and an empty one mean different things for a manager, so the default is no list
// rather than an empty one.
AuthSession session(const QString &role, std::optional<QStringList> allowed = std::nullopt) {
    AuthSession s;
    s.role = role;
    s.allowedScreens = std::move(allowed);
    return s;
}

// No set at all means no restriction. A cashier is limited to the two base screens even without a
// list, a manager only once a list is present, and a waiter not even by an empty one. The name
// kitchen in a manager's list adds no route.
TEST(AllowedRoutes, FollowTheRoleAndItsList) {
    using Set = QSet<QString>;
    const Set base{"/cashier", "/settings"};
    struct Case {
        std::optional<AuthSession> session;
        AllowedRoutes expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {session("admin"), std::nullopt},
        {session("waiter", QStringList{}), std::nullopt},
        {session("manager"), std::nullopt},
        {session("cashier"), base},
        {session("cashier", QStringList{}), base},
        {session("manager", QStringList{}), base},
        {session("manager", QStringList{"dashboard", "menu", "reports", "kitchen"}),
         Set{"/cashier", "/settings", "/dashboard", "/menu", "/reports"}},
        {session("cashier", QStringList{"reports"}), Set{"/cashier", "/settings", "/reports"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(allowedRoutesFor(c.session), c.expected)
            << (c.session ? c.session->role.toStdString() : std::string("none"));
    }
}

// Each form has its own sign-in page, and the other form's page leads to it: /login ends at
// /windows-login here, the reverse on mobile.
TEST(Redirect, DesktopSignedOutKeepsOnlyTheStartAndTheDesktopSignIn) {
    const std::pair<QString, QString> cases[] = {
        {"/", "/"},
        {"/windows-login", "/windows-login"},
        {"/login", "/windows-login"},
        {"/otp", "/windows-login"},
        {"/cashier", "/windows-login"},
        {"/waiter/tables", "/windows-login"},
        {"/nowhere", "/windows-login"},
    };
    for (const auto &[from, to] : cases)
        EXPECT_EQ(resolveRedirects(from, std::nullopt, AppForm::desktop), to) << from.toStdString();
}

TEST(Redirect, MobileSignedOutKeepsTheStartTheSignInAndTheCode) {
    const std::pair<QString, QString> cases[] = {
        {"/", "/"},
        {"/login", "/login"},
        {"/otp", "/otp"},
        {"/windows-login", "/login"},
        {"/dashboard", "/login"},
        {"/kitchen/orders", "/login"},
    };
    for (const auto &[from, to] : cases)
        EXPECT_EQ(resolveRedirects(from, std::nullopt, AppForm::mobile), to) << from.toStdString();
}

// An address can move twice: a manager whose list holds just menu goes from /windows-login to
// /dashboard, which is not allowed, and so on to /cashier. Addresses outside the restricted
// screens, such as /waiter/order or /delivery, stay open even to a cashier; /reports and /menu do
// not.
TEST(Redirect, SignedInFollowsTheRulesAndRunsAgainOnEachTarget) {
    struct Case {
        AuthSession who;
        QString from;
        QString to;
    };
    const Case cases[] = {
        {session("admin"), "/windows-login", "/dashboard"},
        {session("admin"), "/login", "/dashboard"},
        {session("waiter"), "/otp", "/otp"},
        {session("waiter"), "/login", "/login"},  // the staff sign-in after LOGOUT
        {session("kitchen"), "/login", "/login"},
        {session("waiter"), "/dashboard", "/waiter/tables"},
        {session("kitchen"), "/dashboard", "/kitchen/orders"},
        {session("delivery"), "/dashboard", "/delivery"},
        {session("cashier"), "/login", "/cashier"},  // dashboard not allowed: on to the cashier
        {session("manager", QStringList{"menu"}), "/windows-login", "/cashier"},
        {session("manager"), "/login", "/dashboard"},
        {session("cashier"), "/", "/"},
        {session("cashier"), "/permissions-onboarding", "/permissions-onboarding"},
        {session("cashier"), "/waiter/order", "/waiter/order"},
        {session("cashier"), "/kitchen/orders", "/kitchen/orders"},
        {session("cashier"), "/delivery", "/delivery"},
        {session("cashier"), "/onboarding", "/onboarding"},
        {session("cashier"), "/reports", "/cashier"},
        {session("cashier"), "/menu", "/cashier"},
        {session("cashier"), "/settings", "/settings"},
        {session("cashier", QStringList{"reports"}), "/reports", "/reports"},
        {session("cashier", QStringList{"dashboard"}), "/dashboard/extra", "/dashboard/extra"},  // a prefix test
        {session("manager", QStringList{}), "/menu", "/cashier"},
        {session("kitchen"), "/reports", "/reports"},
    };
    for (const AppForm form : {AppForm::desktop, AppForm::mobile})
        for (const Case &c : cases)
            EXPECT_EQ(resolveRedirects(c.from, c.who, form), c.to)
                << c.who.role.toStdString() << " " << c.from.toStdString();
}

// An unknown role goes to the dashboard, and without a session home is the sign-in page of the
// form.
TEST(Redirect, HomesOfTheRoles) {
    const std::pair<QString, QString> cases[] = {
        {"kitchen", "/kitchen/orders"}, {"waiter", "/waiter/tables"}, {"delivery", "/delivery"},
        {"cashier", "/cashier"},        {"admin", "/dashboard"},      {"manager", "/dashboard"},
        {"other", "/dashboard"},
    };
    for (const auto &[role, home] : cases) EXPECT_EQ(homeFor(session(role), AppForm::desktop), home);
    EXPECT_EQ(homeFor(std::nullopt, AppForm::desktop), QStringLiteral("/windows-login"));
    EXPECT_EQ(homeFor(std::nullopt, AppForm::mobile), QStringLiteral("/login"));
}

TEST(Location, ParametersTakeTheirDefaults) {
    // A value that isn't a whole number, such as abc, 2.5 or nothing, counts as missing and gives
    // 1.
    EXPECT_EQ(orderParams(Location::parse("/waiter/order?table=abc")), (OrderParams{1, 1}));
    EXPECT_EQ(orderParams(Location::parse("/waiter/order?table=7&seat=3")), (OrderParams{7, 3}));
    EXPECT_EQ(orderParams(Location::parse("/waiter/order?table=2.5&seat=")), (OrderParams{1, 1}));
    const OrderSuccessParams none = orderSuccessParams(Location::parse("/waiter/order/success"));
    EXPECT_EQ(none, (OrderSuccessParams{1, 1, "0000", 0, 0}));
    const OrderSuccessParams full =
        orderSuccessParams(Location::parse("/waiter/order/success?table=4&seat=2&id=A%2F9&count=x&total=249.5"));
    EXPECT_EQ(full, (OrderSuccessParams{4, 2, "A/9", 0, 249.5}));
    EXPECT_EQ(orderSuccessParams(Location::parse("/x?total=abc")).total, 0);
    // The written address reads back whole: a total with fils keeps them, an id its slash.
    for (const OrderSuccessParams &sent : {OrderSuccessParams{2, 1, "W/7", 3, 576.5}, OrderSuccessParams{1, 1, "A", 1, 577},
                                           OrderSuccessParams{9, 4, "B", 2, 1234567.25}})
        EXPECT_EQ(orderSuccessParams(Location::parse(orderSuccessAddress(sent))), sent) << orderSuccessAddress(sent).toStdString();
    // The plus is written as %2B, since a bare plus in a query is often read as a space.
    EXPECT_EQ(otpPhone(Location::parse("/otp?phone=%2B919845012345")), QStringLiteral("+919845012345"));
    EXPECT_EQ(otpPhone(Location::parse("/otp")), QString());
    EXPECT_EQ(Location::parse("/otp?phone=98").path, QStringLiteral("/otp"));
}

TEST(RouteTable, HoldsEveryAddressOnceAndTheShellsFive) {
    int shellAddresses = 0;
    int settingsPages = 0;
    int backOfficePages = 0;
    for (const RouteDef &r : routeTable()) {
        // Comparing addresses shows two things: a path that stood in the table twice would find
        // one entry and fail for the other, and routeTable() refers to stored entries rather than
        // a fresh copy.
        EXPECT_EQ(findRoute(r.path), &r);
        // The settings pages open on top of the hub inside the shell, the back-office pages on
        // top of the dashboard; the shell's own five fade.
        if (r.path.startsWith(QLatin1String("/settings/"))) {
            EXPECT_TRUE(r.inShell) << r.path.toStdString();
            ++settingsPages;
        } else if (r.inShell && r.transition == RouteDef::Transition::platform) {
            ++backOfficePages;
        } else if (r.inShell) {
            EXPECT_EQ(r.transition, RouteDef::Transition::fade);
            ++shellAddresses;
        }
    }
    // The 17 are the shell's five fading pages and twelve outside the shell, so a new page there
    // changes this number. Settings pages are counted as found, while the back-office pages must
    // be nine.
    EXPECT_EQ(routeTable().size(), 17u + settingsPages + backOfficePages);
    EXPECT_EQ(backOfficePages, 9);
    EXPECT_EQ(shellAddresses, 5);
    EXPECT_GT(settingsPages, 0);
    // findRoute matches whole paths, whereas the screen check for the cashier above accepts
    // /dashboard/extra by its prefix.
    EXPECT_EQ(findRoute("/dashboard/extra"), nullptr);
    EXPECT_EQ(findRoute("/kitchen/orders")->transition, RouteDef::Transition::none);
}

// The command line beats the environment, and desktop is the fallback. A --form with no value
// after it leaves that fallback in place.
TEST(AppForm, ArgumentsThenTheEnvironment) {
    EXPECT_EQ(appFormFrom({"zerbano-pos"}, ""), AppForm::desktop);
    EXPECT_EQ(appFormFrom({"zerbano-pos", "--form", "mobile"}, ""), AppForm::mobile);
    EXPECT_EQ(appFormFrom({"zerbano-pos", "--form=mobile"}, ""), AppForm::mobile);
    EXPECT_EQ(appFormFrom({"zerbano-pos"}, "mobile"), AppForm::mobile);
    EXPECT_EQ(appFormFrom({"zerbano-pos", "--form", "desktop"}, "mobile"), AppForm::desktop);
    EXPECT_EQ(appFormFrom({"zerbano-pos", "--form"}, ""), AppForm::desktop);
}

}  // namespace
