#pragma once

#include "core/state/provider_container.h"

#include <vector>

namespace app_wiring {

// What the application's container fills in for the lower layers and across areas: the started
// cloud's sign-in client for the session, the signed-in session for the live mirrors, the cash
// sessions' open counters for the settings, and the counter screen's entries and flows.
std::vector<state::Override> providerOverrides();

}  // namespace app_wiring
