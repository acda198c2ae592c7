#pragma once

// A device without the void PIN's hash asks the gateway's server functions, for the active
// business: the void PIN server the application's container takes.

#include "core/state/provider_container.h"

namespace features::void_confirm {

state::Override voidPinGatewayOverride();

}  // namespace features::void_confirm
