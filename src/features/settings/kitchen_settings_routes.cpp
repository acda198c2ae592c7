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
    registerScreen(kKotSettingsPath, [](const Location &) { return new KotSettingsScreen; });
    registerScreen(kDeliverySettingsPath, [](const Location &) { return new DeliverySettingsScreen; });
    registerScreen(kDeliveryQrPath, [](const Location &) { return new OrderingQrScreen(deliveryQrKind()); });
    registerScreen(kParcelQrPath, [](const Location &) { return new OrderingQrScreen(parcelQrKind()); });
    registerScreen(kTaxSettingsPath, [](const Location &) { return new TaxSettingsScreen; });
    registerScreen(kWhatsappReportsPath, [](const Location &) { return new WhatsappReportSettingsScreen; });
}

}  // namespace features::settings
