// The sign-in screens for zerbano-screens.
#include "features/auth/auth_providers.h"
#include "features/auth/phone_code_providers.h"
#include "features/auth/tablet_sign_in_model.h"
#include "features/signin/login_screen.h"
#include "features/signin/otp_screen.h"
#include "features/signin/signin_routes.h"
#include "features/signin/splash_screen.h"
#include "features/signin/windows_login_screen.h"

#include "core/region/region_config.h"
#include "core/router/navigator.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/pin_boxes.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QLineEdit>

using namespace features::signin;

namespace {

// Fills in what the entries share and takes the two varying steps as callbacks: `build` creates
// the widget and `state` puts it into the wanted condition. An entry without a `state` argument
// carries an empty function, so a caller has to test it before calling.
screens::Entry entry(const QString &name, int forms, std::function<QWidget *(screens::Context &)> build,
                     std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.forms = forms;
    e.signIn = [](FixtureRestaurant &r) { r.signIn(std::nullopt); };
    e.build = std::move(build);
    e.state = std::move(state);
    return e;
}

// The region the sign-in offers first follows the fixture's country.
void chooseRegion(screens::Context &c) {
    // The builders call this before they construct a screen, so the provider already holds the
    // region when the constructor runs. Any country other than AE gets India. The provider is
    // given a pointer, not a copy, so the configurations must outlive its use.
    c.restaurant.container()
        .notifier(loginCountryProvider)
        .setState(c.restaurant.country() == QLatin1String("AE") ? &RegionConfig::uae() : &RegionConfig::india());
}

// Makes the same AE-or-other choice as chooseRegion(), so number and region agree: nine digits for
// AE, ten otherwise.
QString sampleNumber(screens::Context &c) {
    return c.restaurant.country() == QLatin1String("AE") ? QStringLiteral("501234567") : QStringLiteral("9876543210");
}

}  // namespace

// Registers the routes first, then adds the entries one by one. The callbacks are stored, not run
// here, so whatever they capture has to stay valid after this function returns.
void registerSignInPictures(screens::Registry &registry) {
    registerSignInScreens();
    // The false turns the routing off, so the splash does not navigate away from its own picture.
    registry.add(entry(QStringLiteral("signin.splash"), screens::bothForms,
                       [](screens::Context &c) -> QWidget * { return new SplashScreen(c.navigator, false); }));

    registry.add(entry(
        QStringLiteral("signin.windowsLogin.owner"), screens::desktop,
        [](screens::Context &c) -> QWidget * { return new WindowsLoginScreen(c.navigator); },
        [](screens::Context &, QWidget *screen) {
            auto *s = static_cast<WindowsLoginScreen *>(screen);
            // Looked up by object name and used without a null test, so the name must match the
            // one the screen sets. The text stops before the last group of WIN-XXXX-XXXX, which
            // shows a code half typed.
            s->findChild<AppTextField *>(QStringLiteral("windowsLogin.code"))->setText("WIN-7K2Q-");
        }));
    registry.add(entry(
        QStringLiteral("signin.windowsLogin.staffError"), screens::desktop,
        [](screens::Context &c) -> QWidget * { return new WindowsLoginScreen(c.navigator); },
        [](screens::Context &, QWidget *screen) {
            auto *s = static_cast<WindowsLoginScreen *>(screen);
            // Has to come before submit(): setMode() empties the message row, and would wipe the
            // refusal if it ran afterwards.
            s->setMode(desktop_sign_in::Mode::staff);
            // Eight digits, one short of the nine the check wants. run() sets the message before
            // it starts any coroutine, so the picture has nothing to wait for.
            s->findChild<AppTextField *>(QStringLiteral("windowsLogin.mobile"))->setText("50123456");
            s->submit();  // refused before any request: the 9-digit message
        }));

    using tablet_sign_in::LoginRole;
    // The key is the last part of the entry's name and need not equal the role's name: deliveryBoy
    // gives "signin.login.delivery".
    const std::pair<LoginRole, const char *> tabs[] = {{LoginRole::admin, "admin"},
                                                       {LoginRole::waiter, "waiter"},
                                                       {LoginRole::kitchen, "kitchen"},
                                                       {LoginRole::deliveryBoy, "delivery"}};
    for (const auto &[role, key] : tabs) {
        registry.add(entry(
            QStringLiteral("signin.login.%1").arg(QLatin1String(key)), screens::mobile,
            [](screens::Context &c) -> QWidget * {
                chooseRegion(c);
                return new LoginScreen(c.navigator);
            },
            [role](screens::Context &c, QWidget *screen) {
                auto *s = static_cast<LoginScreen *>(screen);
                s->setRole(role);
                auto *mobile = s->findChild<QLineEdit *>(QStringLiteral("login.mobile"));
                // The admin picture gets the whole number, the others its first six digits: 501234
                // for AE, 987654 elsewhere. They so show a number still being typed.
                mobile->setText(role == LoginRole::admin ? sampleNumber(c) : sampleNumber(c).left(6));
                s->setRole(role);  // redraws the hint for the typed number
            }));
    }
    registry.add(entry(
        QStringLiteral("signin.login.error"), screens::mobile,
        [](screens::Context &c) -> QWidget * {
            chooseRegion(c);
            return new LoginScreen(c.navigator);
        },
        [](screens::Context &, QWidget *screen) {
            auto *s = static_cast<LoginScreen *>(screen);
            s->setRole(LoginRole::waiter);
            s->findChild<QLineEdit *>(QStringLiteral("login.mobile"))->setText(QStringLiteral("4012"));
            // The same order as in the role entries: role, text, role again, so that the hint
            // belongs to 4012 by the time submit() adds its message.
            s->setRole(LoginRole::waiter);
            s->submit();  // the length message, with the landline hint above it
        }));

    registry.add(entry(
        QStringLiteral("signin.otp.codeError"), screens::mobile,
        [](screens::Context &c) -> QWidget * {
            chooseRegion(c);
            return new OtpScreen(c.navigator, sampleNumber(c));
        },
        [](screens::Context &c, QWidget *screen) {
            // Four digits for six boxes, so filled and empty ones appear together and the code
            // stays incomplete.
            static_cast<OtpScreen *>(screen)->findChild<PinBoxes *>(QStringLiteral("otp.boxes"))->setCode("1234");
            // A refusal of the code request, handed over to the screen.
            c.restaurant.container()
                .notifier(authErrorProvider)
                .setState(QStringLiteral("Please wait 42 seconds before requesting OTP again."));
        }));
    // Needs no state callback: the flag is set before the screen is constructed, so the
    // constructor already finds it.
    registry.add(entry(QStringLiteral("signin.otp.name"), screens::mobile, [](screens::Context &c) -> QWidget * {
        chooseRegion(c);
        // Verified at once by the platform, with no saved name and no staff access: the name step.
        c.restaurant.container().notifier(autoVerifiedProvider).setState(true);
        return new OtpScreen(c.navigator, sampleNumber(c));
    }));
}
