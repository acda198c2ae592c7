// The billing and printer settings pages for zerbano-screens.
#include "core/database/database_service.h"
#include "core/state/provider_container.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "features/settings/bill_settings_screen.h"
#include "features/settings/business_hours_screen.h"
#include "features/settings/counter_dialogs.h"
#include "features/settings/counter_services.h"
#include "features/settings/kitchen_settings_routes.h"
#include "features/settings/settings_routes.h"
#include "features/settings/kot_printers_screen.h"
#include "features/settings/printer_settings_screen.h"
#include "core/printer/printer_providers.h"
#include "features/settings/payment_methods_screen.h"
#include "features/settings/screens/kitchen_settings_pictures.h"
#include "features/settings/security_settings_screen.h"
#include "features/settings/settings_notifier.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCoroTask>
#include <QTcpServer>


using namespace features::settings;

namespace {

// The smallest entry, with a name and a builder. Callers set `signIn` or `state` on the returned
// value when they need them.
screens::Entry page(const QString &name, std::function<QWidget *(screens::Context &)> build) {
    screens::Entry e;
    e.name = name;
    e.build = std::move(build);
    return e;
}

// Clicks the control named `name` on the screen once it shows.
void clickOn(QWidget *screen, const char *name) {
    // Pending events are run first so that controls still being set up can be found, and again
    // after the click so that a dialog it opens has a chance to appear. A name that isn't found is
    // passed over, and the picture then shows the page untouched.
    QCoreApplication::processEvents();
    if (auto *button = screen->findChild<QAbstractButton *>(QString::fromLatin1(name))) button->click();
    QCoreApplication::processEvents();
}

// Sets the PIN, or removes it when `pin` is none, and blocks until that is done, so a page built
// next starts from the new value.
void withVoidPin(FixtureRestaurant &r, std::optional<QString> pin) {
    (void)QCoro::waitFor(r.container().notifier(settingsProvider).setVoidPin(std::move(pin)));
}

}  // namespace

// Counters on the fixture restaurant's cloud: claims on counters 1 and 3.
void withCounters(FixtureRestaurant &r, int64_t count) {
    // Called from inside a builder, before the page exists; the wait makes sure that the page
    // reads the new count. A count of 0 is the state without counters.
    auto &notifier = r.container().notifier(settingsProvider);
    (void)QCoro::waitFor(notifier.setBillingCounters(count));
}

// `role` is captured as a bare pointer and read only when the entry signs in, so it must be a
// string literal or otherwise outlive the registry. Null leaves `signIn` unset.
screens::Entry billSettings(const QString &name, int64_t counters, const char *role = nullptr) {
    auto e = page(name, [counters](screens::Context &c) {
        withCounters(c.restaurant, counters);
        return new BillSettingsScreen(c.restaurant.container());
    });
    if (role) e.signIn = [role](FixtureRestaurant &r) { r.signIn(r.staffSession(QString::fromLatin1(role))); };
    return e;
}

// `from` is the number of counters in force before the click and `chip` the button pressed. With 0
// and "billingCounters.count.3" the picture is of going from no counters to three. `chip` must
// outlive the entry, like `role` above.
screens::Entry counterDialog(const QString &name, int64_t from, const char *chip) {
    auto e = billSettings(name, from);
    e.state = [chip](screens::Context &c, QWidget *) { clickOn(&c.window, chip); };
    return e;
}

// The fixture's menu counters with a pairing on BAR (offline) and GRILL on the till's printer.
screens::Entry kotPrinters(const QString &name, std::function<void(screens::Context &)> state = nullptr) {
    auto e = page(name, [](screens::Context &c) {
        auto &notifier = c.restaurant.container().notifier(settingsProvider);
        // KITCHEN is left without a pairing here; the entries that open the pairing sheet press
        // its button.
        const std::vector<KotPrinter> pairings = {KotPrinter{"BAR", "WiFi 192.168.1.51", "192.168.1.51:9100", "wifi"},
                                                  KotPrinter{"GRILL", "Main printer", "", "main"}};
        // Written through the repository, past the notifier, which therefore knows nothing of it
        // until the reload below.
        QCoro::waitFor(SettingsRepository().updateKotPrinters(pairings));
        // Two categories made at their own counters.
        const auto &categories = c.restaurant.categories();
        // Stops at two categories, or sooner if the fixture has fewer.
        for (size_t i = 0; i < categories.size() && i < 2; ++i) {
            Category category = categories[i];
            // The names differ from the pairings in case and spacing, "bar" against "BAR" and "
            // Grill " against "GRILL", so the picture also shows how the screen matches them.
            category.counter = i == 0 ? QStringLiteral("bar") : QStringLiteral(" Grill ");
            // Stored under the category's own id, so it replaces the existing record instead of
            // adding another.
            QCoro::waitFor(DatabaseService::categoriesBox().put(box::Key(category.id), category));
        }
        // Must follow the writes and precede the screen, or the screen would be built from
        // settings without the pairings.
        notifier.reload();
        return new KotPrintersScreen(c.restaurant.container());
    });
    if (state) e.state = [state](screens::Context &c, QWidget *) { state(c); };
    return e;
}

