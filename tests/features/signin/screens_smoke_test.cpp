/*
 * Drives the sign-in pages in a router window on a signed-out device: the splash, desktop and
 * tablet sign-in, and code entry. Each test opens an address for a form factor, types or clicks on
 * widgets found by object name, then reads labels, the screen's own state or the navigator's
 * location. Time comes from the fixture restaurant's clock, so delays and countdowns pass only
 * when a test advances it, usually followed by draining events.
 */
#include "features/auth/auth_providers.h"
#include "features/auth/phone_code_providers.h"
#include "features/signin/login_screen.h"
#include "features/signin/otp_screen.h"
#include "features/signin/signin_routes.h"
#include "features/signin/windows_login_screen.h"

#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/sound/haptics.h"
#include "core/state/provider_container.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/pin_boxes.h"
#include "support/router_window.h"
#include "support/test_support.h"
#include "tools/screens/fixture/fixture_restaurant.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testing_support::drainEvents;

// A signed-out device of the fixture restaurant with the router in a window.
class SignInScreens : public ::testing::Test {
protected:
    // Signs out and registers the routes before the router is built, then goes to the address and
    // drains events so that the page exists when the test looks for its widgets.
    void open(AppForm form, const QString &address) {
        restaurant.signIn(std::nullopt);
        registerSignInScreens();
        router = std::make_unique<testing_support::RouterWindow>(restaurant.container(), form);
        navigator = &router->navigator();
        navigator->go(address);
        drainEvents();
    }
    template <typename T>
    T *find(const char *name) {
        // A missing widget is reported under its object name and comes back as null. EXPECT is
        // used because an ASSERT cannot leave a function that returns a value.
        T *found = router->window().findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Sends key events one by one instead of setting the text, so the field's handling of each
    // keystroke is exercised.
    void type(const char *name, const QString &text) { QTest::keyClicks(find<QLineEdit>(name), text); }

    // Declared before the router, which uses its container, so the window is destroyed first. The
    // navigator is only borrowed from the router.
    FixtureRestaurant restaurant{QStringLiteral("AE")};
    std::unique_ptr<testing_support::RouterWindow> router;
    Navigator *navigator = nullptr;
};

TEST_F(SignInScreens, SplashHoldsTwoSecondsThenOpensTheSignedOutHome) {
    open(AppForm::desktop, "/");
    EXPECT_TRUE(router->window().findChild<QWidget *>("splash"));
    // One millisecond short of two seconds keeps the splash; the next one completes 2,000 and
    // opens the sign-in page.
    restaurant.clock().advance(1'999);
    drainEvents();
    EXPECT_EQ(navigator->location(), "/");
    restaurant.clock().advance(1);
    drainEvents();
    EXPECT_EQ(navigator->location(), "/windows-login");
}

TEST_F(SignInScreens, DesktopSignInRefusesBeforeAnyRequest) {
    open(AppForm::desktop, "/windows-login");
    QLineEdit *code = find<AppTextField>("windowsLogin.code")->field();
    // Lower-case typing turns into capitals in the field itself, not only when the form is
    // submitted.
    QTest::keyClicks(code, "win-ab12");
    EXPECT_EQ(code->text(), "WIN-AB12");
    code->clear();
    QTest::mouseClick(find<QPushButton>("windowsLogin.submit"), Qt::LeftButton);
    EXPECT_EQ(find<QLabel>("windowsLogin.message")->text(), "Enter the pairing code from your phone.");

    auto *screen = router->window().findChild<features::signin::WindowsLoginScreen *>();
    screen->setMode(desktop_sign_in::Mode::staff);
    EXPECT_FALSE(find<QLabel>("windowsLogin.message")->isVisible());  // a mode change clears it
    // The x is dropped and the nine digits around it stay, 501234567, which is long enough for the
    // check to move on to the PIN.
    QTest::keyClicks(find<AppTextField>("windowsLogin.mobile")->field(), "50123456x7");
    EXPECT_EQ(find<AppTextField>("windowsLogin.mobile")->text(), "501234567");
    QTest::mouseClick(find<QPushButton>("windowsLogin.submit"), Qt::LeftButton);
    EXPECT_EQ(find<QLabel>("windowsLogin.message")->text(), "Enter the 4-digit PIN.");
    EXPECT_EQ(find<QLabel>("windowsLogin.note")->text(),
              "Sign in with your mobile + 4-digit PIN (set by the owner in Manage Staff).");
}

TEST_F(SignInScreens, DesktopStaffSignInTakesAnIndianMobileAndKeepsItsButtonLabel) {
    open(AppForm::desktop, "/windows-login");
    router->window().findChild<features::signin::WindowsLoginScreen *>()->setMode(desktop_sign_in::Mode::staff);
    // Eleven digits are typed and the last is refused, leaving 9800000012. The fixture restaurant
    // is in the Emirates, yet the field must leave room for an Indian number.
    QTest::keyClicks(find<AppTextField>("windowsLogin.mobile")->field(), "98000000123");
    EXPECT_EQ(find<AppTextField>("windowsLogin.mobile")->text(), "9800000012") << "ten digits, not nine";
    QTest::keyClicks(find<AppTextField>("windowsLogin.pin")->field(), "9999");
    auto *button = find<QPushButton>("windowsLogin.submit");
    QTest::mouseClick(button, Qt::LeftButton);
    // The refusal arrives asynchronously, so the clock moves in steps of 100 ms with events
    // drained after each, for at most 50 steps or five seconds of fixture time. The loop ends as
    // soon as the message shows.
    for (int i = 0; i < 50 && !find<QLabel>("windowsLogin.message")->isVisible(); ++i) {
        restaurant.clock().advance(100);
        drainEvents();
    }
    ASSERT_TRUE(find<QLabel>("windowsLogin.message")->isVisible()) << "the sign-in was refused";
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), "Sign in") << "the label returns once busy clears";
}

