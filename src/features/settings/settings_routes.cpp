/*
 * Connects six settings paths with the functions that build their screens, so that the router can
 * open these pages by path.
 */
#include "features/settings/settings_routes.h"

#include "core/router/screen_builders.h"
#include "features/settings/bill_settings_screen.h"
#include "features/settings/business_hours_screen.h"
#include "features/settings/kot_printers_screen.h"
#include "features/settings/payment_methods_screen.h"
#include "features/settings/printer_settings_screen.h"
#include "features/settings/security_settings_screen.h"

namespace features::settings {

void registerBillingSettingsPages() {
    // Each pageOn instance is an ordinary function that makes a new screen per call, so no page is
    // built at registration.
    registerScreen(kBillSettingsPath, &pageOn<BillSettingsScreen>);
    registerScreen(kPaymentMethodsPath, &pageOn<PaymentMethodsScreen>);
    registerScreen(kSecurityPath, &pageOn<SecuritySettingsScreen>);
    registerScreen(kPrinterPath, &pageOn<PrinterSettingsScreen>);
    registerScreen(kCounterPrintersPath, &pageOn<KotPrintersScreen>);
    registerScreen(kBusinessHoursPath, &pageOn<BusinessHoursScreen>);
}

}  // namespace features::settings
