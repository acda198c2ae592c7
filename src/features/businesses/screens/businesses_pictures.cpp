// The first-run pages, My Restaurants, the switcher, their dialogs and the set-up checklist for
// zerbano-screens.
#include "features/businesses/business_name_dialog.h"
#include "features/businesses/business_switcher_sheet.h"
#include "features/businesses/businesses_providers.h"
#include "features/businesses/businesses_routes.h"
#include "features/businesses/my_businesses_screen.h"
#include "features/businesses/onboarding_screen.h"
#include "features/businesses/pairing_code_dialog.h"
#include "features/businesses/permission_onboarding_screen.h"
#include "features/businesses/setup_checklist.h"
#include "features/menu/menu_providers.h"

#include "core/database/database_service.h"
#include "core/router/navigator.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

using namespace features::businesses;

namespace {

// Work that never ends: the list's loading state.
struct NeverGate {
    // Never ready, so awaiting it suspends, and await_suspend drops the handle, so nothing can
    // resume the coroutine afterwards.
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<>) {}
    void await_resume() const {}
};

// Selects which outcome the replaced getBusinesses call gives.
enum class List { loaded, loading, failed };

// The account's three restaurants as the cloud lists them, or a list that loads or fails.
void useBusinesses(screens::Context &c, List list) {
    // Starts from the device's gateway and replaces just two of its calls; the others stay as they
    // were.
    BusinessGateway gateway = deviceBusinessGateway();
    const QString name = c.restaurant.settings().restaurantName;
    // The list and the name are captured by value because the call comes after useBusinesses() has
    // returned.
    gateway.getBusinesses = [list, name]() -> QCoro::Task<std::vector<BusinessEntry>> {
        if (list == List::loading) co_await NeverGate{};
        // Thrown inside the coroutine, so the error reaches whoever awaits the task, not the line
        // that makes the call.
        if (list == List::failed) throw std::runtime_error("offline");
        // The first entry carries the fixture restaurant's own name, with an empty id.
        co_return std::vector<BusinessEntry>{
            {QString(), name, true},
            {QStringLiteral("biz-airport"), QStringLiteral("Airport Food Court"), false},
            {QStringLiteral("biz-beach"), QStringLiteral("Beach Road Kitchen & Grill"), false}};
    };
    // The code never arrives, so whatever awaits it is still waiting when the picture is taken.
    // The co_return is not reached but gives the coroutine its result.
    gateway.generatePairingCode = [](QString) -> QCoro::Task<QVariantMap> {
        co_await NeverGate{};
        co_return QVariantMap{};
    };
    // The entries call useBusinesses() before they construct their screen, so that the screen
    // meets this gateway from its first read.
    c.restaurant.container().notifier(businessGatewayProvider).setState(gateway);
}

// The build function makes the widget and the optional state function then receives that widget,
// to open a dialog or start work on it. Left out, it is an empty std::function.
screens::Entry entry(const QString &name, std::function<QWidget *(screens::Context &)> build,
                     std::function<void(screens::Context &, QWidget *)> state = {}) {
    screens::Entry e;
    e.name = name;
    e.build = std::move(build);
    e.state = std::move(state);
    return e;
}

// An empty menu, so the onboarding offers the sample.
void emptyMenu(screens::Context &c) {
    // The boxes are emptied before the notifiers reload; the other way round the notifiers would
    // keep the old menu.
    DatabaseService::menuItemsBox().clear();
    DatabaseService::categoriesBox().clear();
    c.restaurant.container().notifier(features::menu::menuItemsProvider).reload();
    c.restaurant.container().notifier(features::menu::categoriesProvider).reload();
}

OnboardingScreen *onboarding(screens::Context &c) {
    return new OnboardingScreen(c.navigator);
}

}  // namespace

