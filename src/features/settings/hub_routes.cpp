#include "features/settings/hub_routes.h"

#include "core/router/screen_builders.h"
#include "features/settings/settings_screen.h"

namespace features::settings {

void registerSettingsHub() {
    registerScreen(QStringLiteral("/settings"),
                   [](const Location &, state::ProviderContainer &container) { return new SettingsScreen(container); });
}

}  // namespace features::settings
