// The shell and the not-found page for zerbano-screens.
#include "core/router/navigator.h"
#include "core/router/route_table.h"
#include "core/router/screen_builders.h"
#include "core/router/shell_providers.h"
#include "core/state/provider_container.h"
#include "core/theme/app_typography.h"
#include "core/widgets/text_style.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Until the five shell screens exist, the pictures of the shell hold a page naming the screen
// that will fill it; they are registered only while the picture is taken.
QStringList lendShellPages() {
    QStringList lent;
    for (const ShellItem &item : shellItems()) {
        if (hasScreen(item.path)) continue;
        lent << item.path;
        registerScreen(item.path, [label = item.label](const Location &) {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("shellSample"));
            auto *column = new QVBoxLayout(page);
            column->setContentsMargins(32, 28, 32, 28);
            column->addWidget(styledLabel(label, AppTypography::headingLarge()));
            QLabel *note = styledLabel(QStringLiteral("The %1 screen is drawn here.").arg(label.toLower()),
                                       AppTypography::bodyMedium());
            note->setProperty("tone", QStringLiteral("secondary"));
            column->addWidget(note);
            column->addStretch(1);
            return page;
        });
    }
    return lent;
}

void giveBack(const QStringList &lent) {
    for (const QString &path : lent) unregisterScreen(path);
}

screens::Entry shellEntry(const QString &name, const QString &address,
                          std::function<void(FixtureRestaurant &)> signIn, bool fullscreen = false) {
    screens::Entry e;
    e.name = name;
    e.forms = screens::desktop;
    e.signIn = std::move(signIn);
    e.build = [address, fullscreen](screens::Context &c) -> QWidget * {
        const QStringList lent = lendShellPages();
        if (fullscreen) c.restaurant.container().notifier(billFullscreenProvider).setState(true);
        c.navigator.go(address);
        giveBack(lent);
        return nullptr;
    };
    return e;
}

}  // namespace

void registerRouterScreens(screens::Registry &registry) {
    registry.add(shellEntry(QStringLiteral("shell.owner"), QStringLiteral("/dashboard"), nullptr));
    registry.add(shellEntry(QStringLiteral("shell.cashier"), QStringLiteral("/cashier"), [](FixtureRestaurant &r) {
        r.signIn(r.staffSession(QStringLiteral("cashier")));
    }));
    registry.add(shellEntry(
        QStringLiteral("shell.cashierFullscreen"), QStringLiteral("/cashier"),
        [](FixtureRestaurant &r) { r.signIn(r.staffSession(QStringLiteral("manager"), QStringList{"menu", "reports"})); },
        true));
    screens::Entry notFound;
    notFound.name = QStringLiteral("notFound");
    notFound.address = QStringLiteral("/dashboard/no-such-page");
    registry.add(notFound);
}