void registerBusinessesPictures(screens::Registry &registry) {
    registerBusinessesScreens();

    registry.add(entry(QStringLiteral("businesses.onboarding.details"), [](screens::Context &c) -> QWidget * {
        auto *screen = onboarding(c);
        // Clears whatever name the screen starts with; the detailsFilled entry below leaves it in
        // place. The field is found by object name, so this string must match the one the screen
        // sets.
        screen->findChild<AppTextField *>(QStringLiteral("onboarding.name"))->setText(QString());
        return screen;
    }));
    registry.add(entry(QStringLiteral("businesses.onboarding.detailsFilled"), onboarding));
    registry.add(entry(QStringLiteral("businesses.onboarding.menuEmpty"), [](screens::Context &c) -> QWidget * {
        // The menu is emptied before the screen is built, so the screen never sees the fixture's
        // items. The menuReady entry goes to the same page with the menu left as it is.
        emptyMenu(c);
        auto *screen = onboarding(c);
        screen->goTo(1);
        return screen;
    }));
    registry.add(entry(QStringLiteral("businesses.onboarding.menuReady"), [](screens::Context &c) -> QWidget * {
        auto *screen = onboarding(c);
        screen->goTo(1);
        return screen;
    }));
    registry.add(entry(QStringLiteral("businesses.onboarding.done"), [](screens::Context &c) -> QWidget * {
        auto *screen = onboarding(c);
        screen->goTo(2);
        return screen;
    }));
    registry.add(entry(QStringLiteral("businesses.permissions"),
                       [](screens::Context &c) -> QWidget * { return new PermissionOnboardingScreen(c.navigator); }));

    const std::pair<const char *, List> lists[] = {
        {"loaded", List::loaded}, {"loading", List::loading}, {"error", List::failed}};
    // Each pass registers two pictures, so the three rows give six entries, from
    // businesses.myRestaurants.loaded to businesses.switcher.error. The key is only the name's
    // ending; the failed list is registered as "error".
    for (const auto &[key, list] : lists) {
        // The build function runs after this loop, so it takes its own copy of the list value.
        registry.add(entry(QStringLiteral("businesses.myRestaurants.%1").arg(QLatin1String(key)),
                           [list](screens::Context &c) -> QWidget * {
                               useBusinesses(c, list);
                               return new MyBusinessesScreen(c.navigator);
                           }));
        registry.add(entry(
            QStringLiteral("businesses.switcher.%1").arg(QLatin1String(key)),
            [list](screens::Context &c) -> QWidget * {
                useBusinesses(c, list);
                // The sheet is shown over a blank widget, so there is no list page behind it in
                // the picture.
                return new QWidget;
            },
            [](screens::Context &c, QWidget *screen) {
                // The coroutine takes its arguments as parameters, which are kept in its frame.
                // Captures would live in this temporary lambda and be gone once the statement
                // ends, while the sheet is still awaited. The returned task is dropped, as a QCoro
                // task starts at once and runs on without its handle.
                [](QWidget *from, state::ProviderContainer *container) -> QCoro::Task<> {
                    auto showing = BusinessSwitcherSheet::show(from, *container);
                    co_await showing;
                }(screen, &c.restaurant.container());
            }));
    }
    // The cast in the state function holds because this entry's own build function returns a
    // MyBusinessesScreen; change the two together.
    registry.add(entry(
        QStringLiteral("businesses.myRestaurants.busy"),
        [](screens::Context &c) -> QWidget * {
            useBusinesses(c, List::loaded);
            return new MyBusinessesScreen(c.navigator);
        },
        [](screens::Context &, QWidget *screen) { static_cast<MyBusinessesScreen *>(screen)->pairWindowsDevice(); }));
    registry.add(entry(
        QStringLiteral("businesses.nameDialog"),
        [](screens::Context &c) -> QWidget * {
            useBusinesses(c, List::loaded);
            return new MyBusinessesScreen(c.navigator);
        },
        [](screens::Context &, QWidget *screen) {
            // The dialog is opened in the state step because it needs the built screen to stand
            // on.
            BusinessNameDialog *dialog = openBusinessNameDialog(screen);
            dialog->field()->setText(QStringLiteral("Marina Mall Outlet"));
        }));
    // The code is handed straight to the dialog, so the gateway's never-ending pairing call plays
    // no part here.
    registry.add(entry(
        QStringLiteral("businesses.pairingCode"),
        [](screens::Context &c) -> QWidget * {
            useBusinesses(c, List::loaded);
            return new MyBusinessesScreen(c.navigator);
        },
        [](screens::Context &, QWidget *screen) { openPairingCodeDialog(screen, QStringLiteral("WIN-7K2Q-M4XP")); }));

    registry.add(entry(QStringLiteral("businesses.checklist"), [](screens::Context &c) -> QWidget * {
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        column->setContentsMargins(16, 16, 16, 16);
        column->addWidget(new SetupChecklist(c.restaurant.container(), &c.navigator, page));
        // The stretch takes the spare height, so the checklist keeps to the top of the page.
        column->addStretch(1);
        return page;
    }));
}
