// The settings hub and its account dialogs for zerbano-screens.
#include "core/state/provider_container.h"
#include "core/widgets/app_button.h"
#include "features/settings/account_actions.h"
#include "features/settings/hub_services.h"
#include "features/settings/object_names.h"
#include "features/settings/settings_hub_model.h"
#include "features/settings/settings_screen.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace {

using namespace features::settings;

// Answers without a cloud: not the founder, nothing uploaded, and a deletion that waits.
std::shared_ptr<const HubServices> pictureServices() {
    // Starts from the device's own services over a Firestore that is never started, then replaces
    // the ones below; a service not replaced here keeps the behaviour `deviceHubServices` gave it.
    auto s = std::make_shared<HubServices>(deviceHubServices(cloud::Firestore::notStarted(QStringLiteral("pictures"))));
    s->isFounder = []() -> QCoro::Task<utils::Result<bool>> { co_return false; };
    s->claimFounder = []() -> QCoro::Task<utils::Result<>> {
        co_return utils::Failure{QStringLiteral("This account is not the founder."), QStringLiteral("pictures")};
    };
    // Finishes at once without signing anybody out, so the fixture's session survives.
    s->logout = []() -> QCoro::Task<> { co_return; };
    s->supportAddress = QStringLiteral("support@zerbano.app");
    return s;
}

// Handed to `SettingsScreen` as its third argument; it answers none at once, without waiting for a
// user.
QCoro::Task<std::optional<QString>> noPicture(QWidget *) {
    co_return std::nullopt;
}

// Builds one hub entry. Without a role the owner is signed in, otherwise a staff session of that
// role. `state`, when given, brings the built screen into the position or dialog to be pictured.
screens::Entry entry(const QString &name, std::optional<QString> role,
                     std::function<void(screens::Context &, SettingsScreen *)> state = {}) {
    screens::Entry e;
    e.name = name;
    // The role is captured by value, because the entry is run long after this call has returned.
    e.signIn = [role](FixtureRestaurant &r) {
        std::vector<state::Override> overrides;
        overrides.push_back(hubServicesProvider.overrideWithValue(pictureServices()));
        r.signIn(role ? r.staffSession(*role) : r.ownerSession(), std::move(overrides));
    };
    e.build = [](screens::Context &c) -> QWidget * {
        return new SettingsScreen(c.restaurant.container(), nullptr, noPicture);
    };
    // `e.state` stays unset when there is nothing to do. The wrapper narrows the plain widget to
    // the hub and skips the step if it is some other widget.
    if (state) {
        e.state = [state](screens::Context &c, QWidget *screen) {
            if (auto *hub = qobject_cast<SettingsScreen *>(screen)) state(c, hub);
        };
    }
    return e;
}

// Brings the named widget to 120 pixels below the top of the view: one at 900 in the content
// scrolls to 780. A widget nearer the top gives a negative value, which the scroll bar limits to
// its minimum.
void scrollTo(SettingsScreen *hub, const QString &objectName) {
    auto *scroll = hub->findChild<QScrollArea *>();
    QWidget *target = hub->findChild<QWidget *>(objectName);
    if (!scroll || !target) return;
    // Positions mean something only after layout, so the content is sized and pending events are
    // run before the target's place is measured.
    scroll->widget()->adjustSize();
    QCoreApplication::processEvents();
    scroll->verticalScrollBar()->setValue(target->mapTo(scroll->widget(), QPoint(0, 0)).y() - 120);
}

// Goes through the button's own click, so a dialog opens the same way as for a user. An unknown
// name does nothing.
void press(SettingsScreen *hub, const QString &objectName) {
    if (auto *button = hub->findChild<QAbstractButton *>(objectName)) button->click();
}

}  // namespace

void registerSettingsHubScreens(screens::Registry &registry) {
    registry.add(entry(QStringLiteral("settings.hub"), std::nullopt));
    // The owner before entering a tax number: the UAE shows the banner (India shows none).
    registry.add(
        entry(QStringLiteral("settings.hubNoTaxNumber"), std::nullopt, [](screens::Context &, SettingsScreen *hub) {
            if (auto *field = hub->findChild<QLineEdit *>(names::taxNumber + QStringLiteral(".field"))) field->clear();
        }));
    registry.add(entry(QStringLiteral("settings.hubIndex"), std::nullopt, [](screens::Context &, SettingsScreen *hub) {
        scrollTo(hub, names::row(hub_paths::dayClose));
    }));
    registry.add(entry(QStringLiteral("settings.hubAccount"), std::nullopt,
                       [](screens::Context &, SettingsScreen *hub) { scrollTo(hub, names::logout); }));
    // Scrolled to the same place as settings.hubAccount, so the two pictures differ only in who is
    // signed in.
    registry.add(entry(QStringLiteral("settings.hubCashier"), QStringLiteral("cashier"),
                       [](screens::Context &, SettingsScreen *hub) { scrollTo(hub, names::logout); }));
    registry.add(entry(QStringLiteral("settings.logoutDialog"), std::nullopt,
                       [](screens::Context &, SettingsScreen *hub) { press(hub, names::logout); }));
    registry.add(entry(QStringLiteral("settings.clearBillsDialog"), std::nullopt,
                       [](screens::Context &, SettingsScreen *hub) { press(hub, names::clearBills); }));
    registry.add(entry(QStringLiteral("settings.deleteAccountDialog"), std::nullopt,
                       [](screens::Context &, SettingsScreen *hub) { press(hub, names::deleteAccount); }));
    registry.add(
        entry(QStringLiteral("settings.deletionBlocked"), std::nullopt, [](screens::Context &, SettingsScreen *hub) {
            // Opened directly with its message, so that no deletion has to run and fail first.
            showDeletionBlockedDialog(
                hub, QStringLiteral(
                         "Could not reach our servers. Nothing was deleted — check your internet and try again."));
        }));
}
