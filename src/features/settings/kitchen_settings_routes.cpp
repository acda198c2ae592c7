#include "features/settings/kitchen_settings_routes.h"

#include "core/router/screen_builders.h"
#include "features/settings/kot_settings_screen.h"
#include "features/settings/tax_settings_screen.h"

namespace features::settings {

void registerKitchenSettingsPages() {
    registerScreen(kKotSettingsPath, [](const Location &) { return new KotSettingsScreen; });
    registerScreen(kTaxSettingsPath, [](const Location &) { return new TaxSettingsScreen; });
}

}  // namespace features::settings
