// The settings area's pictures for zerbano-screens: one call per page family.
#include "tools/screens/registry/screen_registry.h"

void registerSettingsHubScreens(screens::Registry &registry);

void registerSettingsScreens(screens::Registry &registry) {
    registerSettingsHubScreens(registry);
}
