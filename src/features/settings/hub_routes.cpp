/*
 * Binds the "/settings" address to SettingsScreen, which pageOn builds when the router needs the
 * page.
 */
#include "features/settings/hub_routes.h"

#include "core/router/screen_builders.h"
#include "features/settings/settings_routes.h"
#include "features/settings/settings_screen.h"

namespace features::settings {

void registerSettingsHub() {
    registerScreen(QStringLiteral("/settings"), &pageOn<SettingsScreen>);
}

}  // namespace features::settings