// The printer page with the main printer in `status`: "disconnected", "connected" (a network
// printer on a loopback port of this process) or "error" (a test page without a printer).
screens::Entry printerPage(const QString &name, const QString &status, const char *tap = nullptr) {
    // The status is brought about by real calls on the printer service, not set directly, and each
    // is waited for before the page is built.
    auto e = page(name, [status](screens::Context &c) {
        auto &printer = c.restaurant.container().notifier(printerServiceProvider);
        if (status == QLatin1String("connected")) {
            // Static, so the port stays open after this function returns and the printer remains
            // connected while the picture is taken. Later entries reuse the same server.
            static QTcpServer loopback;
            // Port 0 lets the system choose a free one, which `serverPort` then reports.
            if (!loopback.isListening()) loopback.listen(QHostAddress::LocalHost, 0);
            QCoro::waitFor(printer.connectWifiPrinter(QStringLiteral("127.0.0.1"), loopback.serverPort()));
        } else if (status == QLatin1String("error")) {
            QCoro::waitFor(printer.disconnect());
            // The settings record is dereferenced, so it has to be loaded by now.
            static_cast<void>(QCoro::waitFor(printer.printTestPage(*c.restaurant.container().read(settingsProvider))));
        } else {
            // Any status text other than "connected" and "error" ends up here, so a misspelled one
            // gives the disconnected page.
            QCoro::waitFor(printer.disconnect());
        }
        return new PrinterSettingsScreen(c.restaurant.container());
    });
    // `tap` is looked up from the window and must be a string that outlives the entry.
    if (tap) e.state = [tap](screens::Context &c, QWidget *) { clickOn(&c.window, tap); };
    return e;
}

// Declared by hand because its definition, in hub_screens.cpp, has no header; the two signatures
// must be kept the same.
void registerSettingsHubScreens(screens::Registry &registry);

