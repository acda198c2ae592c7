#pragma once

#include "core/state/provider_container.h"

#include <vector>

// The router follows this device's session: the overrides every container with screens takes.
std::vector<state::Override> routeSessionOverrides();
