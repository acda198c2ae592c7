#include "features/settings/settings_routes.h"

#include "core/router/screen_builders.h"
#include "features/settings/bill_settings_screen.h"
#include "features/settings/business_hours_screen.h"
#include "features/settings/kot_printers_screen.h"
#include "features/settings/printer_settings_screen.h"
#include "features/settings/payment_methods_screen.h"
#include "features/settings/security_settings_screen.h"

namespace features::settings {

void registerBillingSettingsPages() {
    registerScreen(kBillSettingsPath, [](const Location &, state::ProviderContainer &container) {
        return new BillSettingsScreen(container);
    });
    registerScreen(kPaymentMethodsPath, [](const Location &, state::ProviderContainer &container) {
        return new PaymentMethodsScreen(container);
    });
    registerScreen(kSecurityPath, [](const Location &, state::ProviderContainer &container) {
        return new SecuritySettingsScreen(container);
    });
    registerScreen(kPrinterPath, [](const Location &, state::ProviderContainer &container) {
        return new PrinterSettingsScreen(container);
    });
    registerScreen(kCounterPrintersPath, [](const Location &, state::ProviderContainer &container) {
        return new KotPrintersScreen(container);
    });
    registerScreen(kBusinessHoursPath, [](const Location &, state::ProviderContainer &container) {
        return new BusinessHoursScreen(container);
    });
}

}  // namespace features::settings