// Adds the hub, printer, bill, payment, security and business hours entries, and calls the
// registrars of the hub and kitchen pages. The pages' routes are registered first.
void registerSettingsScreens(screens::Registry &registry) {
    // The hub lists only pages that are built: these are the settings area's own.
    registerBillingSettingsPages();
    registerKitchenSettingsPages();
    registerSettingsHubScreens(registry);
    registry.add(printerPage(QStringLiteral("settings.printer"), QStringLiteral("disconnected")));
    registry.add(printerPage(QStringLiteral("settings.printerConnected"), QStringLiteral("connected")));
    registry.add(printerPage(QStringLiteral("settings.printerError"), QStringLiteral("error")));
    // The Wi-Fi and classic tiles are enabled while disconnected, so these two dialogs need no
    // printer.
    registry.add(printerPage(QStringLiteral("settings.printerWifi"), QStringLiteral("disconnected"), "printer.action.wifi"));
    registry.add(printerPage(QStringLiteral("settings.printerClassic"), QStringLiteral("disconnected"),
                             "printer.action.classic"));
    // `printerActionTiles` shows Find Print Channel and Disconnect only for a connected printer,
    // so both entries start from "connected"; otherwise there would be no tile to press.
    registry.add(printerPage(QStringLiteral("settings.printerFindChannel"), QStringLiteral("connected"),
                             "printer.action.findChannel"));
    registry.add(printerPage(QStringLiteral("settings.printerDisconnect"), QStringLiteral("connected"),
                             "printer.action.disconnect"));
    registry.add(kotPrinters(QStringLiteral("settings.kotPrinters")));
    registry.add(kotPrinters(QStringLiteral("settings.kotPrinterPairSheet"),
                             [](screens::Context &c) { clickOn(&c.window, "kotPrinters.KITCHEN.pair"); }));
    registry.add(kotPrinters(QStringLiteral("settings.kotPrinterWifi"), [](screens::Context &c) {
        clickOn(&c.window, "kotPrinters.KITCHEN.pair");
        // The Wi-Fi choice is a card and not a button, so `clickOn` can't find it; its `tapped`
        // signal is emitted instead, after the first click has opened the sheet.
        if (auto *wifi = c.window.findChild<AppCard *>(QStringLiteral("kotPrinterPair.wifi"))) emit wifi->tapped();
        QCoreApplication::processEvents();
        // A second pass picks up work that handling the first one left queued.
        QCoreApplication::processEvents();
    }));
    registry.add(kotPrinters(QStringLiteral("settings.kotPrinterRemove"),
                             [](screens::Context &c) { clickOn(&c.window, "kotPrinters.BAR.remove"); }));
    registry.add(billSettings(QStringLiteral("settings.billSettings"), 0));
    registry.add(billSettings(QStringLiteral("settings.billSettingsCounters"), 3));
    // Same three counters as the entry before, seen by a cashier instead of the default session.
    registry.add(billSettings(QStringLiteral("settings.billSettingsCashier"), 3, "cashier"));
    registry.add(counterDialog(QStringLiteral("settings.billCountersOn"), 0, "billingCounters.count.3"));
    registry.add(counterDialog(QStringLiteral("settings.billCountersOff"), 3, "billingCounters.count.0"));
    registry.add(counterDialog(QStringLiteral("settings.billCounterTakeOver"), 3, "billingCounters.counter.2"));
    // Turning counters on while older tills still bill: the warning before the confirmation.
    auto staleFleet = billSettings(QStringLiteral("settings.billCountersOlderTills"), 0);
    staleFleet.state = [](screens::Context &c, QWidget *) {
        // Sample figures: 2 of 14 shifts come from older tills, and one of those 2 is still open.
        const LegacyFleet fleet{.legacyShifts = 2, .openLegacyShifts = 1, .totalShifts = 14, .versionsSeen = {"1.4.2"}};
        // Left unawaited so that the question stays on screen; waiting here would block until it
        // was answered.
        auto asking = askStaleFleet(&c.window, staleFleetText(fleet));
        Q_UNUSED(asking);
    };
    registry.add(staleFleet);
    registerKitchenSettingsScreens(registry);
    registry.add(page(QStringLiteral("settings.paymentMethods"), [](screens::Context &c) {
        auto &notifier = c.restaurant.container().notifier(settingsProvider);
        // Each addition is waited for before the next, so the second works on a list that already
        // holds the first.
        for (const char *name : {"Bank Transfer", "Cheque"}) (void)QCoro::waitFor(notifier.addPaymentMethod(QString::fromLatin1(name)));
        return new PaymentMethodsScreen(c.restaurant.container());
    }));
    auto refused = page(QStringLiteral("settings.paymentMethodsRefused"),
                        [](screens::Context &c) { return new PaymentMethodsScreen(c.restaurant.container()); });
    // Types into the field and presses the add button, unlike the entry above, which goes to the
    // notifier. That way the picture includes the page's own response to the name.
    refused.state = [](screens::Context &c, QWidget *) {
        if (auto *name = c.window.findChild<AppTextField *>(QStringLiteral("paymentMethods.name")))
            name->setText(QStringLiteral("Talabat"));
        clickOn(&c.window, "paymentMethods.add");
    };
    registry.add(refused);
    registry.add(page(QStringLiteral("settings.security"), [](screens::Context &c) {
        withVoidPin(c.restaurant, QStringLiteral("2468"));
        return new SecuritySettingsScreen(c.restaurant.container());
    }));
    registry.add(page(QStringLiteral("settings.securityNoPin"), [](screens::Context &c) {
        // The PIN is removed explicitly, so the entry doesn't depend on what the fixture holds.
        withVoidPin(c.restaurant, std::nullopt);
        return new SecuritySettingsScreen(c.restaurant.container());
    }));
    auto pinDialog = page(QStringLiteral("settings.voidPinDialog"), [](screens::Context &c) {
        withVoidPin(c.restaurant, std::nullopt);
        return new SecuritySettingsScreen(c.restaurant.container());
    });
    pinDialog.state = [](screens::Context &c, QWidget *screen) {
        // The button is part of the page and is searched for there; the dialog's field and save
        // button are looked up from the window, after the dialog has had time to open.
        clickOn(screen, "security.setPin");
        QCoreApplication::processEvents();
        if (auto *pin = c.window.findChild<AppTextField *>(QStringLiteral("voidPinDialog.pin")))
            pin->setText(QStringLiteral("123"));
        clickOn(&c.window, "voidPinDialog.save");
    };
    registry.add(pinDialog);
    // The list has seven entries starting with Monday: the fifth, Friday, runs to 23:30 and the
    // last, Sunday, is "closed". The order matters, since no entry names its day. The hours are
    // saved before the page is built.
    registry.add(page(QStringLiteral("settings.businessHours"), [](screens::Context &c) {
        // Sunday closed, Friday late.
        const QStringList hours = {"09:00-22:00", "09:00-22:00", "09:00-22:00", "09:00-22:00",
                                   "09:00-23:30", "10:00-23:30", "closed"};
        (void)QCoro::waitFor(c.restaurant.container().notifier(settingsProvider).setBusinessHours(hours));
        return new BusinessHoursScreen(c.restaurant.container());
    }));
}
