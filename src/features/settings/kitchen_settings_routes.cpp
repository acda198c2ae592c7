#include "features/settings/kitchen_settings_routes.h"

#include "core/router/screen_builders.h"
#include "features/settings/delivery_settings_screen.h"
#include "features/settings/kot_settings_screen.h"
#include "features/settings/ordering_qr_model.h"
#include "features/settings/ordering_qr_screen.h"
#include "features/settings/tax_settings_screen.h"
#include "features/settings/whatsapp_reports_screen.h"

namespace features::settings {

void registerKitchenSettingsPages() {
    registerScreen(kKotSettingsPath, [](const Location &, state::ProviderContainer &container) {
        return new KotSettingsScreen(container);
    });
    registerScreen(kDeliverySettingsPath, [](const Location &, state::ProviderContainer &container) {
        return new DeliverySettingsScreen(container);
    });
    registerScreen(kDeliveryQrPath, [](const Location &, state::ProviderContainer &container) {
        return new OrderingQrScreen(deliveryQrKind(), container);
    });
    registerScreen(kParcelQrPath, [](const Location &, state::ProviderContainer &container) {
        return new OrderingQrScreen(parcelQrKind(), container);
    });
    registerScreen(kTaxSettingsPath, [](const Location &, state::ProviderContainer &container) {
        return new TaxSettingsScreen(container);
    });
    registerScreen(kWhatsappReportsPath, [](const Location &, state::ProviderContainer &container) {
        return new WhatsappReportSettingsScreen(container);
    });
}

}  // namespace features::settings
