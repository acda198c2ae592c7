#pragma once

// Shifts, X and Z count the purchases paid out of the till from the purchases' live list, which
// the purchases hand to the cash sessions.

#include "core/state/provider_container.h"

#include <vector>

namespace features::purchases {

std::vector<state::Override> purchasesOverrides();

}  // namespace features::purchases
