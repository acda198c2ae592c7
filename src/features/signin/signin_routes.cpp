/*
 * Ties four addresses to builders that create a new screen per call. Each builder looks the
 * navigator up when it is called, not at registration, so registering may come before a navigator
 * exists. Without one the builder returns null instead of binding a reference to nothing.
 */
#include "features/signin/signin_routes.h"

#include "features/signin/login_screen.h"
#include "features/signin/otp_screen.h"
#include "features/signin/splash_screen.h"
#include "features/signin/windows_login_screen.h"

#include "core/router/navigator.h"
#include "core/router/screen_builders.h"

void registerSignInScreens() {
    using namespace features::signin;
    registerScreen(QStringLiteral("/"), [](const Location &) -> QWidget * {
        Navigator *navigator = rootNavigator();
        return navigator ? new SplashScreen(*navigator) : nullptr;
    });
    registerScreen(QStringLiteral("/windows-login"), [](const Location &) -> QWidget * {
        Navigator *navigator = rootNavigator();
        return navigator ? new WindowsLoginScreen(*navigator) : nullptr;
    });
    registerScreen(QStringLiteral("/login"), [](const Location &) -> QWidget * {
        Navigator *navigator = rootNavigator();
        return navigator ? new LoginScreen(*navigator) : nullptr;
    });
    // The one builder here that reads its location, since the phone number travels in the address.
    registerScreen(QStringLiteral("/otp"), [](const Location &location) -> QWidget * {
        Navigator *navigator = rootNavigator();
        return navigator ? new OtpScreen(*navigator, otpPhone(location)) : nullptr;
    });
}
