/*
 * Connects the businesses screens to the router and opens the switcher from outside any screen.
 * Each builder looks up the root navigator when its page is asked for, so registration itself
 * needs none.
 */
#include "features/businesses/businesses_routes.h"

#include "features/businesses/business_switch.h"
#include "features/businesses/business_switcher_sheet.h"
#include "features/businesses/my_businesses_screen.h"
#include "features/businesses/onboarding_screen.h"
#include "features/businesses/permission_onboarding_screen.h"

#include "core/router/navigator.h"
#include "core/router/screen_builders.h"
#include "core/utils/async.h"

void registerBusinessesScreens() {
    using namespace features::businesses;
    registerScreen(QStringLiteral("/permissions-onboarding"), [](const Location &) -> QWidget * {
        Navigator *navigator = rootNavigator();
        // Without a navigator the builder gives no page, since the screen takes it by reference.
        return navigator ? new PermissionOnboardingScreen(*navigator) : nullptr;
    });
    registerScreen(QStringLiteral("/onboarding"), [](const Location &) -> QWidget * {
        Navigator *navigator = rootNavigator();
        return navigator ? new OnboardingScreen(*navigator) : nullptr;
    });
    registerScreen(QStringLiteral("/my-restaurants"), [](const Location &) -> QWidget * {
        Navigator *navigator = rootNavigator();
        return navigator ? new MyBusinessesScreen(*navigator) : nullptr;
    });
}

void openBusinessSwitcherOverRoot() {
    Navigator *navigator = rootNavigator();
    if (!navigator) return;
    // The navigator is both the widget the sheet opens over and the source of the container.
    // Nobody waits for the sheet to close, so its task runs detached.
    async::fireAndForget(features::businesses::BusinessSwitcherSheet::show(navigator, navigator->container()),
                         QStringLiteral("Businesses"));
}
