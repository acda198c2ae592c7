#pragma once

// What the cash sessions fill in for the settings: the open counters, the counter cards' counter
// identity, the legacy fleet check and the reset of the counter identity.

#include "core/state/provider_container.h"

#include <vector>

namespace features::dayclose {

std::vector<state::Override> daycloseOverrides();

}  // namespace features::dayclose
