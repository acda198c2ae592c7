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
    registerScreen(kBillSettingsPath, [](const Location &) { return new BillSettingsScreen; });
    registerScreen(kPaymentMethodsPath, [](const Location &) { return new PaymentMethodsScreen; });
    registerScreen(kSecurityPath, [](const Location &) { return new SecuritySettingsScreen; });
    registerScreen(kPrinterPath, [](const Location &) { return new PrinterSettingsScreen; });
    registerScreen(kCounterPrintersPath, [](const Location &) { return new KotPrintersScreen; });
    registerScreen(kBusinessHoursPath, [](const Location &) { return new BusinessHoursScreen; });
}

}  // namespace features::settings
