// The shell with its real pages (the desktop's rail, the phone's bottom bar) and the not-found
// page, for zerbano-screens.
#include "core/router/navigator.h"
#include "core/router/route_table.h"
#include "core/router/screen_builders.h"
#include "core/router/shell_providers.h"
#include "core/state/provider_container.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

namespace {

// `session` at an open shift, so the counter screen shows past its shift gate.
void atOpenShift(FixtureRestaurant &r, const AuthSession &session) {
    // The shift is opened while the arguments are evaluated, so it exists before signIn starts.
    r.signIn(session, r.openShift());
    r.connectCloud();
}

// Makes a desktop entry that is shown by navigating to `address` instead of building a widget
// directly. An empty `signIn` adds no sign-in step of its own.
screens::Entry shellEntry(const QString &name, const QString &address,
                          std::function<void(FixtureRestaurant &)> signIn, bool fullscreen = false) {
    screens::Entry e;
    e.name = name;
    e.forms = screens::desktop;
    e.signIn = std::move(signIn);
    // The address is captured by value because the function runs after shellEntry has returned,
    // when the caller's temporary string is gone.
    e.build = [address, fullscreen](screens::Context &c) -> QWidget * {
        // Set before the navigation, so the flag already holds when "/cashier" opens.
        if (fullscreen) c.restaurant.container().notifier(billFullscreenProvider).setState(true);
        c.navigator.go(address);
        // There is no separate widget to return: the page is in the navigator.
        return nullptr;
    };
    return e;
}

}  // namespace

void registerRouterScreens(screens::Registry &registry) {
    registry.add(shellEntry(QStringLiteral("shell.owner"), QStringLiteral("/dashboard"), nullptr));
    registry.add(shellEntry(QStringLiteral("shell.cashier"), QStringLiteral("/cashier"), [](FixtureRestaurant &r) {
        atOpenShift(r, r.staffSession(QStringLiteral("cashier")));
    }));
    registry.add(shellEntry(
        QStringLiteral("shell.cashierFullscreen"), QStringLiteral("/cashier"),
        [](FixtureRestaurant &r) {
            // With this list allowedRoutesFor yields "/cashier", "/settings", "/menu" and
            // "/reports", but not "/dashboard".
            atOpenShift(r, r.staffSession(QStringLiteral("manager"), QStringList{"menu", "reports"}));
        },
        true));
    screens::Entry notFound;
    notFound.name = QStringLiteral("notFound");
    // Begins like a shell address, yet findRoute compares whole paths and has no row for it.
    notFound.address = QStringLiteral("/dashboard/no-such-page");
    registry.add(notFound);
}
