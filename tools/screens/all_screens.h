#pragma once

#include "tools/screens/registry/screen_registry.h"

// Registers the screens of every area that declared them with zerbano_screens().
void registerAllScreens(screens::Registry &registry);
