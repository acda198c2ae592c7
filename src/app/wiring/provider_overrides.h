#pragma once

#include "core/state/provider_container.h"

#include <vector>

namespace app_wiring {

// What the application's container fills in for the lower layers and across areas: the started
// cloud's sign-in client for the session, the signed-in session for the live mirrors, and the
// cash sessions' open counters for the settings.
std::vector<state::Override> providerOverrides();

}  // namespace app_wiring
