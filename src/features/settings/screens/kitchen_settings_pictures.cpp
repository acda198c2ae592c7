/*
 * Registers the kitchen, tax, delivery, reports and ordering QR pages as entries of the screen
 * registry. Registration only stores functions: `build` makes the page from the fixture
 * restaurant's container, `signIn` picks a session other than the default, and `state` acts on the
 * page once it is built. Entries that need particular data write it to the settings inside
 * `build`, before the page is constructed.
 */
#include "features/settings/screens/kitchen_settings_pictures.h"

#include "core/region/region_config.h"
#include "features/settings/delivery_settings_screen.h"
#include "features/settings/kot_settings_model.h"
#include "features/settings/kot_settings_screen.h"
#include "features/settings/ordering_qr_model.h"
#include "features/settings/ordering_qr_screen.h"
#include "features/settings/settings_notifier.h"
#include "features/settings/stale_orders_dialog.h"
#include "features/settings/tax_settings_screen.h"
#include "features/settings/whatsapp_reports_screen.h"
#include "tools/screens/fixture/fixture_restaurant.h"
#include "tools/screens/registry/screen_registry.h"

#include <QCoroTask>

using namespace features::settings;

void registerKitchenSettingsScreens(screens::Registry &registry) {
    // Shared by the three kitchen-ticket entries, which differ only in session and in what happens
    // after building. The container is taken from the context at build time, as no restaurant is
    // at hand during registration.
    const auto kot = [](screens::Context &c) -> QWidget * { return new KotSettingsScreen(c.restaurant.container()); };
    registry.add(screens::Entry{.name = QStringLiteral("settings.kot"), .build = kot});
    auto manager = screens::Entry{.name = QStringLiteral("settings.kotManager"), .build = kot};
    manager.signIn = [](FixtureRestaurant &r) { r.signIn(r.staffSession(QStringLiteral("manager"))); };
    registry.add(manager);
    auto clear = screens::Entry{.name = QStringLiteral("settings.kotClearOrders"), .build = kot};
    clear.state = [](screens::Context &c, QWidget *screen) {
        QVariantMap counts;
        // One list of doubles serves both the counts and the money value. The figures agree with
        // each other: 6 paid and 3 unbilled make the total of 9, and the skipped orders are
        // counted apart from it. The keys must be spelled as `StaleOrderCounts::fromResult` reads
        // them.
        for (const auto &[key, value] :
             std::initializer_list<std::pair<const char *, double>>{{"total", 9},
                                                                    {"paid", 6},
                                                                    {"unbilled", 3},
                                                                    {"unbilledValue", 1234.6},
                                                                    {"skippedHeld", 1},
                                                                    {"skippedDelivery", 2},
                                                                    {"skippedAwaitingBill", 1},
                                                                    {"skippedFreshSibling", 1}})
            counts.insert(QString::fromLatin1(key), value);
        // The map goes through the same conversion as a real result, and the region comes from the
        // fixture's country, so the wording suits the restaurant pictured.
        const StaleClearConfirmation question = staleClearConfirmation(
            StaleOrderCounts::fromResult(counts), RegionConfig::fromCountry(c.restaurant.country()));
        // Not awaited: a QCoro task starts running when it is called, while waiting for its end
        // would block until somebody answered the dialog. Dropping the task object doesn't cancel
        // it.
        auto asking = StaleOrdersDialog::ask(screen, question);
        Q_UNUSED(asking);
    };
    registry.add(clear);
    registry.add(screens::Entry{.name = QStringLiteral("settings.tax"), .build = [](screens::Context &c) {
                                    return new TaxSettingsScreen(c.restaurant.container());
                                }});
    registry.add(screens::Entry{.name = QStringLiteral("settings.delivery"), .build = [](screens::Context &c) {
                                    return new DeliverySettingsScreen(c.restaurant.container());
                                }});
    registry.add(screens::Entry{.name = QStringLiteral("settings.deliveryLocated"), .build = [](screens::Context &c) {
                                    // Both writes are waited for before the page is constructed,
                                    // so it opens with the location and charges already in the
                                    // settings. Without the wait the page could be built from the
                                    // old values.
                                    SettingsNotifier &settings = c.restaurant.container().notifier(settingsProvider);
                                    (void)QCoro::waitFor(settings.setRestaurantLocation(12.9715987, 77.594566));
                                    (void)QCoro::waitFor(settings.setDeliveryCharges(30, 40, 3, 10));
                                    return new DeliverySettingsScreen(c.restaurant.container());
                                }});
    registry.add(screens::Entry{.name = QStringLiteral("settings.whatsappReports"), .build = [](screens::Context &c) {
                                    return new WhatsappReportSettingsScreen(c.restaurant.container());
                                }});
    // The delivery and parcel entries use the same page class; only the kind passed in tells them
    // apart.
    registry.add(screens::Entry{.name = QStringLiteral("settings.deliveryQr"), .build = [](screens::Context &c) {
                                    return new OrderingQrScreen(deliveryQrKind(), c.restaurant.container());
                                }});
    registry.add(screens::Entry{.name = QStringLiteral("settings.parcelQr"), .build = [](screens::Context &c) {
                                    return new OrderingQrScreen(parcelQrKind(), c.restaurant.container());
                                }});
}
