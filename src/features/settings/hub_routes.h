#pragma once

namespace features::settings {

// Attaches the settings hub to "/settings" (once, at start-up).
void registerSettingsHub();

}  // namespace features::settings
