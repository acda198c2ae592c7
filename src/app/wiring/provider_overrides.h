#pragma once

#include "core/state/provider_container.h"

#include <vector>

namespace app_wiring {

// What the application's container fills in for the lower layers: the started cloud's sign-in
// client for the session, and the signed-in session for the live mirrors.
std::vector<state::Override> providerOverrides();

}  // namespace app_wiring
