#pragma once

// The live list of active kitchen orders (placed, preparing, ready, pending, served or out for
// delivery, newest first) that several counter lists are computed from.

#include "core/state/providers.h"
#include "models/waiter_order.h"

#include <vector>

namespace features::waiter {

extern const state::StreamProvider<std::vector<WaiterOrder>> activeOrdersStreamProvider;

}  // namespace features::waiter
