#include "features/settings/settings_routes.h"

#include "core/router/screen_builders.h"
#include "features/settings/business_hours_screen.h"
#include "features/settings/payment_methods_screen.h"
#include "features/settings/security_settings_screen.h"

namespace features::settings {

void registerBillingSettingsPages() {
    registerScreen(kPaymentMethodsPath, [](const Location &) { return new PaymentMethodsScreen; });
    registerScreen(kSecurityPath, [](const Location &) { return new SecuritySettingsScreen; });
    registerScreen(kBusinessHoursPath, [](const Location &) { return new BusinessHoursScreen; });
}

}  // namespace features::settings
