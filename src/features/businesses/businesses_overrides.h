#pragma once

// The code entry opens the businesses' switcher over the dashboard.

#include "core/state/provider_container.h"

#include <vector>

std::vector<state::Override> businessesOverrides();