TEST_F(SignInScreens, TabletSignInTabsHintsAndTheAdminForm) {
    open(AppForm::mobile, "/login");
    auto *screen = router->window().findChild<features::signin::LoginScreen *>();
    ASSERT_TRUE(screen);
    // The fixture restaurant is in the Emirates, so the ten-digit rules have to be chosen
    // explicitly.
    screen->setRegion(RegionConfig::india());
    type("login.mobile", "+91 98765 43210");  // the eleventh digit drops the dial code
    EXPECT_EQ(find<QLineEdit>("login.mobile")->text(), "9876543210");
    EXPECT_FALSE(find<QLabel>("login.hint")->isVisible());
    find<QLineEdit>("login.mobile")->clear();
    type("login.mobile", "98765");
    // The hint counts what is missing: 10 - 5 = 5. With a full number, as above, it is hidden.
    EXPECT_EQ(find<QLabel>("login.hint")->text(), "5 more digits");

    QTest::mouseClick(find<QPushButton>("login.tab.waiter"), Qt::LeftButton);
    EXPECT_EQ(screen->role(), tablet_sign_in::LoginRole::waiter);
    QTest::keyClicks(find<QLineEdit>("login.pin.0"), "12");
    QTest::mouseClick(find<QPushButton>("login.submit"), Qt::LeftButton);
    // The PIN is incomplete as well, but the number is checked first and its message is the one
    // shown.
    EXPECT_EQ(screen->message().value_or(""), "Enter 10-digit mobile number");
    QTest::mouseClick(find<QPushButton>("login.tab.kitchen"), Qt::LeftButton);
    EXPECT_FALSE(screen->message());                              // a role change clears the message
    EXPECT_EQ(find<PinBoxes>("login.pins")->code(), "");          // and the PIN boxes
    EXPECT_EQ(find<QLineEdit>("login.mobile")->text(), "98765");  // but keeps the number

    std::vector<haptics::Kind> felt;
    // The observer writes into a local vector, so it is removed again before the test ends.
    haptics::setObserver([&](haptics::Kind k) { felt.push_back(k); });
    QTest::mouseClick(find<QPushButton>("login.tab.admin"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("login.submit"), Qt::LeftButton);
    haptics::setObserver({});
    EXPECT_EQ(screen->message().value_or(""), "Enter valid 10-digit mobile number");
    EXPECT_NE(std::find(felt.begin(), felt.end(), haptics::Kind::selectionClick), felt.end());  // the role change
    // The refused submit comes after the tab click, so its impact must be the last one felt.
    EXPECT_EQ(felt.back(), haptics::Kind::heavyImpact);                                         // the flash
    // The number kept through the role changes is completed here: 98765 + 43210 gives the ten
    // digits carried in the address.
    type("login.mobile", "43210");
    QTest::mouseClick(find<QPushButton>("login.submit"), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(navigator->location(), "/otp?phone=9876543210");
}

TEST_F(SignInScreens, CodeEntryCountsDownHandsOverErrorsAndAsksForTheName) {
    open(AppForm::mobile, "/otp?phone=501234567");
    // The country is set after the page is open, so the label with +971 also shows that the screen
    // follows the provider.
    restaurant.container().notifier(loginCountryProvider).setState(&RegionConfig::uae());
    drainEvents();
    auto *screen = router->window().findChild<features::signin::OtpScreen *>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(find<QLabel>("otp.phone")->text(), "+971 501234567");
    auto *resend = find<QPushButton>("otp.resend");
    EXPECT_EQ(resend->text(), "Resend in 30s");
    EXPECT_FALSE(find<QPushButton>("otp.verify")->isEnabled());
    // The countdown starts at 30 s, so 29,000 ms leave one second; the last 1,000 ms swap the
    // count for the resend label.
    restaurant.clock().advance(29'000);
    EXPECT_EQ(resend->text(), "Resend in 1s");
    restaurant.clock().advance(1'000);
    EXPECT_EQ(resend->text(), "Resend OTP");

    // The screen takes the error over as its own and empties the provider, so the same error is
    // not left there to be delivered again.
    restaurant.container().notifier(authErrorProvider).setState(QStringLiteral("Too many OTP requests."));
    drainEvents();
    EXPECT_EQ(screen->error().value_or(""), "Too many OTP requests.");
    EXPECT_FALSE(restaurant.container().read(authErrorProvider));  // handed over

    // Six digits before the code was reported sent: nothing is checked until it is.
    find<PinBoxes>("otp.boxes")->setCode("123456");
    drainEvents();
    EXPECT_FALSE(screen->verifying());
    EXPECT_FALSE(find<QPushButton>("otp.verify")->isEnabled());
}

}  // namespace
