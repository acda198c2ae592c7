// The billing and printer settings pages for zerbano-screens.
#include "core/state/provider_container.h"
#include "core/widgets/app_text_field.h"
#include "features/settings/business_hours_screen.h"
#include "features/settings/payment_methods_screen.h"
#include "features/settings/screens/kitchen_settings_pictures.h"
#include "features/settings/security_settings_screen.h"
#include "features/settings/settings_notifier.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QAbstractButton>
#include <QCoroTask>


using namespace features::settings;

namespace {

screens::Entry page(const QString &name, std::function<QWidget *(screens::Context &)> build) {
    screens::Entry e;
    e.name = name;
    e.build = std::move(build);
    return e;
}

// Clicks the control named `name` on the screen once it shows.
void clickOn(QWidget *screen, const char *name) {
    if (auto *button = screen->findChild<QAbstractButton *>(QString::fromLatin1(name))) button->click();
}

void withVoidPin(FixtureRestaurant &r, std::optional<QString> pin) {
    QCoro::waitFor(r.container().notifier(settingsProvider).setVoidPin(std::move(pin)));
}

}  // namespace

void registerSettingsScreens(screens::Registry &registry) {
    registerKitchenSettingsScreens(registry);
    registry.add(page(QStringLiteral("settings.paymentMethods"), [](screens::Context &c) {
        auto &notifier = c.restaurant.container().notifier(settingsProvider);
        for (const char *name : {"Bank Transfer", "Cheque"}) QCoro::waitFor(notifier.addPaymentMethod(QString::fromLatin1(name)));
        return new PaymentMethodsScreen;
    }));
    auto refused = page(QStringLiteral("settings.paymentMethodsRefused"), [](screens::Context &) {
        return new PaymentMethodsScreen;
    });
    refused.state = [](screens::Context &c, QWidget *) {
        if (auto *name = c.window.findChild<AppTextField *>(QStringLiteral("paymentMethods.name")))
            name->setText(QStringLiteral("Talabat"));
        clickOn(&c.window, "paymentMethods.add");
    };
    registry.add(refused);
    registry.add(page(QStringLiteral("settings.security"), [](screens::Context &c) {
        withVoidPin(c.restaurant, QStringLiteral("2468"));
        return new SecuritySettingsScreen;
    }));
    registry.add(page(QStringLiteral("settings.securityNoPin"), [](screens::Context &c) {
        withVoidPin(c.restaurant, std::nullopt);
        return new SecuritySettingsScreen;
    }));
    auto pinDialog = page(QStringLiteral("settings.voidPinDialog"), [](screens::Context &c) {
        withVoidPin(c.restaurant, std::nullopt);
        return new SecuritySettingsScreen;
    });
    pinDialog.state = [](screens::Context &c, QWidget *screen) {
        clickOn(screen, "security.setPin");
        QCoreApplication::processEvents();
        if (auto *pin = c.window.findChild<AppTextField *>(QStringLiteral("voidPinDialog.pin")))
            pin->setText(QStringLiteral("123"));
        clickOn(&c.window, "voidPinDialog.save");
    };
    registry.add(pinDialog);
    registry.add(page(QStringLiteral("settings.businessHours"), [](screens::Context &c) {
        // Sunday closed, Friday late.
        const QStringList hours = {"09:00-22:00", "09:00-22:00", "09:00-22:00", "09:00-22:00",
                                   "09:00-23:30", "10:00-23:30", "closed"};
        QCoro::waitFor(c.restaurant.container().notifier(settingsProvider).setBusinessHours(hours));
        return new BusinessHoursScreen;
    }));
}
