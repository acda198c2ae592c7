/*
 * Maps the settings paths for the kitchen, delivery, QR, tax and report pages to their screens.
 * Four of them are built by pageOn, while the two QR pages need one more argument and so come with
 * their own builder functions.
 */
#include "features/settings/kitchen_settings_routes.h"

#include "core/router/screen_builders.h"
#include "features/settings/delivery_settings_screen.h"
#include "features/settings/kot_settings_screen.h"
#include "features/settings/ordering_qr_model.h"
#include "features/settings/ordering_qr_screen.h"
#include "features/settings/settings_routes.h"
#include "features/settings/tax_settings_screen.h"
#include "features/settings/whatsapp_reports_screen.h"

namespace features::settings {

void registerKitchenSettingsPages() {
    registerScreen(kKotSettingsPath, &pageOn<KotSettingsScreen>);
    registerScreen(kDeliverySettingsPath, &pageOn<DeliverySettingsScreen>);
    // Delivery and parcel share OrderingQrScreen; the kind passed first is what sets the two pages
    // apart.
    registerScreen(kDeliveryQrPath, [](const Location &, state::ProviderContainer &container) {
        return new OrderingQrScreen(deliveryQrKind(), container);
    });
    registerScreen(kParcelQrPath, [](const Location &, state::ProviderContainer &container) {
        return new OrderingQrScreen(parcelQrKind(), container);
    });
    registerScreen(kTaxSettingsPath, &pageOn<TaxSettingsScreen>);
    registerScreen(kWhatsappReportsPath, &pageOn<WhatsappReportSettingsScreen>);
}

}  // namespace features::settings
