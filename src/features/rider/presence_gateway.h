#pragma once

// The rider's online flag reaches the device's session box, the staff record and the cloud's
// presence endpoint: the presence services the application's container takes.

#include "core/state/provider_container.h"

namespace features::rider {

state::Override presenceGatewayOverride();

}  // namespace features::rider
